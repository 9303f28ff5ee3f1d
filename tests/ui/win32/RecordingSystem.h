#pragma once
// The real system port for window tests, except that documents and
// addresses handed to the shell are only noted, never opened. Include it
// before <windows.h>: that header's macros would rename the port's
// SetFileAttributes, DeleteFile and QueryDosDevice.
#include <mutex>
#include <string>
#include <vector>

#include "shell/win32/Win32System.h"

namespace hwtest {

class RecordingSystem : public hw::Win32System {
 public:
  bool ShellOpen(std::wstring_view file, std::wstring_view, std::wstring_view) override {
    std::lock_guard l(fLock);
    fOpened.emplace_back(file);
    return true;
  }
  std::vector<std::wstring> Opened() {
    std::lock_guard l(fLock);
    return fOpened;
  }

 private:
  std::mutex fLock;
  std::vector<std::wstring> fOpened;
};

}  // namespace hwtest
