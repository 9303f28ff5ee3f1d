/*
 * Keeps an icon in the notification area, with fData as the one record that is changed and then
 * sent to the shell through Notify. The shell reports mouse and balloon events to a hidden window,
 * where HandleMessage turns them into the optional On... handlers. While animating, a one-second
 * timer steps through the image list and replaces the icon. fVisible follows the shell's answer to
 * an add, so hint changes made before that are only stored and go out with the next NIM_ADD.
 */
#include "ui/uTrayIcon.h"

#include "shell/Startup.h"

namespace hw {
namespace {

constexpr UINT_PTR kAnimateTimer = 1;
constexpr UINT kBalloonHidden = 1027, kBalloonTimeout = 1028, kBalloonClicked = 1029;   // NIN_BALLOON*

unsigned ShiftState() {
  unsigned s = 0;
  // A negative value means that the key is down. The bits add up: Shift with Ctrl gives 1 + 4 = 5,
  // and Alt alone gives 2.
  if (GetKeyState(VK_SHIFT) < 0) s |= 1;
  if (GetKeyState(VK_MENU) < 0) s |= 2;
  if (GetKeyState(VK_CONTROL) < 0) s |= 4;
  return s;
}

}  // namespace

TOrvaTrayIcon::TOrvaTrayIcon() {
  RegisterWindowClass(kTrayWindowClass);
  // A hidden top-level window: message-only windows miss the shell's broadcast.
  CreateWindowFor(WS_EX_TOOLWINDOW, kTrayWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr);
  // The number is assigned by the system at run time, so HandleMessage compares it before the
  // switch. It is 0 if registration failed, which is why it is also tested there.
  fTaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  fData.cbSize = sizeof fData;
  fData.hWnd = fHandle;
  // The shell finds the icon again by window and id together, so both must stay the same for later
  // changes and the deletion.
  fData.uID = static_cast<UINT>(reinterpret_cast<UINT_PTR>(fHandle));
  fData.uCallbackMessage = kTrayCallbackMessage;
  fData.uFlags = NIF_MESSAGE | NIF_ICON;
  lstrcpynW(fData.szTip, kApplicationTitle, 128);
  fData.uTimeout = 3000;
}

TOrvaTrayIcon::~TOrvaTrayIcon() {
  if (fVisible) Notify(NIM_DELETE);
  if (fIcon) DestroyIcon(fIcon);
}

bool TOrvaTrayIcon::Notify(DWORD message) {
  // A taskbar that is not there yet (the shell still starting) gets one wait.
  if (message == NIM_ADD && !FindWindowW(L"Shell_TrayWnd", nullptr)) Sleep(2000);
  return Shell_NotifyIconW(message, &fData) != FALSE;
}

void TOrvaTrayIcon::SetDefaultIcon() {
  if (!fIcon) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    HICON small = nullptr;
    if (ExtractIconExW(path, 0, nullptr, &small, 1) > 0 && small) fIcon = small;
  }
  // The stock icon is shared and must not be destroyed, so it goes into fData only. fIcon holds
  // just the handles that this object has to free.
  fData.hIcon = fIcon ? fIcon : LoadIconW(nullptr, IDI_APPLICATION);
}

bool TOrvaTrayIcon::SetVisible(bool visible) {
  if (visible == fVisible) return true;
  if (visible) {
    // An animated icon that is shown again keeps its last picture; otherwise the program's own
    // icon is set before the add.
    if (!fAnimate || !fData.hIcon) SetDefaultIcon();
    fVisible = Notify(NIM_ADD);
    if (fVisible && fAnimate) SetTimer(fHandle, kAnimateTimer, 1000, nullptr);
    return fVisible;
  }
  if (fAnimate) KillTimer(fHandle, kAnimateTimer);
  Notify(NIM_DELETE);
  fVisible = false;
  return true;
}

void TOrvaTrayIcon::SetHint(const std::wstring& hint) {
  // Copies at most 127 characters and the NUL; a longer hint is cut.
  lstrcpynW(fData.szTip, hint.c_str(), 128);
  if (hint.empty()) fData.uFlags &= ~NIF_TIP;
  else fData.uFlags |= NIF_TIP | NIF_SHOWTIP;
  if (fVisible) Notify(NIM_MODIFY);
}

void TOrvaTrayIcon::SetAnimate(bool animate) {
  if (animate == fAnimate) return;
  fAnimate = animate;
  if (animate) {
    // For a hidden icon SetVisible starts the timer later. For a visible one the images must be
    // set beforehand, because SetImages starts no timer.
    if (fImages && ImageList_GetImageCount(fImages) > 0 && fVisible) SetTimer(fHandle, kAnimateTimer, 1000, nullptr);
  } else {
    KillTimer(fHandle, kAnimateTimer);   // the current picture stays as the icon
  }
}

