#pragma once
// The full backup window's worker and the process-wide state it shares with
// that window (one backup or restore at a time). The worker posts 2024
// (wParam 0) to the window when it ends and sends 3024 (wParam 3027) after
// each status or progress change; it stops talking to the window once it
// has been terminated (Cancel, window closed) and then skips its remaining
// steps. A step in progress finishes alone: the registry editor's export
// cannot be interrupted, the compression stops at its next buffer.
// Thread use: Start/Cancel/Forget/State on the window thread (or hwcli's
// main thread); the job runs on its own thread, which ends by itself.
#include <cstdint>
#include <string>

#include "backup/FullBackup.h"
#include "shell/Messenger.h"

namespace hw {

inline constexpr std::uint32_t kMsgBackupEnd = 2024;      // wParam 0
inline constexpr std::uint32_t kMsgBackupStatus = 3024;   // wParam 3027
inline constexpr std::uintptr_t kBackupStatusRefresh = 3027;

struct TBackThreadState {
  bool running = false;
  std::wstring primary, secondary;
  int progress = 0;
  bool finished = false;        // the job ended (done, failed or cancelled)
  TFullBackupResult result;     // valid once finished
  std::wstring StatusLine() const { return primary.empty() ? secondary : primary; }
};

// Starts a job: a backup into `dir` named `fileName` (`back`) or a restore
// of the archive `fileName`. False when one is still running.
bool StartBackThread(const std::wstring& dir, const std::wstring& fileName, bool back, WindowHandle window);
// Marks the running job as terminated (Cancel, window closed).
void TerminateBackThread();
// Forgets the finished job (the end message was handled).
void ForgetBackThread();
TBackThreadState BackThreadState();
// Waits for the running job's thread to end; false on time-out.
bool WaitBackThread(std::uint32_t timeoutMs);

}  // namespace hw
