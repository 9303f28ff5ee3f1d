/*
 * Shows a two-button choice window whose decisions are all made by a presenter. A click is passed
 * to the presenter and then to Follow, which renders the state, carries out the one thing asked
 * for (a question, the full backup window or the restore-point worker), reports the outcome and
 * looks again until nothing is pending. The window itself remembers just its owner, its fonts and
 * the last visibility it carried out.
 */
#include "ui/uFrmBackup.h"

#include "shell/Language.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Theme.h"
#include "ui/uBackupDialogs.h"
#include "ui/uBusyHint.h"
#include "ui/uFrmBr.h"

namespace hw {
namespace {

constexpr TText kTxtFrmBackupCaption{L"Translation", L"FrmBackup.Caption", L"Backup"};
constexpr int kDesignW = 380, kDesignH = 200;

}  // namespace

bool TFrmBackup::Create(HWND owner) {
  fOwner = owner;
  RegisterWindowClass(kFrmBackupWindowClass);
  if (!CreateWindowFor(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kFrmBackupWindowClass, Translate(kTxtFrmBackupCaption),
                       WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, kDesignW, kDesignH, owner))
    return false;
  SetClientSize(kDesignW, kDesignH);
  // Comes before the buttons because their captions are read from the presenter's state.
  fPresenter.FormShow();
  fBtnSys = ui::CreateButton(fHandle, kBtnSys, fPresenter.State().btnsys, L"btnsys", ui::TButtonKind::Accent);
  fBtnReg = ui::CreateButton(fHandle, kBtnReg, fPresenter.State().btnreg, L"btnreg", ui::TButtonKind::Accent);
  // DpiChanged tests only the first button before sending fonts to both, so both must exist by
  // now.
  DpiChanged();
  LayoutControls();
  ui::ApplyTheme(fHandle);
  return true;
}

void TFrmBackup::Run(HWND owner) {
  if (Create(owner)) ShowModal(owner);
}

bool TFrmBackup::Open(HWND owner) {
  if (!Create(owner)) return false;
  ui::CentreOn(fHandle, owner);
  ShowWindow(fHandle, SW_SHOW);
  return true;
}

void TFrmBackup::Shown() { SetFocus(fBtnSys); }

void TFrmBackup::Render() {
  const TFrmBackupState& s = fPresenter.State();
  // Only a change of the presenter's wish is carried out: the first show
  // is the modal loop's (after the owner's mask), not a render's.
  if (s.visible != fVisible) {
    fVisible = s.visible;
    if (!fVisible) ShowWindow(fHandle, SW_HIDE);
    else if (!s.closed) ShowWindow(fHandle, SW_SHOW);
  }
  SetCursor(LoadCursorW(nullptr, s.hourglass ? IDC_WAIT : IDC_ARROW));
}

void TFrmBackup::Follow() {
  // One request is handled per pass, and its result may raise the next one. The bound of 16 ends
  // the loop even if a request is never cleared.
  for (int step = 0; step < 16; ++step) {
    Render();
    const TFrmBackupState& s = fPresenter.State();
    // A hidden window cannot sensibly own a dialog, so the caller's window takes over while this
    // one is not visible.
    HWND owner = IsWindowVisible(fHandle) ? fHandle : fOwner;
    if (s.dialog.kind != TDialogKind::None) {
      const bool yes = ShowBackupDialog(owner, s.dialog);
      fPresenter.OnDialogAnswer(yes);   // a message is only acknowledged
      continue;
    }
    if (s.action == TBackupChoiceAction::OpenFullBackup) {
      TFrm_br br;
      br.Presenter().path = fPresenter.AppPath;
      br.Presenter().FileName = s.backupName;
      br.Presenter().Bak = true;
      br.Run(fOwner);
      fPresenter.OnFullBackupClosed();
      continue;
    }
    if (s.action == TBackupChoiceAction::StartRestorePoint) {
      const std::int32_t code = RunRestorePointWorker(owner, wtCreate, 0, s.busyText);
      fPresenter.OnRestorePointResult(code);
      continue;
    }
    // Ended keeps a window that has already finished from being ended twice.
    if (s.closed && !Ended()) EndModal(IDOK);
    return;
  }
}

LRESULT TFrmBackup::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kBtnSys) {
    fPresenter.OnRestorePointClicked();
    Follow();
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kBtnReg) {
    fPresenter.OnFullBackupClicked();
    Follow();
    return 0;
  }
  // Windows asks for the cursor again on mouse moves; without this answer the class cursor would
  // replace the hourglass.
  if (message == WM_SETCURSOR && fPresenter.State().hourglass && LOWORD(lParam) == HTCLIENT) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return TRUE;
  }
  return ui::TModalWindow::HandleMessage(message, wParam, lParam);
}

void TFrmBackup::DpiChanged() {
  fFonts.Make(Dpi());
  fFonts.ApplyTo(fHandle);
  if (fBtnSys) {
    SendMessageW(fBtnSys, WM_SETFONT, reinterpret_cast<WPARAM>(fFonts.Title()), FALSE);
    SendMessageW(fBtnReg, WM_SETFONT, reinterpret_cast<WPARAM>(fFonts.Title()), FALSE);
  }
}

void TFrmBackup::LayoutControls() {
  if (!fBtnReg) return;
  RECT c;
  GetClientRect(fHandle, &c);
  const int m = Scale(20), gap = Scale(16);
  // In a client area of 380 by 200 with margin 20 and gap 16, each button is (200 - 40 - 16) / 2 =
  // 72 high, at y 20 and y 108.
  const int h = (c.bottom - 2 * m - gap) / 2;
  MoveWindow(fBtnSys, m, m, c.right - 2 * m, h, TRUE);
  MoveWindow(fBtnReg, m, m + h + gap, c.right - 2 * m, h, TRUE);
}

}  // namespace hw
