/*
 * Shows the progress of the registry analysis in a modal window, above a grey picture of the
 * screen. Timer ticks, engine notices and the user's cancel go to the presenter; Render then
 * copies its state to the controls and ends the modal loop once that state asks for it. Create
 * must succeed before anything else is called, since it makes the presenter that the other methods
 * use unchecked.
 */
#include "ui/uProcess.h"

#include <commctrl.h>

#include <vector>

#include "defrag/DefragPresenter.h"
#include "shell/Language.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Localize.h"
#include "ui/kit/Theme.h"

namespace hw {
namespace {

constexpr UINT_PTR kTickTimer = 1;     // tmr1
constexpr UINT_PTR kGiveUpTimer = 2;   // tmr2
constexpr int kDesignW = 440, kDesignH = 150;

}  // namespace

bool TFrmProcess::Create(HWND owner) {
  RegisterWindowClass(kProcessWindowClass);
  // Topmost: it stands above the grey snapshot, which is topmost too.
  if (!CreateWindowFor(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_TOPMOST, kProcessWindowClass,
                       Translate({L"Translation", L"FrmProcess.Caption", L"Defragment"}),
                       WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, kDesignW, kDesignH, owner))
    return false;
  SetClientSize(kDesignW, kDesignH);
  fAnimation = ui::CreateSpinner(fHandle, L"imgani");
  fWait = ui::CreateLabel(fHandle, L"Please Wait...", L"lblwait", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS);
  fInfo = ui::CreateLabel(fHandle, L"During the term, your PC may lose responding a few seconds.", L"lblinfo",
                          SS_LEFT | SS_NOPREFIX);
  fBar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, fHandle, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(fBar, L"pb1");
  // The presenter takes the window handle, so it can only be made once the window exists.
  fPresenter = std::make_unique<TProcessPresenter>(reinterpret_cast<WindowHandle>(fHandle));
  DpiChanged();
  LayoutControls();
  ui::ApplyTheme(fHandle);
  // Where the bar is drawn without a visual style, it takes the theme's colours.
  SendMessageW(fBar, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(ui::CurrentTheme().Button));
  SendMessageW(fBar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(ui::CurrentTheme().Accent));
  SetTimer(fHandle, kTickTimer, kProcessTickMs, nullptr);
  return true;
}

void TFrmProcess::DpiChanged() {
  fFonts.Make(Dpi());
  fFonts.ApplyTo(fHandle);
  // The larger font is set after ApplyTo, which would otherwise replace it with the ordinary one.
  SendMessageW(fWait, WM_SETFONT, reinterpret_cast<WPARAM>(fFonts.Title()), TRUE);
}

void TFrmProcess::LayoutControls() {
  // The bar is the last control made, so once it exists the others do too.
  if (!fBar) return;
  RECT c;
  GetClientRect(fHandle, &c);
  // At 96 DPI with a client area of 440 by 150, left is 16 + 48 + 14 = 78, and the bar lies at y =
  // 150 - 16 - 18 = 116 with a width of 408.
  const int m = Scale(16), pic = Scale(48), left = m + pic + Scale(14);
  MoveWindow(fAnimation, m, m, pic, pic, TRUE);
  MoveWindow(fWait, left, m, c.right - left - m, Scale(26), TRUE);
  MoveWindow(fInfo, left, m + Scale(30), c.right - left - m, Scale(36), TRUE);
  MoveWindow(fBar, m, c.bottom - m - Scale(18), c.right - 2 * m, Scale(18), TRUE);
}

void TFrmProcess::Shown() {
  // Translation comes first: the Render below must have the last word on the wait text, which
  // belongs to the presenter's state.
  ui::LocalizeWindow(fHandle, L"FrmProcess", false);
  ui::SetSpinnerRunning(fAnimation, true);
  fPresenter->OnFirstShow();
  SetTimer(fHandle, kGiveUpTimer, kProcessGiveUpMs, nullptr);
  Render();
}

void TFrmProcess::StartDefrag(HWND page) { fPresenter->StartDefrag(reinterpret_cast<WindowHandle>(page)); }

void TFrmProcess::Cancel() {
  // Cancelling does not close the window itself; it closes when Render finds closeRequested set.
  // After the end the presenter is not told again.
  if (!Ended()) fPresenter->OnCancel();
  Render();
}

void TFrmProcess::Render() {
  const TProcessState& s = fPresenter->State();
  SetWindowTextW(fWait, s.waitText.empty() ? L"" : s.waitText.c_str());
  // The range goes before the position because the bar clamps a position to its current range:
  // with the default maximum of 100, a position of 150 out of 200 would stop at 100.
  SendMessageW(fBar, PBM_SETRANGE32, 0, s.progressMax);
  SendMessageW(fBar, PBM_SETPOS, s.progress, 0);
  // Render also runs for messages that arrive after the modal loop ended, so Ended keeps EndModal
  // from being called twice.
  if (s.closeRequested && !Ended()) {
    KillTimer(fHandle, kTickTimer);
    KillTimer(fHandle, kGiveUpTimer);
    ui::SetSpinnerRunning(fAnimation, false);
    EndModal(IDOK);
  }
}

LRESULT TFrmProcess::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case notice::kDefrag:
      fPresenter->OnNotice(wParam, lParam);
      Render();
      return 0;
    case WM_TIMER:
      if (wParam == kTickTimer) fPresenter->OnTick();
      if (wParam == kGiveUpTimer) {
        // A window timer repeats until it is killed, and giving up must happen once.
        KillTimer(fHandle, kGiveUpTimer);
        fPresenter->OnGiveUp();
      }
      Render();
      return 0;
    case WM_CLOSE:
      // The message is not passed on, because default handling would destroy a window that is
      // still needed after it closes.
      Cancel();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {   // Esc
        Cancel();
        return 0;
      }
      break;
    default:
      break;
  }
  return ui::TModalWindow::HandleMessage(message, wParam, lParam);
}

