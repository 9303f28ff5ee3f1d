#pragma once
// The registry scanner: walks the chosen categories one after the other on
// a worker thread, runs each category's checks and reports every problem to
// the owning window by synchronous messages (2024, see ScanTypes.h). It
// never deletes anything.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "registry/UserList.h"
#include "scanner/ExclusionList.h"
#include "scanner/ScanTypes.h"
#include "shell/Messenger.h"

namespace hw {

class TRegScanner;
class TScanSnapshot;
class TFileTestCache;
class TWorkerThreadScope;

// The worker: created running, frees itself when it ends.
class TScanThread {
 public:
  // Starts the worker for `owner`; throws std::system_error when it cannot.
  static void Start(TRegScanner& owner);
  TRegScanner* Owner;

 private:
  explicit TScanThread(TRegScanner& owner) : Owner(&owner) {}
  void Run();
  static void* Entry(void* self);
};

class TRegScanner {
 public:
  TRegScanner();            // SStop, not threaded, results allowed, no exclusions
  virtual ~TRegScanner();   // aborts and waits for a running worker

  TRegScanner(const TRegScanner&) = delete;
  TRegScanner& operator=(const TRegScanner&) = delete;

  // --- Categories ----------------------------------------------------
  void AddScanType(TScanType id);   // _None ignored; duplicates are scanned twice
  void ClearScanType() { fScanIDs.clear(); }
  TScanType GetScanID(int i) const { return fScanIDs.at(static_cast<std::size_t>(i)); }
  TScanType ScanID(int i) const { return GetScanID(i); }
  int ScanIDCount() const { return static_cast<int>(fScanIDs.size()); }

  // --- Running -------------------------------------------------------
  void Execute();   // only from SStop or SAborted
  void Start();     // nothing while SBusy
  void Stop();      // SAborted; the worker ends at its next key
  // Blocks until no worker runs (for the console front end and tests).
  void WaitForWorker();

  // --- Used by the checks --------------------------------------------
  void SetCurKey(std::wstring_view text, bool count);
  void SetCurType(TScanType id);
  // Filters, fills CurData and sends notice 1029. `user` empty: the current user.
  // One location (root, key, value) is reported once per scan, by the first
  // category that finds it, so the counts agree with what a clean removes;
  // the keys Windows keeps empty by design are never offered as empty keys.
  void AddResult(RegHandle root, std::wstring_view key, std::wstring_view value, std::wstring_view data,
                 bool safeToFix, TScanType scanSection, TTrashType removeType, std::wstring_view stranSection,
                 std::wstring_view errorMsg, std::wstring_view stranPars, std::wstring_view user = {},
                 RegHandle openKey = 0);
  virtual bool CanAddResult(RegHandle root, std::wstring_view key, std::wstring_view value);
  // The filter's path part alone: results allowed, not aborted, and no
  // exclusion pattern matches root name + key (+ value). The file-reference
  // walk pairs it with its own full-access open of the key.
  bool PassesExclusions(RegHandle root, std::wstring_view key, std::wstring_view value);
  bool Aborted() const { return Status() == SAborted; }
  // Progress estimate of the current category (before SetCurType).
  void SetKeyCount(std::int64_t n) { fKeyCount = n; }
  void AddKeyCount(std::int64_t n) { fKeyCount += n; }
  // Patterns excluded while one check runs; removed by text, first match.
  void AddTempExclusion(std::wstring_view pattern) { fExcluded.Add(pattern); }
  // Several patterns at once (the list's search is made once).
  void AddTempExclusions(const std::vector<std::wstring>& patterns) { fExcluded.AddAll(patterns); }
  void RemoveTempExclusions(const std::vector<std::wstring>& patterns) { fExcluded.RemoveFirstOfEach(patterns); }
  // The exclusion test alone, on a full path (root name first).
  bool IsExcluded(std::wstring_view fullPath) const { return fExcluded.Matches(fullPath); }

