/*
 * Shows a small topmost notice that does not take the focus and closes by itself or by its button.
 * The caller sets TotalErrors and CleanErrors before Create, because the texts are made there, and
 * then calls Run, which shows the window and pumps messages. The timer and the button both post
 * WM_CLOSE, so the closing steps, including the message to the form behind it, are in one place.
 */
#include "ui/uNotice.h"

#include "frontend/SmallWindows.h"
#include "shell/Language.h"
#include "ui/kit/Theme.h"

namespace hw {
namespace {

constexpr UINT_PTR kCloseTimer = 1;

}  // namespace

bool TFrmNotice::Create(HWND closeWith, unsigned closeAfterMs) {
  fCloseWith = closeWith;
  fCloseAfter = closeAfterMs;
  RegisterWindowClass(kNoticeWindowClass);
  if (!CreateWindowFor(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kNoticeWindowClass, L"Hivewarden", WS_POPUP | WS_BORDER, 0,
                       0, kNoticeWidth, kNoticeHeight, nullptr))
    return false;
  // The client area is 318 x 168 at 96 DPI; the thin border comes on top.
  RECT frame{0, 0, Scale(kNoticeWidth), Scale(kNoticeHeight)};
  // The rectangle grows outwards from zero, so its left and top turn negative and the size is
  // taken as a difference. With a one pixel border, 0..318 becomes -1..319, a width of 320.
  AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const TRectI place = NoticePlace({work.left, work.top, work.right, work.bottom}, frame.right - frame.left,
                                   frame.bottom - frame.top);
  SetWindowPos(fHandle, HWND_TOPMOST, place.Left, place.Top, place.Right - place.Left, place.Bottom - place.Top,
               SWP_NOACTIVATE);
  const TNoticeTexts t = NoticeTexts(TotalErrors, CleanErrors);
  fPicture = ui::CreateStatusPicture(fHandle, L"imgstatus");
  ui::SetPictureState(fPicture, 3);
  fTitle = ui::CreateLabel(fHandle, t.Title, L"lbltitle", (t.RightToLeft ? SS_RIGHT : SS_LEFT) | SS_NOPREFIX);
  fFound = ui::CreateRichLabel(fHandle, L"lblfound");
  fFixed = ui::CreateRichLabel(fHandle, L"lblfixed");
  ui::SetRichText(fFound, t.Found, t.RightToLeft);
  ui::SetRichText(fFixed, t.Fixed, t.RightToLeft);
  fClose = ui::CreateButton(fHandle, IDCANCEL, L"\x2715", L"btnclose", ui::TButtonKind::Link);
  // Comes after the controls are created, since the fonts are applied to the children that exist
  // at that moment.
  DpiChanged();
  LayoutControls();
  ui::ApplyTheme(fHandle);
  return true;
}

void TFrmNotice::Run() {
  ShowWindow(fHandle, SW_SHOWNOACTIVATE);
  UpdateWindow(fHandle);
  // The time starts once the notice is on screen, so building it takes nothing from the reading
  // time.
  SetTimer(fHandle, kCloseTimer, fCloseAfter, nullptr);
  ui::RunMessageLoop(EndedFlag());
}

void TFrmNotice::DpiChanged() {
  fFonts.Make(Dpi());
  fFonts.ApplyTo(fHandle);
  // Set after the general font, which would otherwise replace it.
  SendMessageW(fTitle, WM_SETFONT, reinterpret_cast<WPARAM>(fFonts.Title()), TRUE);
}

void TFrmNotice::LayoutControls() {
  // The close button is created last, so once it exists the others do too.
  if (!fClose) return;
  RECT c;
  GetClientRect(fHandle, &c);
  // At 96 DPI the texts start at 14 + 56 + 12 = 82, which leaves 318 - 82 - 14 = 222 pixels for
  // them.
  const int m = Scale(14), pic = Scale(56), left = m + pic + Scale(12);
  MoveWindow(fPicture, m, Scale(40), pic, pic, TRUE);
  MoveWindow(fClose, c.right - Scale(30), Scale(4), Scale(26), Scale(24), TRUE);
  MoveWindow(fTitle, m, Scale(10), c.right - m - Scale(34), Scale(24), TRUE);
  MoveWindow(fFound, left, Scale(48), c.right - left - m, Scale(22), TRUE);
  MoveWindow(fFixed, left, Scale(76), c.right - left - m, Scale(22), TRUE);
}

LRESULT TFrmNotice::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kCloseTimer) {
        // A window timer repeats until it is killed, and would post another close.
        KillTimer(fHandle, kCloseTimer);
        PostMessageW(fHandle, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        PostMessageW(fHandle, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing the notice ends the unattended run that showed it.
      if (fCloseWith && IsWindow(fCloseWith)) PostMessageW(fCloseWith, WM_CLOSE, 0, 0);
      // The modal state ends while the window still exists. The base class does not see this
      // message, so both steps have to happen here.
      EndModal(IDOK);
      DestroyWindow(fHandle);
      return 0;
    default:
      break;
  }
  return ui::TModalWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace hw