TFrmFullSceen::~TFrmFullSceen() {
  if (fBitmap) DeleteObject(fBitmap);
}

bool TFrmFullSceen::Create() {
  fWidth = GetSystemMetrics(SM_CXSCREEN);
  fHeight = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = fWidth;
  // A negative height makes the rows run from the top of the screen down.
  bi.bmiHeader.biHeight = -fHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  fBitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (fBitmap && bits) {
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, fBitmap);
    BitBlt(mem, 0, 0, fWidth, fHeight, screen, 0, 0, SRCCOPY);
    // GDI may batch its drawing, so the copy must be finished before the pixels are read directly.
    GdiFlush();
    SelectObject(mem, old);
    DeleteDC(mem);
    // Rows of a DIB are padded to a multiple of four bytes: 1366 pixels take 4098 bytes, and the
    // stride is 4100.
    const int stride = (fWidth * 3 + 3) & ~3;
    auto* row = static_cast<BYTE*>(bits);
    for (int y = 0; y < fHeight; ++y, row += stride)
      for (int x = 0; x < fWidth; ++x) {
        BYTE* p = row + 3 * x;   // blue, green, red
        p[0] = p[1] = p[2] = GreyOf(p[2], p[1], p[0]);
      }
  }
  ReleaseDC(nullptr, screen);
  // The window is made after the screen was copied, so it cannot appear in its own picture.
  RegisterWindowClass(kFullScreenWindowClass);
  if (!CreateWindowFor(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kFullScreenWindowClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr))
    return false;
  // Device pixels: the picture covers the screen whatever the DPI.
  SetWindowPos(fHandle, HWND_TOPMOST, 0, 0, fWidth, fHeight, SWP_NOACTIVATE);
  return true;
}

LRESULT TFrmFullSceen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // WM_PAINT covers the whole window, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint run even without a bitmap: they validate the window, and without
      // them WM_PAINT would keep coming.
      HDC dc = BeginPaint(fHandle, &ps);
      if (fBitmap) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, fBitmap);
        BitBlt(dc, 0, 0, fWidth, fHeight, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      EndPaint(fHandle, &ps);
      return 0;
    }
    // A click on the picture must not take the activation from the window in front of it.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    default: break;
  }
  return ui::TWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace hw
