#pragma once
// The defragmenter's engine: it lists the loaded hives, writes a compacted
// copy of each (analysis, on a worker thread) and asks Windows to put the
// accepted copies in place at the next start (compaction, on the calling
// thread). It reports to one window with message 2025 sent synchronously.
//
// Threads: construct, StartAnalyse, StartCompact, the setters and the
// destructor on the window thread. The worker writes the caller's hive table
// only while it is not waiting in a notice, so the window may read the table
// while it handles one. The worker shares its state with the engine, so
// destroying the engine while a copy is being written is safe: the worker
// finishes that hive, sends nothing more and ends by itself.
#include <memory>
#include <string>

#include "defrag/DefragTypes.h"
#include "shell/Messenger.h"

namespace hw {

class THivesHelper {
 public:
  THivesHelper(bool threadMode, PHiveInfos hiveArray);
  ~THivesHelper();
  THivesHelper(const THivesHelper&) = delete;
  THivesHelper& operator=(const THivesHelper&) = delete;

  bool ThreadMode() const;
  bool Busy() const;
  std::wstring LastError() const;
  WindowHandle ParHandle() const;
  void SetParHandle(WindowHandle window);
  int CurIndex() const;

  void StartAnalyse();
  // Refused (1128, then 1126 for the pass) while an analysis worker still
  // runs: the worker writes the table the compaction reads.
  void StartCompact();
  // Asks a running pass to stop after the hive at hand.
  void Terminate();
  // Blocks until no worker runs (tests and orderly shutdown).
  void WaitForWorker();

  struct State;

 private:
  std::shared_ptr<State> fState;
};

// The worker: runs one pass for its owner's state and ends by itself.
class TProcessHiveThread {
 public:
  static void Create(TEventType job, std::shared_ptr<THivesHelper::State> owner);
};

}  // namespace hw
