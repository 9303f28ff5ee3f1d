/*
 * Drives the cleaner page without touching its window: it holds the category nodes, the found
 * entries and the drawable state, and turns clicks, timers and engine notices into changes of
 * these. A scan runs from StartScan through the started, category, key, problem and ended notices
 * of OnScanNotice; a clean runs from StartClean through OnCleanNotice in the same way. Changes to
 * the entry tree are queued and handed over by TakeChanges, while texts, colours and buttons are
 * simply overwritten in fState. fLastHintType remembers which kind of text was shown last, so that
 * a language change can rebuild it. RefreshButtons must run after whatever it reads has changed:
 * the entries, fScanning, or the engines' busy state.
 */
#include "frontend/RegCleanPresenter.h"

#include <algorithm>
#include <cmath>

#include "cleaner/CleanRecord.h"
#include "cleaner/CleanerFacade.h"
#include "cleaner/ScanReport.h"
#include "registry/RegPaths.h"
#include "scanner/CheckTypeManager.h"
#include "scanner/ConfigBinding.h"
#include "scanner/ReasonText.h"
#include "scanner/ScannerFacade.h"
#include "shell/Language.h"
#include "shell/Text.h"

namespace hw {
namespace {

constexpr TText kStartScan{L"Message", L"StartScan", L"Start Scan"};
constexpr TText kStartClean{L"Message", L"StartClean", L"Start Clean"};
constexpr TText kCancel{L"Translation", L"FrmRegClean.btncancel.Caption", L"Cancel"};
constexpr TText kRescan{L"Translation", L"FrmRegClean.btnrescan.caption", L"Scan again"};
constexpr TText kNeverCleaned{L"Translation", L"FrmRegClean.lblstat.caption",
                              L"By now you haven't cleaned your registry. An instant cleanup is suggested!"};
constexpr TText kRegularCleanup{L"Message", L"RegularCleanup",
                                L"Regular registry cleanup can get your PC running more quickly and more safely."};
constexpr TText kLastClean{L"Message", L"LastClean", L"The last time you cleaned your registry was at:"};
constexpr TText kKeepClean{L"Message", L"KeepClean",
                           L"Keepping your registry clean is a good habit, this habit make your PC run faster and "
                           L"more stable."};
constexpr TText kDaysPassed{L"Message", L"CleanDaysPassed",
                            L"There were %d days passed since the last time, immediate to scan your registry is "
                            L"recommended."};
constexpr TText kNoProblems{L"Message", L"NoProblems", L"Congratulations, no problems found!"};
constexpr TText kHealthy{L"Message", L"HealthyRegistry",
                         L"You have a healthy registry, to keep your registry clean is a good habit, please keeping."};
constexpr TText kScanCanceled{L"Message", L"ScanCanceled", L"The scan has been canceled!"};
constexpr TText kScanAgain{L"Message", L"SuggestScanAgain",
                           L"We suggest you to scan again to find problems immediately."};
constexpr TText kCanceledFound{L"Message", L"CanceledFound",
                               L"%d problems found, to scan again is recommended to find more problems."};
constexpr TText kProblemsFound{L"Message", L"ProblemsFound",
                               L"A total of %d problems were found in this time, %d were unsafe entries."};
constexpr TText kClickClean{L"Message", L"SuggestClean",
                            L"We suggest you to click \"Start Cleaning\" to fix these problems immediately."};
constexpr TText kIssuesFound{L"Message", L"IssuesFound", L"%d issues were found."};
constexpr TText kCreateBackupData{L"Message", L"CreateBackupData", L"Create backup data.."};
constexpr TText kCleanDone{L"Message", L"CleanDone", L"Cleanup is completed!"};
constexpr TText kSolved{L"Message", L"ProblemsSolved", L"%d problems found, %d problems have been solved."};
constexpr TText kFailedRemove{L"Message", L"FailedRemove", L"Failed to remove %d problems."};
constexpr TText kNothingRemoved{L"Message", L"CleanNoBackup",
                                L"Nothing was removed: the backup could not be written."};
// Unlike the other texts with a placeholder, this one does not go through TranslateFormat:
// ShowHistory cuts it at "%d" so that the number can have its own colour.
constexpr TText kHistory{L"Translation", L"FrmRegClean.lblhistory.caption", L"Total registry issues fixed: %d"};
constexpr TText kExported{L"Message", L"ReportExported",
                          L"The current entries has been exported to %s, do you want to open the file now?"};

TTreeChange Change(TTreeChange::Kind what, std::uint64_t id = 0) {
  TTreeChange c;
  c.What = what;
  c.Id = id;
  return c;
}

std::wstring Num(std::int64_t n) { return std::to_wstring(n); }

}  // namespace

// Root HKEY_CURRENT_USER, key "Software\Foo" and value "Bar" give
// "HKEY_CURRENT_USER\Software\Foo\Bar", assuming RootKeyName spells the root that way; a user name
// is added after "|". An entry without a value name keeps the trailing backslash.
std::wstring EntryCaption(const TResultData& entry) {
  std::wstring s = RootKeyName(entry.RegData.root) + L"\\" + entry.RegData.key + L"\\" + entry.RegData.value;
  if (!entry.User.empty()) s += L"|" + entry.User;
  return s;
}

// Builds the exclusion that Ignore stores. Trailing backslashes of the key are removed before the
// value is joined, so "Software\Foo\" with value "Bar" ends in "Software\Foo\Bar" with single
// separators. An empty value name or "(Default)" yields the key path alone, and the entry's user
// is left out.
std::wstring IgnorePath(const TResultData& entry) {
  std::wstring path = RootKeyName(entry.RegData.root) + L"\\" + entry.RegData.key;
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  const std::wstring& value = entry.RegData.value;
  if (!value.empty() && value != L"(Default)") path += L"\\" + value;
  return path;
}

// TDateTime counts in days, so the difference is rounded to whole days: 7.4 gives 7, 7.5 gives 8,
// but 6.5 gives 6. The result is negative when `last` lies after `now`; ShowAdvice clamps that.
long long DaysSince(TDateTime last, TDateTime now) {
  // nearbyint follows the default rounding mode: a half goes to the even neighbour.
  return static_cast<long long>(std::nearbyint(now - last));
}

// A pure function of its inputs: the same button starts a scan or a clean, and CleanNow says
// which. Scan and cancel are never visible together, because both follow EngineBusy.
TButtonState ButtonState(const TButtonInputs& in) {
  TButtonState b;
  const bool any = in.Entries > 0;
  b.SelectEnabled = any && !in.CleanerBusy && !in.EngineBusy;
  b.ScanEnabled = !in.CleanerBusy;
  b.CancelVisible = in.EngineBusy;
  b.ScanVisible = !in.EngineBusy;
  // During a scan the button keeps the meaning it had, otherwise it would turn into "Start Clean"
  // as soon as the first problem arrives. When the last texts were those of a clean, the entry
  // count decides even while scanning; it is 0 at the start of a scan because the results were
  // just cleared.
  if (in.ScannerBusy && !in.AfterClean) {
    b.CleanNow = in.CleanNow;
    b.RescanVisible = false;
  } else {
    b.CleanNow = any;
    b.RescanVisible = any;
  }
  return b;
}

// Keeps references to the configuration and the category table, so both must outlive the
// presenter. The nodes and button captions are filled here already, so State() is usable before
// InitSettings.
TRegCleanPresenter::TRegCleanPresenter(TConfig& config, TCheckTypeManager& table, bool threaded,
                                       std::function<std::wstring(TDateTime)> formatTime)
    : fConfig(config), fTable(table), fThreaded(threaded), fFormatTime(std::move(formatTime)) {
  BuildNodes();
  RefreshButtons();
}

TRegCleanPresenter::~TRegCleanPresenter() = default;

// The callback fires only on a real change, so repeated calls with the same value do not notify
// the owner twice. The new value is stored first, so the callback already sees it in State().
void TRegCleanPresenter::SetBusy(bool busy) {
  if (fState.Busy == busy) return;
  fState.Busy = busy;
  if (OnBusyChanged) OnBusyChanged(busy);
}

// The window handle is taken over on each call, since a page window may be created again, but the
// texts are set up only the first time.
void TRegCleanPresenter::InitSettings(WindowHandle page, TDateTime now) {
  fPage = page;
  fConfig.ParWinHandle = page;
  if (fInited) return;
  fInited = true;
  // With thDefault, ShowAdvice shows the never-cleaned advice even if a LastCheckTime is recorded.
  if (fConfig.NeverClean()) fLastHintType = thDefault;
  LangChange(now);
}

// Rebuilds the texts kept in the state. Tree captions of entries hold registry paths, not
// translated text, so no tree change is queued. The status texts are chosen by fLastHintType,
// which keeps a scan or clean result on screen in the new language.
void TRegCleanPresenter::LangChange(TDateTime now) {
  for (TCategoryNode& n : fNodes) {
    const TCategoryInfo& info = CategoryInfo(n.Id);
    n.Caption = Translate(L"Type", info.captionKey, info.caption);
    n.Summary = Translate(L"Summary", info.captionKey, info.caption);
  }
  RefreshCounts();
  ShowHistory();
  ShowStatusTexts(now);
  RefreshButtons();
}

// Only ticked categories become nodes, in table order. The current node is an index into this
// list, so it is reset with it; a kept index could point to another category or past the end.
void TRegCleanPresenter::BuildNodes() {
  fNodes.clear();
  for (int i = 0; i < fTable.GetCount(); ++i) {
    const TEntry& e = fTable.GetEntry(i);
    if (!e.Checked) continue;
    TCategoryNode n;
    n.Id = e.ScanID;
    n.Caption = e.Caption;
    const TCategoryInfo& info = CategoryInfo(e.ScanID);
    n.Summary = Translate(L"Summary", info.captionKey, info.caption);
    n.Image = e.image;
    fNodes.push_back(std::move(n));
  }
  fCurNode = -1;
}

// The order matters: ClearResults also empties the change queue, so the Clear must be queued after
// it. The window then receives just that Clear and no changes for entries that no longer exist.
void TRegCleanPresenter::ReLoad() {
  ClearResults();
  BuildNodes();
  Queue(Change(TTreeChange::Clear));
  RefreshButtons();
}

void TRegCleanPresenter::SaveAllChanges() {
  ClearResults();
  Queue(Change(TTreeChange::Clear));
}

// Frees all entries, so pointers obtained from Find or EntriesOf's ids no longer lead anywhere.
// fNextId is not reset, which keeps an old id from naming a new entry after the next scan.
void TRegCleanPresenter::ClearResults() {
  fEntries.clear();
  fChanges.clear();
  fScanCount = {};
}

// Answers -1 when the category has no node, which happens for a category not ticked when the nodes
// were built; callers must check before indexing.
int TRegCleanPresenter::NodeOf(TScanType id) const {
  for (std::size_t i = 0; i < fNodes.size(); ++i)
    if (fNodes[i].Id == id) return static_cast<int>(i);
  return -1;
}

// The pointer is borrowed from fEntries and is valid only until the entry is removed by Ignore, a
// clean or ClearResults. An unknown id gives null.
const TResultData* TRegCleanPresenter::Find(std::uint64_t id) const {
  const auto it = fEntries.find(id);
  return it == fEntries.end() ? nullptr : it->second.get();
}

// Hands over the queue and leaves it empty, so each change is delivered once and in the order it
// was queued.
std::vector<TTreeChange> TRegCleanPresenter::TakeChanges() {
  std::vector<TTreeChange> out;
  out.swap(fChanges);
  return out;
}

// --- Status texts -------------------------------------------------------

void TRegCleanPresenter::ShowStatusTexts(TDateTime now) {
  switch (fLastHintType) {
    case thScan: ShowScanTexts(); break;
    case thClean: ShowCleanTexts(fLastClean); break;
    case thDefault: ShowAdvice(now, true); break;
    case thNone: ShowAdvice(now, false); break;
  }
}

// Picks the advice by the age of the last clean: up to 7 days is green, 8 to 29 orange, 30 and
// more red. Without a recorded time, or when useDefault is set, the never-cleaned text with the
// neutral headline colour is used.
void TRegCleanPresenter::ShowAdvice(TDateTime now, bool useDefault) {
  fState.HeadlineVisible = fState.InfoVisible = true;
  fState.HeadlineColor = fConfig.IsDark() ? pagecolor::kLightGrey : pagecolor::kDarkGrey;
  if (!useDefault && fConfig.LastCheckTime != 0) {
    // A last time in the future, for example after the clock was set back, counts as 0 days
    // instead of giving a negative number in the text.
    const long long days = std::max(0LL, DaysSince(fConfig.LastCheckTime, now));
    fState.Headline = Translate(kLastClean) + L" " + fFormatTime(fConfig.LastCheckTime);
    if (days <= 7) {
      fState.Picture = 3;
      fState.HeadlineColor = pagecolor::kGreen;
      fState.Info = Translate(kKeepClean);
    } else {
      fState.Picture = days < 30 ? 1 : 2;
      fState.HeadlineColor = days < 30 ? pagecolor::kOrange : pagecolor::kRed;
      fState.Info = TranslateFormat(kDaysPassed, {Num(days)});
    }
    return;
  }
  fState.Picture = 0;
  fState.Info = Translate(kRegularCleanup);
  fState.Headline = Translate(kNeverCleaned);
}

// Chooses among four results by entry count and abort flag: nothing found, cancelled with nothing,
// cancelled with some, and finished with some. It is also used after Ignore, so ignoring the last
// entry of a finished scan shows the no-problems text.
void TRegCleanPresenter::ShowScanTexts() {
  // Remembered for ShowCleanTexts, which runs after the cleaned entries have been erased and could
  // no longer count them.
  FindKeys = fEntries.size();
  fState.Animating = false;
  fState.HeadlineVisible = fState.InfoVisible = true;
  const std::int64_t n = static_cast<std::int64_t>(fEntries.size());
  if (n == 0 && !fAborted) {
    fState.Picture = 3;
    fState.HeadlineColor = pagecolor::kGreen;
    fState.Headline = Translate(kNoProblems);
    fState.Info = Translate(kHealthy);
  } else if (n == 0) {
    fState.Picture = 1;
    fState.HeadlineColor = pagecolor::kOrange;
    fState.Headline = Translate(kScanCanceled);
    fState.Info = Translate(kScanAgain);
  } else if (fAborted) {
    fState.Picture = 1;
    fState.HeadlineColor = pagecolor::kOrange;
    fState.Headline = Translate(kScanCanceled);
    fState.Info = TranslateFormat(kCanceledFound, {Num(n)});
  } else {
    fState.Picture = 1;
    fState.HeadlineColor = pagecolor::kOrange;
    fState.Headline = TranslateFormat(kProblemsFound, {Num(n), Num(fScanCount.UnSafeItems)});
    fState.Info = Translate(kClickClean);
  }
}

void TRegCleanPresenter::ShowCleanTexts(const TCleanKeyInfo& info) {
  fState.HeadlineVisible = fState.InfoVisible = true;
  fState.Animating = false;
  if (!fCleanError.empty()) {
    // The backup failed, so the cleaner removed nothing: saying "completed"
    // would report a failure as success.
    fState.Picture = 2;
    fState.HeadlineColor = pagecolor::kRed;
    fState.Headline = Translate(kNothingRemoved);
    fState.Info = fCleanError;
    return;
  }
  // A negative failure count is treated as 0, so it can neither raise the solved number nor print
  // a failure sentence.
  const std::int64_t failed = std::max<std::int64_t>(0, info.FailRemove);
  fState.Picture = 3;
  fState.HeadlineColor = pagecolor::kGreen;
  fState.Headline = Translate(kCleanDone);
  // With 12 entries found, TotalKeys 10 and 2 failures, the text says 12 found and 8 solved, and
  // the next line adds that 2 could not be removed.
  fState.Info = TranslateFormat(kSolved, {Num(static_cast<std::int64_t>(FindKeys)), Num(info.TotalKeys - failed)});
  if (failed > 0) fState.Info += L" " + TranslateFormat(kFailedRemove, {Num(failed)});
}

void TRegCleanPresenter::ShowHistory() {
  // Corrects the stored configuration value itself, not only the number shown.
  if (fConfig.TotalErrors < 0) fConfig.TotalErrors = 0;
  std::wstring text = Translate(kHistory);
  std::size_t at = text.find(L"%d");
  // A translation without "%d" has no place for the number, so the English text, which has one,
  // replaces it. This also keeps the substr calls below within range.
  if (at == std::wstring::npos) {
    text = std::wstring(kHistory.English);
    at = text.find(L"%d");
  }
  // Three runs: the text before the number, the number in its own style, and the text after it.
  // The 2 skips the length of "%d"; for the English text the last run is empty.
  fState.History = {{text.substr(0, at)},
                    {Num(fConfig.TotalErrors), true, fConfig.ColorGreen()},
                    {text.substr(at + 2)}};
}

// Recounts from the entries themselves, replacing the running count that AddProblem keeps.
void TRegCleanPresenter::RefreshCounts() {
  // From the first node to the one being scanned (all of them once a scan ended).
  const int last = fCurNode < 0 ? static_cast<int>(fNodes.size()) - 1 : fCurNode;
  for (int i = 0; i <= last && i < static_cast<int>(fNodes.size()); ++i) {
    TCategoryNode& node = fNodes[static_cast<std::size_t>(i)];
    std::int64_t n = 0;
    // A node with the id _None counts the entries of every category; other nodes count their own.
    for (const auto& [id, e] : fEntries)
      if (node.Id == _None || e->ScanSection == node.Id) ++n;
    node.EntryCount = n;
    // A node whose count falls to 0 keeps its last text until the next scan.
    if (n > 0) node.CountText = L" (" + TranslateFormat(kIssuesFound, {Num(n)}) + L")";
    node.CountColor = n > 0 ? pagecolor::kOrange : pagecolor::kGreen;
  }
}

// Feeds the present CleanNow back in, because ButtonState must be able to keep it during a scan.
// The captions are set afterwards, since the scan caption depends on the new CleanNow.
void TRegCleanPresenter::RefreshButtons() {
  TButtonInputs in;
  in.Entries = fEntries.size();
  in.EngineBusy = IsEngineBusy();
  in.CleanerBusy = IsCleanerBusy();
  in.ScannerBusy = fScanning;
  in.AfterClean = fLastHintType == thClean;
  in.CleanNow = fState.Buttons.CleanNow;
  fState.Buttons = ButtonState(in);
  fState.ScanCaption = Translate(fState.Buttons.CleanNow ? kStartClean : kStartScan);
  fState.CancelCaption = Translate(kCancel);
  fState.RescanCaption = Translate(kRescan);
}

// --- Scan ---------------------------------------------------------------

void TRegCleanPresenter::OnScanClicked(TDateTime) {
  // Relies on the CleanNow that RefreshButtons last computed, so the action matches the caption
  // the user saw.
  if (fState.Buttons.CleanNow) StartClean();
  else StartScan();
}

// Does nothing while the engine is busy or when the scanner cannot be prepared; the old results
// then stay, as they are cleared only by the started notice. The exclusions and the thread mode
// are applied to the prepared scanner and must be in place before StartScanner.
void TRegCleanPresenter::StartScan() {
  if (IsEngineBusy()) return;
  TScanSetup setup = ScanSetupFrom(fConfig);
  setup.ParWinHandle = fPage;
  if (!PrepareScanner(setup, fTable)) return;
  // What failed to be removed is not reported again.
  Scanner()->AddTempExclusions(FFailList);
  Scanner()->SetThreaded(fThreaded);
  StartScanner();
  RefreshButtons();
}

// Only asks the scanner to stop. fScanning, the busy flag and the buttons change when the ended
// notice arrives, which also finds out whether the scan was aborted.
void TRegCleanPresenter::OnCancel() {
  if (fScanning) StopScanner();
  fState.ProgressPos = 0;
}

// StateImg -1 means no spinner. With fromCurrentOn set, the nodes after the current one are reset
// too; without a current node that means all of them.
void TRegCleanPresenter::StopSpinners(bool fromCurrentOn) {
  if (fCurNode >= 0) fNodes[static_cast<std::size_t>(fCurNode)].StateImg = -1;
  if (!fromCurrentOn) return;
  for (std::size_t i = fCurNode < 0 ? 0 : static_cast<std::size_t>(fCurNode); i < fNodes.size(); ++i)
    fNodes[i].StateImg = -1;
}

// Expects the started notice first, then per category its start and the keys and problems in it,
// and one ended notice last. Unknown codes are ignored.
void TRegCleanPresenter::OnScanNotice(std::uintptr_t what, std::intptr_t lParam) {
  switch (what) {
    case notice::kScanStarted:
      // Results of the previous scan go before the Clear is queued, as in ReLoad.
      ClearResults();
      Queue(Change(TTreeChange::Clear));
      FCurKey.clear();
      fScanning = true;
      SetBusy(true);
      fState.ProgressVisible = true;
      fState.ProgressPos = 0;
      fState.Info.clear();
      fState.HeadlineVisible = false;
      fAborted = false;
      // No category is current yet, so the first category notice differs from _None and is taken
      // as a change.
      fCurScanType = fOldScanType = _None;
      fCurNode = -1;
      fCurProcess = 0;
      fState.Picture = 0;
      fState.Animating = true;
      for (TCategoryNode& n : fNodes) {
        n.CountText.clear();
        n.CountColor = pagecolor::kGreen;
        n.StateImg = -1;
        n.Scanned = false;
        n.EntryCount = 0;
      }
      RefreshButtons();
      break;
    case notice::kCategoryStarted: {
      // The progress bar covers one category at a time: its maximum is set anew here and the
      // position starts again at 0.
      fState.ProgressMax = GetScanKeyCount();
      fState.ProgressPos = 0;
      fCurProcess = 0;
      const auto id = static_cast<TScanType>(lParam);
      // A repeated notice for the same category only restarts the progress; the node states are
      // left alone.
      if (id != fCurScanType) {
        if (fCurNode >= 0) {
          fNodes[static_cast<std::size_t>(fCurNode)].Scanned = true;
          fNodes[static_cast<std::size_t>(fCurNode)].StateImg = -1;
        }
        // May be -1 for a category without a node. RefreshCounts below must come after this, since
        // it counts up to the current node, or all nodes when there is none.
        fCurNode = NodeOf(id);
        if (fCurNode >= 0) fNodes[static_cast<std::size_t>(fCurNode)].Scanned = false;
        fOldScanType = fCurScanType;
        fCurScanType = id;
        RefreshCounts();
      }
      break;
    }
    case notice::kKeyExamined:
      // Sent for every key: only counted here, shown by the timers.
      if (lParam == 1) ++fCurProcess;
      FCurKey = GetScanCurKey();
      break;
    case notice::kProblemFound: {
      // A new object for each problem, because AddProblem takes ownership of it.
      auto entry = std::make_unique<TResultData>();
      CopyScanResult(*entry);
      AddProblem(std::move(entry));
      break;
    }
    case notice::kScanEnded:
      fScanning = false;
      SetBusy(false);
      // Read before the texts and spinners below, which depend on it.
      fAborted = GetScanStatus() == SAborted;
      fState.ProgressPos = 0;
      fState.ProgressVisible = false;
      if (fCurNode >= 0) fNodes[static_cast<std::size_t>(fCurNode)].Scanned = true;
      StopSpinners(fAborted);
      // After an abort the current node is kept, so RefreshCounts still stops at the category that
      // was reached; after a full scan it covers all nodes.
      if (!fAborted) fCurNode = -1;
      fLastHintType = thScan;
      ShowScanTexts();
      RefreshButtons();
      break;
    default:
      break;
  }
}

// The batch form of the problem notice: the items are moved out, then the caller's vector is
// emptied so that it can be filled again.
void TRegCleanPresenter::OnProblemsFound(std::vector<TResultData>& found) {
  for (TResultData& d : found) AddProblem(std::make_unique<TResultData>(std::move(d)));
  found.clear();
}

// Everything the tree change needs is copied from the entry before the entry is moved into the
// map, and the node is looked up before `add` is moved into the queue. An entry whose category has
// no node is still stored and queued, but no node count changes.
void TRegCleanPresenter::AddProblem(std::unique_ptr<TResultData> entry) {
  ++(entry->SafeToFix ? fScanCount.SafeItems : fScanCount.UnSafeItems);
  // Uses fNextId without advancing it; the emplace below stores the entry under the same number
  // and then advances it.
  TTreeChange add = Change(TTreeChange::Add, fNextId);
  add.Category = entry->ScanSection;
  add.Caption = EntryCaption(*entry);
  add.Safe = entry->SafeToFix;
  add.Checked = entry->Checked;
  fEntries.emplace(fNextId++, std::move(entry));
  const int node = NodeOf(add.Category);
  Queue(std::move(add));
  if (node >= 0) {
    TCategoryNode& n = fNodes[static_cast<std::size_t>(node)];
    ++n.EntryCount;
    n.CountText = L" (" + TranslateFormat(kIssuesFound, {Num(n.EntryCount)}) + L")";
    n.CountColor = pagecolor::kOrange;
  }
}

void TRegCleanPresenter::OnSpinTimer() {
  if (fCurNode >= 0 && fScanning) {
    int& frame = fNodes[static_cast<std::size_t>(fCurNode)].StateImg;
    // Frames run 0 to 11 and wrap to 0; a node at -1 starts with frame 0.
    frame = frame >= 11 ? 0 : frame + 1;
  }
  // The key text is refreshed at the timer's pace, not once per examined key, which would flood
  // the window with redraws.
  if (fState.Busy) fState.Info = FCurKey;
}

void TRegCleanPresenter::OnProgressTimer() { fState.ProgressPos = fCurProcess; }

// The position is asked from the cleaner at each tick and counts towards the number of ticked
// entries set by the started notice.
void TRegCleanPresenter::OnCleanTimer() {
  fState.ProgressPos = GetCleanProgress();
  fState.Info = FCurKey;
}

// --- Ticking, ignoring, export ------------------------------------------

void TRegCleanPresenter::SelectEntries(int which) {
  // 1 ticks all entries, 2 only those marked safe to fix, and any other number clears all ticks.
  for (auto& [id, e] : fEntries) e->Checked = which == 1 || (which == 2 && e->SafeToFix);
  // One Recheck for the whole tree instead of a change per entry.
  Queue(Change(TTreeChange::Recheck));
}

// Queues no tree change, unlike SelectEntries, so a caller that is not the tree itself must update
// the display. Unknown ids are ignored.
void TRegCleanPresenter::SetChecked(std::uint64_t id, bool checked) {
  if (const auto it = fEntries.find(id); it != fEntries.end()) it->second->Checked = checked;
}

void TRegCleanPresenter::SetNodeChecked(std::size_t node, bool checked) {
  if (node >= fNodes.size()) return;
  for (auto& [id, e] : fEntries)
    if (e->ScanSection == fNodes[node].Id) e->Checked = checked;
}

// The result has one element per node, at the same index. Comparing Checked with Entries tells
// whether a node is fully, partly or not ticked.
std::vector<TNodeTicks> TRegCleanPresenter::NodeTicks() const {
  std::vector<TNodeTicks> out(fNodes.size());
  for (const auto& [id, e] : fEntries) {
    const int node = NodeOf(e->ScanSection);
    if (node < 0) continue;
    TNodeTicks& t = out[static_cast<std::size_t>(node)];
    ++t.Entries;
    if (e->Checked) ++t.Checked;
  }
  return out;
}

std::vector<std::uint64_t> TRegCleanPresenter::EntriesOf(std::size_t node) const {
  std::vector<std::uint64_t> out;
  if (node >= fNodes.size()) return out;
  for (const auto& [id, e] : fEntries)
    if (e->ScanSection == fNodes[node].Id) out.push_back(id);
  return out;
}

// Unknown ids are skipped, so an id listed twice adds one exclusion only. The path is taken and
// the safe or unsafe count lowered before the erase, which frees the entry.
void TRegCleanPresenter::Ignore(const std::vector<std::uint64_t>& ids) {
  for (std::uint64_t id : ids) {
    const auto it = fEntries.find(id);
    if (it == fEntries.end()) continue;
    fConfig.ExList.push_back(IgnorePath(*it->second));
    (it->second->SafeToFix ? fScanCount.SafeItems : fScanCount.UnSafeItems) -= 1;
    fEntries.erase(it);
    Queue(Change(TTreeChange::Remove, id));
  }
  RefreshCounts();
  // The summary now describes the remaining entries as a scan result, even if a clean result was
  // shown before.
  fLastHintType = thScan;
  ShowScanTexts();
  RefreshButtons();
}

std::vector<TMenuItem> TRegCleanPresenter::ContextMenu(std::uint64_t selectedId) const {
  // The position in this array is the menu index and is compared with pmIgnore and pmGo below, so
  // the order must match those constants.
  static constexpr TText kItems[] = {
      {L"Translation", L"pmIgnore", L"Ignore this entry"},     {L"Translation", L"pmrec", L"Select Safe Entries"},
      {L"Translation", L"pmAll1", L"Select All"},              {L"Translation", L"pmNone", L"Select None"},
      {L"Translation", L"pmGo", L"Open in Registry editor.."}, {L"Translation", L"pmExport", L"Export to .."},
  };
  std::vector<TMenuItem> items;
  for (int i = 0; i < 6; ++i) {
    TMenuItem m;
    m.Key = kItems[i].Key;
    m.Caption = Translate(kItems[i]);
    m.Index = i;
    // Ignoring and opening need a selected entry, the others need a list; the next line disables
    // all six while a scan or clean runs.
    m.Enabled = (i == pmIgnore || i == pmGo) ? IgnoreEnabled(selectedId) : ListEnabled();
    if (fState.Busy) m.Enabled = false;
    items.push_back(std::move(m));
  }
  return items;
}

TPageRequest TRegCleanPresenter::OpenInRegEdit(std::uint64_t id) const {
  const TResultData* e = Find(id);
  if (!e) return {};
  return {TPageAsk::OpenRegEdit, {}, RootKeyName(e->RegData.root) + L"\\" + e->RegData.key, e->RegData.value};
}

TPageRequest TRegCleanPresenter::Export(std::wstring file) const {
  if (file.empty()) return {};
  const std::size_t slash = file.find_last_of(L"\\/");
  const std::size_t dot = file.find_last_of(L'.');
  // Only a dot after the last separator counts as an extension: "C:\my.dir\report" becomes
  // "C:\my.dir\report.txt", while "C:\my.dir\report.log" stays.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) file += L".txt";
  std::vector<TReportCategory> categories;
  // Follows node order and includes categories without entries. The report holds borrowed
  // pointers, which is enough because it is written before this method returns.
  for (const TCategoryNode& n : fNodes) {
    TReportCategory c{n.Caption, {}};
    for (const auto& [id, e] : fEntries)
      if (e->ScanSection == n.Id) c.Entries.push_back(e.get());
    categories.push_back(std::move(c));
  }
  std::wstring error;
  if (!WriteScanReport(file, categories, error)) return {TPageAsk::ShowError, error, file, {}};
  return {TPageAsk::AskOpenReport, TranslateFormat(kExported, {file}), file, {}};
}

// --- Clean --------------------------------------------------------------

void TRegCleanPresenter::StartClean() {
  if (fState.Busy || IsEngineBusy()) return;
  std::vector<const TResultData*> entries;
  // Unticked entries are passed as well. The pointers are borrowed from fEntries, which keeps
  // ownership; this class removes cleaned entries only at the ended notice.
  for (const auto& [id, e] : fEntries) entries.push_back(e.get());
  if (!SetupCleaner(fPage, fConfig.DataPath, fConfig.BackupDir, fConfig.ClearCreateRestore, fThreaded, entries))
    return;
  RunCleaner();
  RefreshButtons();
}

void TRegCleanPresenter::OnCleanNotice(std::uintptr_t what, std::intptr_t lParam, TDateTime now) {
  switch (what) {
    case notice::kCleanStarted: {
      SetBusy(true);
      FCurKey.clear();
      fState.InfoVisible = false;
      // Counts only ticked entries, so the bar is full when the last of them is done.
      fState.ProgressMax = static_cast<std::int64_t>(
          std::count_if(fEntries.begin(), fEntries.end(), [](const auto& e) { return e.second->Checked; }));
      fState.ProgressPos = 0;
      fState.ProgressVisible = true;
      fState.Buttons.RescanVisible = false;
      fState.Buttons.ScanVisible = false;
      fState.Buttons.CancelVisible = true;
      fState.Buttons.SelectEnabled = false;
      break;
    }
    case notice::kCleanStep:
      fState.HeadlineVisible = true;
      fState.HeadlineColor = fConfig.IsDark() ? pagecolor::kLightGrey : pagecolor::kDarkGrey;
      // Only the backup step has a headline; for other steps it is blanked, so the backup text
      // does not stay.
      fState.Headline = lParam == daBack ? Translate(kCreateBackupData) : std::wstring();
      break;
    case notice::kCleanEnded: {
      SetBusy(false);
      fState.ProgressVisible = false;
      fState.InfoVisible = true;
      // Must be fetched before the removal below and before ShowCleanTexts, as both choose their
      // path by it. When it is not empty, the entries stay on the page and nothing is recorded.
      fCleanError = GetCleanBackupError();
      const TCleanKeyInfo info = GetCleanInfo();
      fLastClean = info;
      fLastHintType = thClean;
      if (fCleanError.empty()) {
        // Ticked entries leave the page whether or not their removal worked:
        // the failures are counted and kept out of the next scan instead.
        for (auto it = fEntries.begin(); it != fEntries.end();) {
          if (!it->second->Checked) { ++it; continue; }
          // The id is read from the iterator before the erase, which invalidates it; the erase
          // returns the next entry to go on with.
          Queue(Change(TTreeChange::Remove, it->first));
          it = fEntries.erase(it);
        }
        // Without a backup (switched off) there is no name to record the count under.
        RecordClean(fConfig, GetCleanBackupFile(), info, now);
      }
      ShowCleanTexts(info);
      ShowHistory();
      RefreshCounts();
      std::vector<std::wstring> failures;
      GetCleanFailures(failures);
      // The list grows with each clean, and StartScan gives all of it to the scanner as temporary
      // exclusions.
      FFailList.insert(FFailList.end(), failures.begin(), failures.end());
      RefreshButtons();
      break;
    }
    default:
      break;
  }
}

}  // namespace hw
