#include "ui/uAutoRun.h"

#include "shell/Startup.h"

namespace hw {

bool TFrmAutoRun::Create(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WndProc;
  wc.hInstance = instance;
  wc.lpszClassName = kAutoRunWindowClass;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  // Created hidden: the form itself decides whether and when it shows.
  fHandle = CreateWindowExW(WS_EX_TOOLWINDOW, kAutoRunWindowClass, kApplicationTitle, WS_POPUP, 0, 0, 320, 120,
                            nullptr, nullptr, instance, nullptr);
  return fHandle != nullptr;
}

LRESULT CALLBACK TFrmAutoRun::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace hw