  // --- Properties ----------------------------------------------------
  const TResultData& CurData() const { return fData; }
  const std::wstring& CurKey() const { return fCurKey; }
  TScanType CurType() const { return fCurType; }
  WindowHandle ParWin() const { return fParWin; }
  void SetParWin(WindowHandle w) { fParWin = w; }
  TJobStatus Status() const { return fStatus.load(std::memory_order_relaxed); }
  TScanLevel ScanLevel() const { return fScanLevel; }
  void SetScanLevel(TScanLevel l) { fScanLevel = l; }
  const std::vector<std::wstring>& Excluded() const { return fExcluded.Patterns(); }
  void SetExcluded(const std::vector<std::wstring>& patterns) { fExcluded.Assign(patterns); }
  std::int64_t KeyCount() const { return fKeyCount; }
  bool Threaded() const { return fThreaded; }
  void SetThreaded(bool t) { fThreaded = t; }
  bool CanFindResult() const { return fCanFindResult; }
  void SetCanFindResult(bool v) { fCanFindResult = v; }
  bool IsAdmin() const { return fIsAdmin; }
  void SetIsAdmin(bool v) { fIsAdmin = v; }
  bool Win64() const { return fWin64; }
  const std::vector<std::unique_ptr<TResultData>>& ScanResult() const { return fScanResult; }

  // Registry answers shared by the categories of the running scan; nullptr
  // outside a scan. Worker only.
  TScanSnapshot* Snapshot() const { return fSnapshot.get(); }

  // Before a check's first shell call: the worker thread is prepared for
  // the shell then, not when it starts (the first preparation in a process
  // can take longer than a stop may, and most scans never need it). A scan
  // run on the caller's thread (Execute) uses that thread as it is.
  void PrepareForShellCalls();

  // Keys examined since the scan started (SetCurKey calls).
  std::uint64_t KeysExamined() const { return fKeysExamined; }

  // Runs instead of a category's built-in block when set (tests, tools);
  // the runner may call RunCategoryBlock itself.
  using TCategoryRunner = std::function<void(TRegScanner&, TScanType)>;
  void SetCategoryRunner(TCategoryRunner runner) { fRunner = std::move(runner); }

 private:
  friend class TScanThread;
  void PrepareScan();
  void RunScan();
  void FinishScan();
  void Notify(std::uintptr_t what, std::intptr_t lParam);
  // The result filter's open: the key opened with full access (and
  // `options`) when the entry passes the exclusions and is there; else 0.
  RegHandle OpenIfReportable(RegHandle root, std::wstring_view key, std::wstring_view value, std::uint32_t options);

  std::vector<std::unique_ptr<TResultData>> fScanResult;
  WindowHandle fParWin = 0;
  bool fIsAdmin = false;
  std::vector<TScanType> fScanIDs;
  bool fWin64 = false;
  TScanLevel fScanLevel = slNormal;
  TResultData fData;
  std::wstring fCurKey;
  std::int64_t fKeyCount = 0;
  TScanType fCurType = _None;
  std::atomic<TJobStatus> fStatus{SStop};
  bool fThreaded = false;
  TExclusionList fExcluded;
  bool fCanFindResult = true;

  std::uint64_t fKeysExamined = 0;
  std::wstring fPathBuffer;   // reused by the filter on the worker
  std::unordered_set<std::uint64_t> fReported;   // hashes of the locations reported in this scan (worker only)
  // Per-scan answers, from the start of RunScan to the end of FinishScan.
  std::unique_ptr<TScanSnapshot> fSnapshot;
  std::unique_ptr<TFileTestCache> fFileCache;
  std::unique_ptr<TWorkerThreadScope> fShellScope;   // set by PrepareForShellCalls (worker only)
  TCategoryRunner fRunner;
  std::atomic<bool> fQuiet{false};     // set while destroying: no more notices
  std::mutex fWorkerLock;
  std::condition_variable fWorkerDone;
  bool fWorkerRunning = false;
};

// The built-in block of a category: progress estimate, SetCurType, checks.
void RunCategoryBlock(TRegScanner& s, TScanType id);

// The built-in exclusion patterns, appended at the start of every scan.
const std::vector<std::wstring>& BuiltInExclusions();

}  // namespace hw
