#include "ui/kit/Modal.h"

#include "ui/kit/Controls.h"
#include "ui/kit/Theme.h"

namespace hw::ui {
namespace {

LRESULT CALLBACK MaskProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  if (msg == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(h, &r);
    FillRect(reinterpret_cast<HDC>(wp), &r, ThemeBrush(CurrentTheme().Mask));
    return 1;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// Dialog keys for the window a message is for, when it is one of ours.
bool DialogKey(MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  if (!root || !TWindow::FromHandle(root)) return false;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
    SendMessageW(root, WM_COMMAND, kHelpCommand, 0);
    return true;
  }
  // Enter presses the focused button, as it does a standard push button
  // (owner-drawn ones are not taken for push buttons by the dialog manager).
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    HWND focus = GetFocus();
    if (IsKitButton(focus) && IsWindowEnabled(focus) && GetAncestor(focus, GA_ROOT) == root) {
      SendMessageW(focus, BM_CLICK, 0, 0);
      return true;
    }
  }
  return IsDialogMessageW(root, &msg) != FALSE;
}

// A disabled owner has a modal window over it (an update report arriving
// while the settings window is open): that window is the one to go over,
// and the one to get the activation back, else the keyboard is left with
// a disabled window.
HWND ModalOwner(HWND owner) {
  for (int depth = 0; depth < 8 && owner && !IsWindowEnabled(owner); ++depth) {
    HWND popup = GetLastActivePopup(owner);
    if (!popup || popup == owner || !IsWindowVisible(popup)) break;
    owner = popup;
  }
  return owner;
}

}  // namespace

void TDimMask::Show(HWND owner) {
  Hide();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MaskProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"HwDimMask";
  RegisterClassExW(&wc);
  RECT r;
  GetWindowRect(owner, &r);
  fMask = CreateWindowExW(WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, L"HwDimMask", L"",
                          WS_POPUP, r.left, r.top, r.right - r.left, r.bottom - r.top, owner, nullptr,
                          wc.hInstance, nullptr);
  if (!fMask) return;
  SetLayeredWindowAttributes(fMask, 0, 128, LWA_ALPHA);
  ShowWindow(fMask, SW_SHOWNOACTIVATE);
}

void TDimMask::Hide() {
  if (fMask) DestroyWindow(fMask);
  fMask = nullptr;
}

int TModalWindow::ShowModal(HWND owner) {
  owner = ModalOwner(owner);
  if (owner && fHandle && GetWindow(fHandle, GW_OWNER) != owner)
    SetWindowLongPtrW(fHandle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));   // re-owns a top-level window
  fEnded = false;
  fResult = CancelResult();
  TDimMask mask;
  const bool ownerEnabled = owner && IsWindowEnabled(owner);
  if (owner && IsWindowVisible(owner)) mask.Show(owner);
  CentreOn(fHandle, owner);
  if (ownerEnabled) EnableWindow(owner, FALSE);
  ShowWindow(fHandle, SW_SHOW);
  SetForegroundWindow(fHandle);
  Shown();
  RunMessageLoop(&fEnded);
  // The owner comes back before this window goes, so that Windows gives it the activation.
  if (ownerEnabled) EnableWindow(owner, TRUE);
  mask.Hide();
  if (fHandle) ShowWindow(fHandle, SW_HIDE);
  if (owner) SetActiveWindow(owner);
  return fResult;
}

void TModalWindow::EndModal(int result) {
  fResult = result;
  fEnded = true;
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);   // wakes the modal loop, even after the window is gone
}

LRESULT TModalWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      EndModal(CancelResult());
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == 0 && lParam == 0) {   // Esc through the dialog manager
        EndModal(CancelResult());
        return 0;
      }
      break;
    default:
      break;
  }
  return TWindow::HandleMessage(message, wParam, lParam);
}

LRESULT TOkDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    EndModal(IDOK);
    return 0;
  }
  if (message == DM_GETDEFID) return MAKELRESULT(IDOK, DC_HASDEFID);
  return TModalWindow::HandleMessage(message, wParam, lParam);
}

int RunMessageLoop(const bool* until) {
  MSG msg{};
  while (!(until && *until)) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0 && until) PostQuitMessage(static_cast<int>(msg.wParam));   // let the outer loop end too
      break;
    }
    if (DialogKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

void CentreOn(HWND window, HWND over) {
  RECT area, r;
  if (over && IsWindowVisible(over)) {
    GetWindowRect(over, &area);
  } else {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  }
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(window, nullptr, area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2,
               0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace hw::ui
