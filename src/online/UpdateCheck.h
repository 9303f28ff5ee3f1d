#pragma once
// The update check: one worker asks the update service whether a newer
// build exists, saves the answer for the updater and reports the result.
// Network and parse failures are silent: the build stays the running one.
//
// Threads: the window thread creates, starts and destroys a TCheckUpdate;
// its worker calls HttpGetText and the events, each through Synchronize
// (the window's run-on-window-thread; in place when unset).
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "online/Worker.h"

namespace hw {

// Update answers are a few hundred bytes; a longer one is not read.
inline constexpr std::size_t kMaxUpdateAnswerBytes = 64 * 1024;

// What the finish event hands over.
struct TUpdateInfo {
  std::wstring InfoFile;              // the saved answer (see SaveUpdateAnswer)
  std::vector<std::wstring> VerInfo;  // release notes, one line each
  std::wstring DownLink;              // the download page
  int Build = 0;                      // the running build, or the server's newest one
  std::wstring BlogURL;
  bool ForceUpdate = false;
};

// Reads an answer into `info`, whose Build holds the running build. Members
// are read only when "stopped" exists, and the build is taken only when
// stopped is 0. Anything malformed ends the reading where it is (what was
// read stays); answers false when nothing could be read.
bool ParseUpdateAnswer(std::wstring_view answer, TUpdateInfo& info);

// Saves the raw answer as text lines under a fresh random name
// ("abcdefgh.ini") in the user's temporary folder and answers its path;
// empty when the folder cannot be used or the file cannot be written.
std::wstring SaveUpdateAnswer(std::wstring_view answer);

class TCheckUpdate {
 public:
  using TNotifyEvent = std::function<void()>;
  using TFindNewVerEvent = std::function<void(const TUpdateInfo&)>;
  using TSynchronize = std::function<void(std::function<void()>)>;

  TCheckUpdate(int buildNumber, std::wstring url);
  ~TCheckUpdate();   // waits for the worker
  TCheckUpdate(const TCheckUpdate&) = delete;
  TCheckUpdate& operator=(const TCheckUpdate&) = delete;

  // Set before Start.
  TNotifyEvent OnBegin;
  TFindNewVerEvent OnFinish;
  TSynchronize Synchronize;

  void Start();
  void WaitFor() { fThread.WaitFor(); }
  bool Busy() const { return fBusy; }
  const std::wstring& CheckURL() const { return fCheckURL; }

 private:
  void Execute();
  void Run(const std::function<void()>& fn);

  TUpdateInfo fInfo;
  std::wstring fCheckURL;
  std::atomic<bool> fBusy{false};
  TWorkerThread fThread;
};

}  // namespace hw
