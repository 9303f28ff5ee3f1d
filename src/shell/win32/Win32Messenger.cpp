#include "shell/win32/Win32Messenger.h"

#include <windows.h>

namespace hw {

std::intptr_t Win32Messenger::Send(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
  if (!window) return 0;   // no window: nobody to tell
  return SendMessageW(reinterpret_cast<HWND>(window), message, static_cast<WPARAM>(wParam),
                      static_cast<LPARAM>(lParam));
}

bool Win32Messenger::Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                          std::intptr_t lParam) {
  // Without a window PostMessageW would queue a thread message on the caller.
  if (!window) return false;
  return PostMessageW(reinterpret_cast<HWND>(window), message, static_cast<WPARAM>(wParam),
                      static_cast<LPARAM>(lParam)) != FALSE;
}

}  // namespace hw
