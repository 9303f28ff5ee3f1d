/*
 * Drives one run of a full registry backup or restore, from the window's opening to its closing.
 * FormShow resets the state and arms a one-shot timer; the tick checks the registry editor lock
 * and either asks about it or starts the worker. The worker then reports through window messages,
 * which OnNotice turns into status, progress and the final close.
 */
#include "backup/FrmBrPresenter.h"

#include "backup/BackThread.h"
#include "backup/FullBackup.h"
#include "registry/RegPaths.h"
#include "shell/Language.h"

namespace hw {

void TFrm_brPresenter::FormShow(WindowHandle window, std::wstring_view programFolder) {
  fWindow = window;
  // A fresh state drops the dialog, help link and closed flag of an earlier run.
  fState = TFrmBrState{};
  path = FullBackupFolder(path, programFolder);
  fState.caption = Translate(kTxtFrmBrCaption);
  fState.cancelCaption = Translate(kTxtFrmBrCancel);
  fState.title = Translate(Bak ? kTxtRegBackup : kTxtRegRestore);
  fState.restoreAnimation = !Bak;
  fState.animating = true;
  fState.progress = 0;
  Act = false;
  fState.timerRunning = true;
}

void TFrm_brPresenter::OnTimer() {
  // Cleared before the lock check, so no second tick can start work while the unlock question is
  // open.
  fState.timerRunning = false;
  if (IsRegEditDisabled()) {
    fState.dialog = Dialog(TDialogKind::YesNo, Translate(kTxtRegeditorLocked));
    return;
  }
  StartWork();
}

void TFrm_brPresenter::OnUnlockAnswer(bool yes) {
  fState.dialog = {};
  if (!yes) {
    fState.closed = true;
    return;
  }
  if (!RemoveRegEditLock()) {
    fState.dialog = Dialog(TDialogKind::Error, Translate(kTxtFailToUnlock));
    fState.openUrl = kRegEditLockHelp;
    fState.closed = true;
    return;
  }
  StartWork();
}

void TFrm_brPresenter::StartWork() {
  fState.progress = 0;
  fState.busyCursor = true;
  ForgetBackThread();
  if (!StartBackThread(path, FileName, Bak, fWindow)) {
    // An earlier job still runs (its window was cancelled): nothing starts,
    // and the window says so rather than waiting for an end that is not its own.
    fState.busyCursor = false;
    fState.dialog = Dialog(TDialogKind::Error, L"A backup or restore is still running. Please try again when it has ended.");
    fState.closed = true;
  }
}

void TFrm_brPresenter::OnNotice(std::uint32_t message, std::uintptr_t wParam) {
  if (message == kMsgBackupEnd && wParam == 0) {
    // Copied before ForgetBackThread below, because the result decides whether an error box is
    // shown; a cancelled job closes without one.
    const TBackThreadState s = BackThreadState();
    fState.busyCursor = false;
    // An archive error is shown on the window thread, then the window closes.
    if (s.finished && !s.result.ok && !s.result.cancelled && !s.result.error.empty())
      fState.dialog = Dialog(TDialogKind::PlainBox, s.result.error);
    ForgetBackThread();
    fState.closed = true;
  } else if (message == kMsgBackupStatus && wParam == kBackupStatusRefresh) {
    const TBackThreadState s = BackThreadState();
    fState.status = s.StatusLine();
    fState.progress = s.progress;
  }
}

void TFrm_brPresenter::OnCancel() {
  // The window closes at once without waiting for the worker, which may still be running when the
  // next window calls StartWork.
  TerminateBackThread();
  fState.busyCursor = false;
  fState.closed = true;
}

}  // namespace hw
