/*
 * Runs a backup or restore on a detached thread and keeps its status, progress and result in one
 * state guarded by a lock, which callers read as a copy. The thread and the global pointer share
 * ownership of the job, so its terminated flag stays valid whichever lets go first. Messages go
 * out after the lock is released, because the window may ask for the state while handling one.
 */
#include "backup/BackThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace hw {
namespace {

struct TJob {
  std::wstring dir, fileName;
  bool back = true;
  WindowHandle window = 0;
  std::atomic<bool> terminated{false};
};

std::mutex gLock;
std::condition_variable gEnded;
std::shared_ptr<TJob> gJob;   // the last started job, until forgotten
TBackThreadState gState;
// A count, not a flag: a new job may start once running is false, while the previous thread is
// still posting its end message.
int gAlive = 0;   // job threads not yet ended

void Refresh(const TJob& job) {
  if (!job.terminated) Messenger().Send(job.window, kMsgBackupStatus, kBackupStatusRefresh, 0);
}

void Run(std::shared_ptr<TJob> job) {
  TFullBackupEvents ev;
  ev.terminated = [job] { return job->terminated.load(); };
  ev.status = [job](const std::wstring& primary, const std::wstring& secondary) {
    {
      std::lock_guard l(gLock);
      if (gJob == job) gState.primary = primary, gState.secondary = secondary;
    }
    Refresh(*job);
  };
  ev.progress = [job](int percent) {
    {
      std::lock_guard l(gLock);
      if (gJob == job) gState.progress = percent;
    }
    Refresh(*job);
  };
  const TFullBackupResult r =
      job->back ? MakeFullBackup(job->dir, job->fileName, ev) : RestoreFullBackup(job->fileName, ev);
  {
    std::lock_guard l(gLock);
    if (gJob == job) {
      gState.result = r;
      // A job terminated too late to be interrupted still counts as cancelled.
      gState.result.cancelled = r.cancelled || job->terminated;
      gState.finished = true;
      // Cleared before the end message is posted, so that the window's handler can already forget
      // this job or start another.
      gState.running = false;
    }
  }
  if (!job->terminated) Messenger().Post(job->window, kMsgBackupEnd, 0, 0);
  {
    // Lowered only after the last message, so a successful WaitBackThread means that no job thread
    // will use the messenger any more.
    std::lock_guard l(gLock);
    --gAlive;
  }
  gEnded.notify_all();
}

}  // namespace

bool StartBackThread(const std::wstring& dir, const std::wstring& fileName, bool back, WindowHandle window) {
  auto job = std::make_shared<TJob>();
  job->dir = dir;
  job->fileName = fileName;
  job->back = back;
  job->window = window;
  {
    std::lock_guard l(gLock);
    if (gState.running) return false;
    gJob = job;
    gState = TBackThreadState{};
    gState.running = true;
    ++gAlive;
  }
  std::thread(Run, job).detach();
  return true;
}

void TerminateBackThread() {
  std::lock_guard l(gLock);
  if (gJob) gJob->terminated = true;
}

void ForgetBackThread() {
  std::lock_guard l(gLock);
  if (!gState.running) gJob.reset();
}

TBackThreadState BackThreadState() {
  std::lock_guard l(gLock);
  return gState;
}

bool WaitBackThread(std::uint32_t timeoutMs) {
  std::unique_lock l(gLock);
  return gEnded.wait_for(l, std::chrono::milliseconds(timeoutMs), [] { return gAlive == 0; });
}

}  // namespace hw
