#include "tuneup/OptimizerPresenter.h"

#include "shell/Language.h"
#include "shell/Text.h"
#include "tuneup/OptCatalogue.h"
#include "tuneup/OptIgnoreList.h"

namespace hw {
namespace {

int CategoryImage(TCategory c) {
  switch (c) {
    case crBoot: return 0;
    case crStable: return 1;
    case crSysSpeed: return 2;
    case crNetWork: return 3;
    case crSSD: return 4;
    case crSysecurity: return 5;
  }
  return 2;
}

bool HasHintIcon(const TOptItem& item) {
  return item.TranName == L"DownloadMode" || item.TranName.find(L"powercfg") != std::wstring::npos;
}

// Restores the busy flag however the command ends.
struct BusyScope {
  explicit BusyScope(bool& flag) : f(flag) { f = true; }
  ~BusyScope() { f = false; }
  bool& f;
};

}  // namespace

TOptimizerPresenter::TOptimizerPresenter(TOptPageSetup setup) : fSetup(std::move(setup)) { Restyle(); }
TOptimizerPresenter::~TOptimizerPresenter() = default;

void TOptimizerPresenter::OnShow() {
  if (fState.busy) return;
  if (!fEngine) InitSettings();
  OnLanguageChange();
  UpdateButtons();
}

void TOptimizerPresenter::InitSettings() {
  LoadCatalogue(fOptConfig);
  fIgnoreList = LoadIgnoreList(fSetup.dataFolder + kOptIgnoreListFile);
  TOptSetup setup;
  setup.ignoreList = fIgnoreList;
  if (!fSetup.dataFolder.empty()) setup.journalPath = fSetup.dataFolder + L"TuneupJournal.ini";
  BusyScope busy(fState.busy);
  fEngine = std::make_unique<TOptSettingsHelper>(fOptConfig, std::move(setup));
  Rebuild();
}

void TOptimizerPresenter::Rebuild() {
  fState.groups.clear();
  fHotItem = nullptr;
  fEngine->SearchUnOptimizedItems();
  for (int i = 0; i < fEngine->Count(); ++i) {
    TOptItem& item = *fEngine->Get(i);
    TOptGroupView* group = nullptr;
    for (TOptGroupView& g : fState.groups)
      if (g.category == item.Category) group = &g;
    item.Checked = !item.Optimized && item.Recommended;
    if (!group) {
      TOptGroupView g;
      g.category = item.Category;
      g.image = CategoryImage(item.Category);
      g.optimized = item.Optimized;
      fState.groups.push_back(std::move(g));
      group = &fState.groups.back();
    }
    TOptRowView row;
    row.item = &item;
    row.checked = item.Checked;
    row.hasHint = HasHintIcon(item);
    group->rows.push_back(std::move(row));
  }
  OnLanguageChange();
}

void TOptimizerPresenter::OnLanguageChange() {
  if (!fEngine) return;
  int unoptimized = 0;
  for (TOptGroupView& g : fState.groups) {
    const std::wstring name = CategoryToName(g.category);
    g.caption = Translate(L"Tuneup", name, CategoryDefaultCaption(name));
    for (TOptRowView& r : g.rows) {
      r.caption = Translate(L"Tuneup", r.item->TranName, r.item->LongName);
      r.status = Translate(r.item->Optimized ? kTuneOptimized : kTuneUnoptimized);
      r.statusColour = r.item->Optimized ? L"#168900" : L"#E47100";
      if (!r.item->Optimized) ++unoptimized;
    }
  }
  ShowSummary(unoptimized);
  UpdateButtons();
}

void TOptimizerPresenter::ShowSummary(int count) {
  TOptSummaryView s;
  if (count <= 0) {
    s.allDone = true;
    s.text = Translate(kTuneNoItems);
    s.textColour = L"#168900";
    s.animation = 2;
    s.panelBackground = 1;
  } else {
    std::wstring pattern = Translate(kTuneOptItems);
    // The count must always show: a translation that lost it gives way to English.
    if (pattern.find(L"%d") == std::wstring::npos) pattern = std::wstring(kTuneOptItems.English);
    const std::size_t at = pattern.find(L"%d");
    s.before = pattern.substr(0, at);
    s.count = std::to_wstring(count);
    s.after = pattern.substr(at + 2);
    s.textColour = fSetup.dark ? L"#C3C3C3" : L"#383838";
    s.animation = 1;
    s.panelBackground = 2;
  }
  fState.summary = std::move(s);
}

int TOptimizerPresenter::CountTicked(bool unoptimizedOnly) const {
  int n = 0;
  for (const TOptGroupView& g : fState.groups)
    for (const TOptRowView& r : g.rows)
      if (r.checked && (!unoptimizedOnly || !r.item->Optimized)) ++n;
  return n;
}

void TOptimizerPresenter::UpdateButtons() {
  fState.allEnabled = fState.noneEnabled = !fState.groups.empty();
  fState.optimizeEnabled = CountTicked(true) > 0;
  fState.defaultEnabled = CountTicked(false) > 0;
}

std::optional<std::wstring> TOptimizerPresenter::ApplyTicked(bool restore) {
  BusyScope busy(fState.busy);
  fIgnoreList.clear();
  std::wstring failures;
  for (TOptGroupView& g : fState.groups) {
    for (TOptRowView& r : g.rows) {
      if (r.checked) {
        const TOptResult result = fEngine->Optimize(*r.item, restore);
        if (!result.ok) failures += L"\n" + r.caption + L": " + result.error;
      } else if (!restore) {
        fIgnoreList.push_back(r.item->TranName);
      }
    }
  }
  Rebuild();
  if (failures.empty()) return std::nullopt;
  return Translate(kTuneFailed) + failures;
}

std::optional<std::wstring> TOptimizerPresenter::OnOptimize() {
  if (fState.busy || !fEngine) return std::nullopt;
  std::optional<std::wstring> message;
  if (fState.groups.empty()) message = Translate(kTuneNoOptItem);
  else if (CountTicked(false) > 0) message = ApplyTicked(false);
  else message = Translate(kTuneNoSelectedItem);
  UpdateButtons();
  return message;
}

std::optional<std::wstring> TOptimizerPresenter::OnDefault() {
  if (fState.busy || !fEngine) return std::nullopt;
  if (CountTicked(false) == 0) return Translate(kTuneNoSelectedItem);
  const std::optional<std::wstring> failed = ApplyTicked(true);
  UpdateButtons();
  return failed ? *failed + L"\n\n" + Translate(kTuneTakeEff) : Translate(kTuneTakeEff);
}

void TOptimizerPresenter::OnRecommended() {
  if (fState.busy) return;
  for (TOptGroupView& g : fState.groups)
    for (TOptRowView& r : g.rows) r.checked = r.item->Checked = r.item->Recommended;
  UpdateButtons();
}

void TOptimizerPresenter::OnSelectAll() {
  if (fState.busy) return;
  for (TOptGroupView& g : fState.groups)
    for (TOptRowView& r : g.rows) r.checked = r.item->Checked = true;
  UpdateButtons();
}

void TOptimizerPresenter::OnSelectNone() {
  if (fState.busy) return;
  for (TOptGroupView& g : fState.groups)
    for (TOptRowView& r : g.rows) r.checked = r.item->Checked = false;
  UpdateButtons();
}

TOptRowView* TOptimizerPresenter::Row(std::size_t group, std::size_t row) {
  if (group >= fState.groups.size() || row >= fState.groups[group].rows.size()) return nullptr;
  return &fState.groups[group].rows[row];
}

void TOptimizerPresenter::OnItemCheck(std::size_t group, std::size_t row, bool checked) {
  TOptRowView* r = Row(group, row);
  if (fState.busy || !r) return;
  r->checked = r->item->Checked = checked;
  UpdateButtons();
}

std::optional<std::wstring> TOptimizerPresenter::OnHintHover(std::size_t group, std::size_t row, bool overIcon) {
  for (TOptGroupView& g : fState.groups)
    for (TOptRowView& r : g.rows) r.hintHot = false;
  fHotItem = nullptr;
  TOptRowView* r = Row(group, row);
  if (!r || !r->hasHint || !overIcon) return std::nullopt;
  r->hintHot = true;
  fHotItem = r->item;
  return Translate(kTuneWhatHint);
}

std::optional<std::wstring> TOptimizerPresenter::OnHintClick(std::size_t group, std::size_t row) {
  TOptRowView* r = Row(group, row);
  if (!r || !fHotItem || r->item != fHotItem) return std::nullopt;
  if (r->item->TranName == L"DownloadMode") return std::wstring(kDeliveryOptimizationArticle);
  return std::wstring(kPowerPlanArticle);
}

void TOptimizerPresenter::OnStyleChange(bool dark) {
  fSetup.dark = dark;
  Restyle();
  OnLanguageChange();
}

void TOptimizerPresenter::Restyle() {
  fState.treeBackground = fSetup.dark ? L"#272C3C" : L"#FEFEFE";
  fState.treeFont = fSetup.dark ? L"#C3C3C3" : L"#383838";
}

void TOptimizerPresenter::SaveAllChanges() {
  fState.groups.clear();
  fHotItem = nullptr;
  fEngine.reset();
  SaveIgnoreList(fSetup.dataFolder + kOptIgnoreListFile, fIgnoreList);   // a failed save is not shown
}

}  // namespace hw
