#pragma once
// The busy hint: a small modal window with a spinner and one line of text,
// shown while a worker runs. It closes only on the worker's completion
// message (WM_CLOSE with lParam 12345), never on Esc or the user's close,
// and answers the message's wParam as the worker's result code.
// Window thread only.
#include <windows.h>

#include <functional>
#include <string>

namespace hw {

inline constexpr wchar_t kBusyHintWindowClass[] = L"HwBusyHint";

// Shows the hint over `owner`, calls `start` with the hint's handle (the
// worker's address for its completion message) and waits for that message.
int ShowBusyHint(HWND owner, const std::wstring& text, const std::function<void(HWND hint)>& start);

}  // namespace hw
