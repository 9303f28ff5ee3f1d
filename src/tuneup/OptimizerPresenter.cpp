/*
 * Turns the page's events into changes of fState and into jobs for the engine. A Begin method
 * answers a message or a job and sets busy with the job; RunJob does the engine's work, and
 * FinishJob clears busy, takes over a new engine and rebuilds the rows. OnShow, OnOptimize and
 * OnDefault pass through the same steps on the calling thread by way of RunNow. The rows hold
 * plain pointers to items got from the engine, so they have to be cleared before the engine is
 * freed.
 */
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
  // A category outside the switch gets the same image as crSysSpeed.
  return 2;
}

// OnHintClick relies on these two tests: a row that has the icon and is not DownloadMode gets the
// power plan article.
bool HasHintIcon(const TOptItem& item) {
  return item.TranName == L"DownloadMode" || item.TranName.find(L"powercfg") != std::wstring::npos;
}

}  // namespace

TOptimizerPresenter::TOptimizerPresenter(TOptPageSetup setup) : fSetup(std::move(setup)) { Restyle(); }
TOptimizerPresenter::~TOptimizerPresenter() = default;

void TOptimizerPresenter::OnShow() { RunNow(BeginShow()); }

// The synchronous road: the job runs on the calling thread.
std::optional<std::wstring> TOptimizerPresenter::RunNow(TOptCommand command) {
  if (!command.job) return command.message;
  TOptJobResult result = RunJob(*command.job, nullptr);
  return FinishJob(*command.job, std::move(result)).message;
}

// Loads only while there is no engine; a later show just refreshes texts and buttons and answers
// an empty command. The ignore list and journal path are set before the job goes out, because
// RunJob builds the engine from fEngineSetup.
TOptCommand TOptimizerPresenter::BeginShow() {
  if (fState.busy) return {};
  if (fEngine) {
    OnLanguageChange();
    UpdateButtons();
    return {};
  }
  LoadCatalogue(fOptConfig);
  fIgnoreList = LoadIgnoreList(fSetup.dataFolder + kOptIgnoreListFile);
  fEngineSetup.ignoreList = fIgnoreList;
  if (!fSetup.dataFolder.empty()) fEngineSetup.journalPath = fSetup.dataFolder + L"TuneupJournal.ini";
  fState.busy = true;
  fState.progress = {0, 0, Translate(kTuneChecking)};
  TOptCommand c;
  c.job = TOptJob{TOptJob::jkInit, {}};
  return c;
}

// Leaves the presenter's own fields alone: progress goes out through the callback, and a new
// engine travels in the result until FinishJob installs it. A failed item does not stop the rest;
// its reason is added to failures. The closing search renews the items' states before the rows are
// rebuilt from them.
TOptJobResult TOptimizerPresenter::RunJob(const TOptJob& job, const TOptProgressFn& progress) const {
  TOptJobResult result;
  if (job.kind == TOptJob::jkInit) {
    result.engine = std::make_unique<TOptSettingsHelper>(fOptConfig, fEngineSetup);
    result.engine->SearchUnOptimizedItems();
    return result;
  }
  const int total = static_cast<int>(job.items.size());
  for (int i = 0; i < total; ++i) {
    const auto& [item, caption] = job.items[static_cast<std::size_t>(i)];
    // i items are finished at this point. With three items the callback gets 0, 1 and 2 here, then
    // 3 with an empty caption after the loop.
    if (progress) progress(i, total, caption);
    const TOptResult r = fEngine->Optimize(*item, job.kind == TOptJob::jkRestore);
    if (!r.ok) result.failures += L"\n" + caption + L": " + r.error;
  }
  if (progress) progress(total, total, L"");
  fEngine->SearchUnOptimizedItems();
  return result;
}

