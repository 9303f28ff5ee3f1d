#pragma once
// Starting command lines, process privileges, the shell's "open" and the
// reboot, all through the system port.
#include <cstdint>
#include <string>
#include <string_view>

namespace hw {

inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

// The exit code when the process ended within the time-out, the wait status
// (258 WAIT_TIMEOUT) when it did not, -1 when it could not start.
std::int64_t RunHidden(std::wstring_view commandLine, int showMode = 0, std::uint32_t timeoutMs = kInfinite);
// Waits while dispatching paint and sent messages; exit code or -1.
std::int64_t RunHiddenPumping(std::wstring_view commandLine, int showMode = 0);

// True only when the privilege is now enabled (or disabled): an unknown
// name or one the token does not hold gives false.
bool EnablePrivilege(std::wstring_view name, bool enable);
void TrimWorkingSet();
bool RebootWindows();

// Opens a file, folder or address with the shell. Before Windows 10, plain
// "http" addresses go to Internet Explorer; everything else to the default handler.
bool ShellOpen(std::uintptr_t window, std::wstring_view target);

// An address stored under HKEY_LOCAL_MACHINE\key (either registry view);
// only "http://", "https://" and "mailto" texts replace the default.
std::wstring ReadUrlFromRegistry(std::wstring_view key, std::wstring_view valueName, std::wstring_view defaultUrl);

std::uint64_t GetPhysicalMemoryMiB();

}  // namespace hw
