#pragma once
// Process start: the command line, the single-instance rule and the choice
// between the main window and the unattended form. Runs on the main thread
// before any window exists.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

inline constexpr wchar_t kInstanceMutexName[] = L"HWDMutex2012";
inline constexpr wchar_t kMainWindowClass[] = L"TFrmHWD";
inline constexpr wchar_t kAutoRunWindowClass[] = L"TFrmAutoRun";
inline constexpr wchar_t kApplicationTitle[] = L"Hivewarden";
inline constexpr wchar_t kMainWindowCaption[] = L"Hivewarden 11";
inline constexpr std::uint32_t kActivateInstanceMessage = 1321;   // WM_USER + 297, wParam 1, lParam 1

// Splits a command line as Windows programs do (CommandLineToArgvW rules):
// the program path first, quotes group, backslashes escape only quotes.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

// Any argument, the program path included, equal to "a" or "-a" (case ignored).
bool IsUnattendedCommandLine(const std::vector<std::wstring>& args);

enum class StartMode { SecondInstance, Unattended, Interactive };

// Creates the instance mutex (kept until the process ends). When it already
// existed, brings the running main window forward, posts it 1321 (1, 1) and
// answers SecondInstance: the caller then exits without a window.
StartMode DecideStartMode(const std::vector<std::wstring>& args);

}  // namespace hw
