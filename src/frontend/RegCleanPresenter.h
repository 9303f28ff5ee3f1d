#pragma once
// The registry cleaner page without its window: the result list with its
// category nodes, the status picture and texts, the buttons, ticking,
// ignoring, the report export and the scan and clean roads through the
// scanner and cleaner facades. The page feeds it commands and the engines'
// notices (2024, 2025) and draws the state it exposes; tree changes are
// queued so that the window can insert rows in batches.
//
// Threads: window thread only. OnScanNotice/OnCleanNotice run there too:
// the workers send their notices synchronously and wait meanwhile.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cleaner/CleanTypes.h"
#include "frontend/SmallWindows.h"
#include "frontend/SystemMenu.h"
#include "scanner/ReasonText.h"
#include "scanner/ScanTypes.h"
#include "shell/Config.h"
#include "shell/DateTime.h"
#include "shell/Messenger.h"

namespace hw {

class TCheckTypeManager;

// Text colours of the page (Windows colour values).
namespace pagecolor {
inline constexpr std::uint32_t kGreen = 35094, kOrange = 29156, kRed = 398769, kGrey = 9605778;
inline constexpr std::uint32_t kLightGrey = 12829635, kDarkGrey = 3684408;
}  // namespace pagecolor

enum THintType { thDefault = 0, thScan = 1, thClean = 2, thNone = 3 };

struct TScanCount {
  std::int64_t TotalItems = 0, SafeItems = 0, UnSafeItems = 0;
};

// The entry's row: root, key and value joined by "\", then "|" and the user.
std::wstring EntryCaption(const TResultData& entry);
// What "Ignore this entry" adds to the exclusions: the key path, plus the
// value name unless it is the default value.
std::wstring IgnorePath(const TResultData& entry);
// Whole days since the last clean; a half rounds to the even neighbour.
long long DaysSince(TDateTime last, TDateTime now);

// Enabled/visible flags and the main button's caption.
struct TButtonInputs {
  std::size_t Entries = 0;
  bool EngineBusy = false, CleanerBusy = false, ScannerBusy = false;
  bool AfterClean = false;
  bool CleanNow = false;   // the main button's present action
};
struct TButtonState {
  bool ScanEnabled = true, ScanVisible = true, CancelVisible = false;
  bool CleanNow = false;   // "Start Clean" instead of "Start Scan"
  bool RescanVisible = false;
  bool SelectEnabled = false;
};
TButtonState ButtonState(const TButtonInputs& in);

// A category node: the category's entry of the table and what the page adds.
struct TCategoryNode {
  TScanType Id = _None;
  std::wstring Caption, Summary;
  int Image = 0;
  std::wstring CountText;        // " (n issues were found.)"
  std::uint32_t CountColor = pagecolor::kGreen;
  int StateImg = -1;             // spinner frame 0..11, -1 none
  bool Scanned = false;          // shows the "safe" mark when it has no entries
  std::int64_t EntryCount = 0;
};

// One queued change of the result tree, in the order it happened.
struct TTreeChange {
  enum Kind { Clear, Add, Remove, Recheck } What = Add;
  std::uint64_t Id = 0;          // entry id (Add, Remove)
  TScanType Category = _None;    // Add
  std::wstring Caption;          // Add; the reason line comes from ReasonText when shown
  bool Safe = false, Checked = false;
};

// A category's entries and how many of them are ticked: its box is empty,
// partly or fully ticked from these, without asking the tree.
struct TNodeTicks {
  std::int64_t Entries = 0, Checked = 0;
};

struct TCleanPageState {
  int Picture = 0;
  bool Animating = false;
  std::wstring Headline, Info;
  std::uint32_t HeadlineColor = pagecolor::kDarkGrey;
  bool HeadlineVisible = true, InfoVisible = true;
  bool ProgressVisible = false;
  std::int64_t ProgressMax = 100, ProgressPos = 0;
  TButtonState Buttons;
  std::wstring ScanCaption, CancelCaption, RescanCaption;
  TRichText History;
  bool Busy = false;
};

// What the window must do after a command.
enum class TPageAsk { None, OpenRegEdit, AskOpenReport, ShowError };
struct TPageRequest {
  TPageAsk Ask = TPageAsk::None;
  std::wstring Text, Path, Value;
};

class TRegCleanPresenter {
 public:
  // `config` and `table` outlive the presenter. `threaded`: the engines
  // run on workers (the window); false runs them inside the call (tests).
  // `formatTime` shows the last clean in the user's date and time format.
  TRegCleanPresenter(TConfig& config, TCheckTypeManager& table, bool threaded = true,
                     std::function<std::wstring(TDateTime)> formatTime = DateTimeToText);
  ~TRegCleanPresenter();

  // First show: the category nodes, the history, the advice.
  void InitSettings(WindowHandle page, TDateTime now);
  // Rebuilds every text in the current language (and theme).
  void LangChange(TDateTime now);
  // The categories changed: results cleared, nodes rebuilt.
  void ReLoad();
  // Close: results cleared.
  void SaveAllChanges();

