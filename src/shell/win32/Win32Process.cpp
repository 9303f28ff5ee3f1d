/*
 * Starts a command line and blocks until the process ends or the time runs out, then closes both
 * handles.
 */
#include "shell/win32/Win32Process.h"

#include <windows.h>

#include <string>

namespace hw {

std::int64_t Win32RunAndWait(std::wstring_view commandLine, int showMode, std::uint32_t timeoutMs) {
  // CreateProcessW may write into the command line, so it needs a writable copy.
  std::wstring cmd(commandLine);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(showMode);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  const DWORD wait = WaitForSingleObject(pi.hProcess, timeoutMs);
  // A time-out returns 258 (WAIT_TIMEOUT) and leaves the process running.
  DWORD code = wait;
  if (wait == WAIT_OBJECT_0 && !GetExitCodeProcess(pi.hProcess, &code)) code = 0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

}  // namespace hw