void TOptimizerPresenter::OnJobProgress(const TOptJob& job, int done, int total, const std::wstring& caption) {
  // A report that arrives after FinishJob is dropped, so it cannot bring back a progress view that
  // was already reset.
  if (!fState.busy) return;
  fState.progress.done = done;
  fState.progress.total = total;
  // The final report has no caption: the count becomes full while the text of the last item stays.
  if (job.kind == TOptJob::jkInit || caption.empty()) return;
  // done counts finished items but the text names the current one, hence the + 1: done 0 of 5
  // reads "Optimizing 1 of 5".
  fState.progress.text = TranslateFormat(job.kind == TOptJob::jkRestore ? kTuneRestoring : kTuneApplying,
                                         {std::to_wstring(done + 1), std::to_wstring(total), caption});
}

TOptCommand TOptimizerPresenter::FinishJob(const TOptJob& job, TOptJobResult result) {
  // This has to come before BuildView, which ends in OnLanguageChange; that returns at once while
  // busy is set, and the new rows would have no captions.
  fState.busy = false;
  fState.progress = {};
  if (job.kind == TOptJob::jkInit) fEngine = std::move(result.engine);
  TOptCommand c;
  if (!result.failures.empty()) {
    c.message = Translate(kTuneFailed) + result.failures;
    c.error = true;
  }
  if (!fEngine) return c;
  BuildView();
  UpdateButtons();
  // After failures the restart note is appended to their text, and error stays set.
  if (job.kind == TOptJob::jkRestore) c.message = c.message ? *c.message + L"\n\n" + Translate(kTuneTakeEff) : Translate(kTuneTakeEff);
  return c;
}

