#include "ui/uMain.h"

#include "shell/Startup.h"

namespace hw {

bool TFrmHWD::Create(HINSTANCE instance, int showCommand) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kMainWindowClass;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  // No owner: the main form itself carries the taskbar button.
  fHandle = CreateWindowExW(WS_EX_APPWINDOW, kMainWindowClass, kMainWindowCaption, WS_OVERLAPPEDWINDOW,
                            CW_USEDEFAULT, CW_USEDEFAULT, 960, 640, nullptr, nullptr, instance, this);
  if (!fHandle) return false;
  ShowWindow(fHandle, showCommand);
  UpdateWindow(fHandle);
  return true;
}

LRESULT CALLBACK TFrmHWD::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TFrmHWD*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->fHandle = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TFrmHWD*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self ? self->WindowProc(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TFrmHWD::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kActivateInstanceMessage:
      if (wParam == 1 && lParam == 1) ComeForward();
      return 0;
    case WM_DESTROY:
      RemovePropW(fHandle, kActivationsProperty);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(fHandle, message, wParam, lParam);
  }
}

// A second start asked for this window: restore it, bring it forward and
// raise it above every window once, then back to the normal order.
void TFrmHWD::ComeForward() {
  const auto count = reinterpret_cast<UINT_PTR>(GetPropW(fHandle, kActivationsProperty));
  SetPropW(fHandle, kActivationsProperty, reinterpret_cast<HANDLE>(count + 1));
  if (IsIconic(fHandle)) ShowWindow(fHandle, SW_RESTORE);
  SetForegroundWindow(fHandle);
  SetWindowPos(fHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(fHandle, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace hw