void TOrvaTrayIcon::ShowBalloon(const std::wstring& title, const std::wstring& text, DWORD flags) {
  lstrcpynW(fData.szInfoTitle, title.c_str(), 64);
  lstrcpynW(fData.szInfo, text.c_str(), 256);
  fData.uFlags |= NIF_INFO | NIF_SHOWTIP;
  fData.dwInfoFlags = flags + 0x80;   // NIIF_LARGE_ICON
  Notify(NIM_MODIFY);
}

LRESULT TOrvaTrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == fTaskbarCreated && fTaskbarCreated) {
    if (fVisible) {   // the shell restarted: put the icon back
      Notify(NIM_DELETE);
      // If the new taskbar refuses the icon, fVisible becomes false and a later SetVisible(true)
      // tries again.
      fVisible = Notify(NIM_ADD);
    }
    return 0;
  }
  switch (message) {
    case WM_QUERYENDSESSION: return 1;
    case WM_COMMAND:
      // A high word of 0 marks a menu choice; the low word is the command's id.
      if (HIWORD(wParam) == 0 && OnCommand) OnCommand(LOWORD(wParam));
      return 0;
    case WM_ENDSESSION:
      // wParam is zero when the end of the session was called off, and then the icon stays.
      if (wParam) SetVisible(false);
      return 0;
    case WM_TIMER:
      if (wParam == kAnimateTimer && fImages) {
        if (OnAnimate) OnAnimate();
        const int count = ImageList_GetImageCount(fImages);
        if (count > 0) {
          // Wraps round: with 4 images, index 3 is followed by 0. As the index starts at 0, the
          // first tick shows image 1.
          fImageIndex = (fImageIndex + 1) % count;
          HICON next = ImageList_GetIcon(fImages, fImageIndex, ILD_NORMAL);
          if (next) {
            // ImageList_GetIcon makes a new icon that the caller owns, so the previous one is
            // freed at each step or handles would pile up.
            if (fIcon) DestroyIcon(fIcon);
            fIcon = next;
            fData.hIcon = next;
            Notify(NIM_MODIFY);
          }
        }
      }
      return 0;
    case kTrayCallbackMessage: {
      const unsigned shift = ShiftState();
      switch (static_cast<UINT>(lParam)) {
        case WM_LBUTTONDOWN:
          fClicked = true;
          if (OnMouseDown) OnMouseDown(TButton::Left, shift);
          break;
        case WM_LBUTTONUP:
          // A click needs both press and release on the icon. In a double click the second press
          // arrives as WM_LBUTTONDBLCLK, which leaves fClicked false, so OnClick runs once.
          if (fClicked && OnClick) OnClick();
          fClicked = false;
          if (OnMouseUp) OnMouseUp(TButton::Left, shift);
          break;
        case WM_RBUTTONDOWN:
          if (OnMouseDown) OnMouseDown(TButton::Right, shift);
          break;
        case WM_RBUTTONUP:
          if (OnMouseUp) OnMouseUp(TButton::Right, shift);
          if (fPopup) {
            POINT at;
            GetCursorPos(&at);
            // Without the foreground the menu would stay open when the user clicks elsewhere. The
            // loop below handles the messages of that activation before the menu appears.
            SetForegroundWindow(fHandle);
            MSG pending;
            while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) {
              TranslateMessage(&pending);
              DispatchMessageW(&pending);
            }
            // The choice is not returned here; it arrives at fHandle as WM_COMMAND and goes on to
            // OnCommand.
            TrackPopupMenu(fPopup, TPM_RIGHTBUTTON, at.x, at.y, 0, fHandle, nullptr);
          }
          break;
        case WM_MBUTTONDOWN:
          if (OnMouseDown) OnMouseDown(TButton::Middle, shift);
          break;
        case WM_MBUTTONUP:
          if (OnMouseUp) OnMouseUp(TButton::Middle, shift);
          break;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
          if (OnDblClick) OnDblClick();
          break;
        case WM_MOUSEMOVE:
          if (OnMouseMove) OnMouseMove();
          break;
        case kBalloonHidden:
        case kBalloonTimeout:
          // Otherwise the next NIM_MODIFY, from a new hint or an animation step, would send the
          // balloon again.
          fData.uFlags &= ~NIF_INFO;
          break;
        case kBalloonClicked:
          if (OnBalloonClick) OnBalloonClick();
          break;
        default:
          break;
      }
      return 0;
    }
    default:
      break;
  }
  // The base draws the kit's owner-drawn menu items (dark theme).
  return TWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace hw