  // The main button, "Scan again" and "Cancel".
  void OnScanClicked(TDateTime now);
  void StartScan();
  void StartClean();
  void OnCancel();
  void OnScanNotice(std::uintptr_t what, std::intptr_t lParam);
  void OnCleanNotice(std::uintptr_t what, std::intptr_t lParam, TDateTime now);
  // The window counts key notices without a message per key: the keys of
  // the current category so far and the last key it saw.
  void OnKeysExamined(std::int64_t inCategory, std::wstring curKey) {
    fCurProcess = inCategory;
    FCurKey = std::move(curKey);
  }
  // Problems the window collected on the scanner's thread (copied there as
  // each was found) instead of one synchronous notice each; `found` is
  // emptied. Same effect as a 1029 notice per entry, in order.
  void OnProblemsFound(std::vector<TResultData>& found);
  // tmr1 (spinner and key text), tmrprocess, tmrcls.
  void OnSpinTimer();
  void OnProgressTimer();
  void OnCleanTimer();

  // Ticking: 0 none, 1 all, 2 the safe ones; one entry by the user.
  void SelectEntries(int which);
  void SetChecked(std::uint64_t id, bool checked);
  // Ticks or clears every entry of one category node.
  void SetNodeChecked(std::size_t node, bool checked);
  // The context menu: items in order, each Index one of TPageMenu.
  enum TPageMenu { pmIgnore, pmrec, pmAll1, pmNone, pmGo, pmExport };
  std::vector<TMenuItem> ContextMenu(std::uint64_t selectedId) const;
  bool IgnoreEnabled(std::uint64_t selectedId) const { return Find(selectedId) != nullptr; }
  bool ListEnabled() const { return !fEntries.empty(); }
  void Ignore(const std::vector<std::uint64_t>& ids);
  TPageRequest OpenInRegEdit(std::uint64_t id) const;
  // The save dialog gave `file`: ".txt" added when it has no extension,
  // the report written; then the question or the error.
  TPageRequest Export(std::wstring file) const;

  const TCleanPageState& State() const { return fState; }
  const std::vector<TCategoryNode>& Nodes() const { return fNodes; }
  int CurrentNode() const { return fCurNode; }
  const TResultData* Find(std::uint64_t id) const;
  std::size_t EntryCount() const { return fEntries.size(); }
  const TScanCount& ScanCount() const { return fScanCount; }
  const std::vector<std::wstring>& FailList() const { return FFailList; }
  THintType HintType() const { return fLastHintType; }
  bool Aborted() const { return fAborted; }
  // Per category node, in node order.
  std::vector<TNodeTicks> NodeTicks() const;
  // The entries of one category node in the order found (the window puts
  // them into the tree when the node is first opened).
  std::vector<std::uint64_t> EntriesOf(std::size_t node) const;
  // Takes the queued tree changes (the window applies them in order).
  std::vector<TTreeChange> TakeChanges();
  bool HasChanges() const { return !fChanges.empty(); }
  // Called with the busy flag whenever it changes (the main window's own).
  std::function<void(bool)> OnBusyChanged;

 private:
  void SetBusy(bool busy);
  void AddProblem(std::unique_ptr<TResultData> entry);
  void ClearResults();
  void BuildNodes();
  int NodeOf(TScanType id) const;
  void RefreshCounts();
  void RefreshButtons();
  void ShowAdvice(TDateTime now, bool useDefault);
  void ShowScanTexts();
  void ShowCleanTexts(const TCleanKeyInfo& info);
  void ShowHistory();
  void ShowStatusTexts(TDateTime now);
  void StopSpinners(bool fromCurrentOn);
  void Queue(TTreeChange change) { fChanges.push_back(std::move(change)); }

  TConfig& fConfig;
  TCheckTypeManager& fTable;
  bool fThreaded;
  std::function<std::wstring(TDateTime)> fFormatTime;
  WindowHandle fPage = 0;
  TCleanPageState fState;
  std::vector<TCategoryNode> fNodes;
  // By id, which is also the order found; the cleaner holds pointers into it.
  std::map<std::uint64_t, std::unique_ptr<TResultData>> fEntries;
  std::vector<TTreeChange> fChanges;
  std::vector<std::wstring> FFailList;
  std::wstring FCurKey;
  THintType fLastHintType = thNone;
  TScanCount fScanCount;
  TScanType fCurScanType = _None, fOldScanType = _None;
  int fCurNode = -1;
  bool fAborted = false;
  bool fInited = false;
  bool fScanning = false;
  std::int64_t fCurProcess = 0;
  std::size_t FindKeys = 0;
  std::uint64_t fNextId = 1;
  TCleanKeyInfo fLastClean;
  std::wstring fCleanError;
};

}  // namespace hw
