/*
 * Gives the rest of the program short calls for processes, privileges, opening targets and reading
 * stored addresses. Most pass straight to the system port; ShellOpen and ReadUrlFromRegistry add
 * choices of their own.
 */
#include "shell/Processes.h"

#include "registry/OrvaRegistry.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"
#include "shell/WinVersion.h"

namespace hw {

std::int64_t RunHidden(std::wstring_view commandLine, int showMode, std::uint32_t timeoutMs) {
  return System().RunHidden(commandLine, showMode, timeoutMs);
}

std::int64_t RunHiddenPumping(std::wstring_view commandLine, int showMode) {
  return System().RunHiddenPumping(commandLine, showMode);
}

bool EnablePrivilege(std::wstring_view name, bool enable) { return System().EnablePrivilege(name, enable); }

void TrimWorkingSet() {
  // The result is ignored, so the trim is tried even without the privilege.
  System().EnablePrivilege(L"SeDebugPrivilege", true);
  System().TrimWorkingSet();
}

bool RebootWindows() {
  // Windows demands this privilege for a reboot, so it is enabled first; if that fails, the caller
  // sees only what Reboot returns.
  System().EnablePrivilege(L"SeShutdownPrivilege", true);
  return System().Reboot();
}

bool ShellOpen(std::uintptr_t window, std::wstring_view target) {
  (void)window;   // the adapter has no parent window to pass; errors are not shown
  const std::wstring t = Trim(target);
  if (t.empty()) return false;
  std::wstring folder;
  if (!IsWinVersionAtLeast(10, 0, 0) && !IStartsWith(t, L"https")) {
    if (IStartsWith(t, L"http")) {
      System().ShellOpen(L"iexplore.exe", t, L"");
      return true;
    }
    // The target's own folder is passed along: C:\Tools\a.exe gives C:\Tools. Without a backslash
    // it stays empty.
    const std::size_t slash = t.find_last_of(L'\\');
    if (slash != std::wstring::npos) folder = t.substr(0, slash);
  }
  return System().ShellOpen(t, L"", folder);
}

std::wstring ReadUrlFromRegistry(std::wstring_view key, std::wstring_view valueName, std::wstring_view defaultUrl) {
  std::wstring text;
  for (const std::uint32_t access : {regaccess::Read, regaccess::Read | regaccess::Wow64_64Key}) {
    TOrvaRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE_);
    reg.SetAccess(access);
    if (reg.OpenKey(key, false) && reg.ValueExists(valueName)) text = reg.ReadString(valueName);
    // The first view with a non-empty text wins; its form is checked only after the loop.
    if (!text.empty()) break;
  }
  if (IContains(text, L"http://") || IContains(text, L"https://") || IContains(text, L"mailto")) return text;
  return std::wstring(defaultUrl);
}

std::uint64_t GetPhysicalMemoryMiB() { return System().PhysicalMemoryBytes() / 1024 / 1024; }

}  // namespace hw
