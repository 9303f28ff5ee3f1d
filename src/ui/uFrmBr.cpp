/*
 * Runs one backup or restore job behind a modal progress window. Run prepares the presenter, draws
 * its first state and arms a short timer; the timer, the worker's messages and Cancel are each
 * handed to the presenter and followed by Render, which copies the state to the controls. Render
 * is also where dialogs appear and where the modal loop is ended once the state says closed.
 */
#include "ui/uFrmBr.h"

#include <commctrl.h>

#include "backup/BackThread.h"
#include "shell/Processes.h"
#include "ui/ProgramInfo.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Theme.h"
#include "ui/uBackupDialogs.h"

namespace hw {
namespace {

constexpr UINT_PTR kStartTimer = 1;
constexpr int kDesignW = 440, kDesignH = 150;

}  // namespace

bool TFrm_br::Create(HWND owner) {
  RegisterWindowClass(kFrmBrWindowClass);
  if (!CreateWindowFor(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kFrmBrWindowClass, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                       0, 0, kDesignW, kDesignH, owner))
    return false;
  SetClientSize(kDesignW, kDesignH);
  fAnimation = ui::CreateSpinner(fHandle, L"imgani");
  fStatus = ui::CreateLabel(fHandle, L"", L"lblstatus", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS);
  fProgress = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, fHandle, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(fProgress, L"pbprogress");
  SendMessageW(fProgress, PBM_SETRANGE32, 0, 100);
  fCancel = ui::CreateButton(fHandle, IDCANCEL, L"Cancel", L"btnCancel");
  DpiChanged();
  LayoutControls();
  return true;
}

void TFrm_br::Run(HWND owner) {
  fOwner = owner;
  if (!fHandle && !Create(owner)) return;
  fPresenter.FormShow(reinterpret_cast<WindowHandle>(fHandle), ui::ProgramEnvironment().ProgramFolder);
  // Draws without dialogs, so nothing can pop up or end the modal loop before ShowModal has
  // started it.
  Render(false);
  ui::ApplyTheme(fHandle);
  // The tick is delivered by the modal loop, so the presenter's OnTimer runs with the window
  // already up.
  if (fPresenter.State().timerRunning) SetTimer(fHandle, kStartTimer, 200, nullptr);
  ShowModal(owner);
  // A loop ended otherwise (the program quits) leaves no job behind either.
  if (!fPresenter.State().closed) fPresenter.OnCancel();
  KillTimer(fHandle, kStartTimer);
  ui::SetSpinnerRunning(fAnimation, false);
}

void TFrm_br::Shown() { SetFocus(fCancel); }

void TFrm_br::Render(bool dialogs) {
  const TFrmBrState& s = fPresenter.State();
  SetWindowTextW(fHandle, s.title.c_str());
  SetWindowTextW(fCancel, s.cancelCaption.c_str());
  SetWindowTextW(fStatus, s.status.c_str());
  SendMessageW(fProgress, PBM_SETPOS, static_cast<WPARAM>(s.progress), 0);
  ui::SetSpinnerRunning(fAnimation, s.animating && !s.closed);
  // The cursor shows that the worker runs (WM_SETCURSOR keeps it so).
  if (s.busyCursor != fBusyShown) {
    fBusyShown = s.busyCursor;
    SetCursor(LoadCursorW(nullptr, fBusyShown ? IDC_APPSTARTING : IDC_ARROW));
  }
  if (!dialogs) return;
  if (s.dialog.kind != TDialogKind::None) {
    // Copied because messages keep arriving while the dialog is open, and a worker notice handled
    // then may change the state.
    const TDialogRequest d = s.dialog;
    const std::wstring url = s.openUrl;
    const bool yes = ShowBackupDialog(fHandle, d);
    if (!url.empty()) ShellOpen(reinterpret_cast<std::uintptr_t>(fHandle), url);
    if (d.kind == TDialogKind::YesNo) {
      fPresenter.OnUnlockAnswer(yes);
      // The answer may lead to another message or to closing, so the new state is rendered from
      // the start and this pass stops here.
      Render(true);
      return;
    }
  }
  if (fPresenter.State().closed && !Ended()) EndModal(IDOK);
}

LRESULT TFrm_br::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kMsgBackupEnd:
    case kMsgBackupStatus:
      fPresenter.OnNotice(message, wParam);
      // Progress notices only refresh the controls; of the two worker messages, just the end
      // notice may open a dialog or close the window.
      Render(message == kMsgBackupEnd);
      return 0;
    case WM_TIMER:
      if (wParam == kStartTimer) {
        // SetTimer repeats, so the timer is stopped first to make this a single start.
        KillTimer(fHandle, kStartTimer);
        fPresenter.OnTimer();
        Render(true);
      }
      return 0;
    case WM_SETCURSOR:
      if (fPresenter.State().busyCursor && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      // The close box acts as Cancel: the window goes away only when the presenter's state becomes
      // closed.
      fPresenter.OnCancel();
      Render(true);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        fPresenter.OnCancel();
        Render(true);
        return 0;
      }
      break;
    default:
      break;
  }
  return ui::TModalWindow::HandleMessage(message, wParam, lParam);
}

void TFrm_br::DpiChanged() {
  fFonts.Make(Dpi());
  fFonts.ApplyTo(fHandle);
}

void TFrm_br::LayoutControls() {
  if (!fCancel) return;
  RECT c;
  GetClientRect(fHandle, &c);
  // With unscaled values the text column starts at 16 + 48 + 14 = 78, which leaves 440 - 78 - 16 =
  // 346 for the status and the bar.
  const int m = Scale(16), pic = Scale(48), left = m + pic + Scale(14);
  MoveWindow(fAnimation, m, m, pic, pic, TRUE);
  MoveWindow(fStatus, left, m, c.right - left - m, Scale(22), TRUE);
  MoveWindow(fProgress, left, m + Scale(28), c.right - left - m, Scale(18), TRUE);
  MoveWindow(fCancel, c.right - m - Scale(96), c.bottom - m - Scale(30), Scale(96), Scale(30), TRUE);
}

}  // namespace hw