// The list from the engine's items after a search: every unoptimized
// recommended item ticked, whatever was ticked before.
void TOptimizerPresenter::BuildView() {
  fState.groups.clear();
  fHotItem = nullptr;
  for (int i = 0; i < fEngine->Count(); ++i) {
    TOptItem& item = *fEngine->Get(i);
    // Looked up afresh for each item, because a push_back on the groups may move them and leave an
    // older pointer dangling.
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

void TOptimizerPresenter::OnSearch(std::wstring_view text) {
  fState.search = Trim(text);
  ApplyFilter();
}

// Works on the translated captions, so OnLanguageChange runs it again after changing them. An
// empty search text shows every row.
void TOptimizerPresenter::ApplyFilter() {
  for (TOptGroupView& g : fState.groups) {
    g.shown = false;
    for (TOptRowView& r : g.rows) {
      r.shown = fState.search.empty() || IContains(r.caption, fState.search);
      g.shown = g.shown || r.shown;
    }
  }
}

void TOptimizerPresenter::OnLanguageChange() {
  // While a job is out the items belong to the worker; FinishJob translates.
  if (fState.busy || !fEngine) return;
  int unoptimized = 0;
  for (TOptGroupView& g : fState.groups) {
    const std::wstring name = CategoryToName(g.category);
    g.caption = Translate(L"Tuneup", name, CategoryDefaultCaption(name));
    for (TOptRowView& r : g.rows) {
      r.caption = Translate(L"Tuneup", r.item->TranName, r.item->LongName);
      r.status = Translate(r.item->Optimized ? kTuneOptimized : kTuneUnoptimized);
      r.statusColour = r.item->Optimized ? L"#168900" : L"#E47100";
      // Rows hidden by the search and items that are not recommended count too, so the summary
      // does not change with the filter.
      if (!r.item->Optimized) ++unoptimized;
    }
  }
  ApplyFilter();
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
    // The text is cut around the two characters of "%d". For a count of 3 the English text gives
    // "The following ", "3" and " items can be optimized."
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

// Ticked rows that the search hides are counted as well, just as BeginApply sends them to the
// engine.
int TOptimizerPresenter::CountTicked(bool unoptimizedOnly) const {
  int n = 0;
  for (const TOptGroupView& g : fState.groups)
    for (const TOptRowView& r : g.rows)
      if (r.checked && (!unoptimizedOnly || !r.item->Optimized)) ++n;
  return n;
}

void TOptimizerPresenter::UpdateButtons() {
  fState.allEnabled = fState.noneEnabled = !fState.groups.empty();
  // Two ticked items that are both optimized already count 0 here and 2 on the next line: Optimize
  // is disabled while Default is enabled.
  fState.optimizeEnabled = CountTicked(true) > 0;
  fState.defaultEnabled = CountTicked(false) > 0;
}

// The ticked items go to the engine; with an apply, the unticked ones
// become the ignore list.
TOptCommand TOptimizerPresenter::BeginApply(bool restore) {
  fIgnoreList.clear();
  TOptCommand c;
  c.job = TOptJob{restore ? TOptJob::jkRestore : TOptJob::jkApply, {}};
  for (const TOptGroupView& g : fState.groups) {
    for (const TOptRowView& r : g.rows) {
      // The caption goes along as a copy, so the worker can report progress and failures without
      // reading the rows.
      if (r.checked) c.job->items.emplace_back(r.item, r.caption);
      else if (!restore) fIgnoreList.push_back(r.item->TranName);
    }
  }
  fState.busy = true;
  fState.progress = {0, static_cast<int>(c.job->items.size()), L""};
  return c;
}

TOptCommand TOptimizerPresenter::BeginOptimize() {
  TOptCommand c;
  if (fState.busy || !fEngine) return c;
  if (fState.groups.empty()) c.message = Translate(kTuneNoOptItem);
  else if (CountTicked(false) > 0) return BeginApply(false);
  else c.message = Translate(kTuneNoSelectedItem);
  UpdateButtons();
  return c;
}

TOptCommand TOptimizerPresenter::BeginDefault() {
  TOptCommand c;
  if (fState.busy || !fEngine) return c;
  if (CountTicked(false) == 0) {
    c.message = Translate(kTuneNoSelectedItem);
    return c;
  }
  return BeginApply(true);
}

std::optional<std::wstring> TOptimizerPresenter::OnOptimize() { return RunNow(BeginOptimize()); }
std::optional<std::wstring> TOptimizerPresenter::OnDefault() { return RunNow(BeginDefault()); }

void TOptimizerPresenter::OnRecommended() {
  if (fState.busy) return;
  // A tick is held both in the row and in its item; the two are set together wherever ticks
  // change.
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

// Gives nullptr for a position outside the list, which the callers treat as no row.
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

// The mark is taken off all rows before one is set, so at most one icon is hot. Leaving the icon,
// or a position without a row, leaves none hot.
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

// Only the item that the last hover made hot can be clicked. BuildView resets fHotItem, so after a
// rebuild the mouse has to hover again first.
std::optional<std::wstring> TOptimizerPresenter::OnHintClick(std::size_t group, std::size_t row) {
  TOptRowView* r = Row(group, row);
  if (fState.busy || !r || !fHotItem || r->item != fHotItem) return std::nullopt;
  if (r->item->TranName == L"DownloadMode") return std::wstring(kDeliveryOptimizationArticle);
  return std::wstring(kPowerPlanArticle);
}

void TOptimizerPresenter::OnStyleChange(bool dark) {
  fSetup.dark = dark;
  Restyle();
  // The summary's text colour depends on dark too and is set again here. During a job this call
  // does nothing, and FinishJob brings the new colour in through BuildView.
  OnLanguageChange();
}

void TOptimizerPresenter::Restyle() {
  fState.treeBackground = fSetup.dark ? L"#272C3C" : L"#FEFEFE";
  fState.treeFont = fSetup.dark ? L"#C3C3C3" : L"#383838";
}

void TOptimizerPresenter::SaveAllChanges() {
  if (fState.busy) return;   // the window waits for its worker first
  // Rows and hot item go before the engine whose items they point to. With the engine gone, the
  // next BeginShow loads everything again.
  fState.groups.clear();
  fHotItem = nullptr;
  fEngine.reset();
  SaveIgnoreList(fSetup.dataFolder + kOptIgnoreListFile, fIgnoreList);   // a failed save is not shown
}

}  // namespace hw
