/*
 * Decides what the backup choice window shows and does next, by filling a state with an action, a
 * dialog and the visible, busy and closed flags. A click either asks for its action at once or
 * first puts a yes/no question, noted in fPending, and OnDialogAnswer then takes up the path
 * again. A restore point's outcome comes back through OnRestorePointResult.
 */
#include "backup/FrmBackupPresenter.h"

#include "backup/FrmBrPresenter.h"
#include "backup/FullBackup.h"
#include "backup/SysRestore.h"
#include "registry/RegPaths.h"
#include "shell/Language.h"

namespace hw {

void TFrmBackupPresenter::FormShow() {
  fState = TFrmBackupState{};
  fState.btnsys = Translate(kTxtFrmBackupSys);
  fState.btnreg = Translate(kTxtFrmBackupReg);
}

void TFrmBackupPresenter::OnFullBackupClicked() {
  // The previous action and dialog are cleared first, so that the window does not carry them out a
  // second time.
  fState.action = TBackupChoiceAction::None;
  fState.dialog = {};
  if (IsRegEditDisabled()) {
    fState.dialog = Dialog(TDialogKind::YesNo, Translate(kTxtRegeditorLocked));
    fPending = TPending::UnlockEditor;
    return;
  }
  fState.visible = false;
  fState.backupName = NewFullBackupBaseName();
  fState.action = TBackupChoiceAction::OpenFullBackup;
}

void TFrmBackupPresenter::OnFullBackupClosed() {
  fState.action = TBackupChoiceAction::None;
  fState.closed = true;
}

void TFrmBackupPresenter::OnRestorePointClicked() {
  fState.action = TBackupChoiceAction::None;
  fState.dialog = {};
  // Hidden from the start: the paths that end with a message show the window again, while the
  // question below leaves it hidden until answered.
  fState.visible = false;
  if (!IsSysRestoreSupported()) {
    fState.dialog = Dialog(TDialogKind::Information, Translate(kTxtNotSupportOS));
    fState.visible = true;
    return;
  }
  // Tries once more when the client library was not loaded earlier, and remembers the outcome for
  // later clicks.
  if (!SrClientLoaded()) SetSrClientLoaded(LoadSrClient());
  if (!SrClientLoaded()) {
    fState.dialog = Dialog(TDialogKind::Information, Translate(kTxtRestorePointFail));
    fState.visible = true;
    return;
  }
  std::wstring status;
  if (!IsSysRestoreEnabled(status)) {
    fState.dialog = Dialog(TDialogKind::YesNo, Translate(kTxtEnableRestore));
    fPending = TPending::EnableRestore;
    return;
  }
  StartPoint();
}

// Only asks for the work and shows the busy state; the hourglass stays until OnRestorePointResult
// clears it.
void TFrmBackupPresenter::StartPoint() {
  fState.hourglass = true;
  fState.busyText = Translate(kTxtSysCreating);
  fState.action = TBackupChoiceAction::StartRestorePoint;
}

void TFrmBackupPresenter::OnDialogAnswer(bool yes) {
  fState.action = TBackupChoiceAction::None;
  fState.dialog = {};
  // Taken and cleared before acting, because the click handler called below may set a new pending
  // question.
  const TPending pending = fPending;
  fPending = TPending::None;
  if (pending == TPending::UnlockEditor) {
    if (!yes) return;   // this window stays open
    if (!RemoveRegEditLock()) {
      fState.dialog = Dialog(TDialogKind::Error, Translate(kTxtFailToUnlock));
      return;
    }
    // Goes through the whole click again, so an editor that is still locked brings the question
    // back instead of opening the backup.
    OnFullBackupClicked();
  } else if (pending == TPending::EnableRestore) {
    if (!yes) {
      fState.visible = true;
      return;
    }
    StartPoint();
  }
}

void TFrmBackupPresenter::OnRestorePointResult(std::int32_t code) {
  fState.action = TBackupChoiceAction::None;
  fState.hourglass = false;
  // Zero means success and closes the window after the message. Any other code shows it again with
  // the status text, so that the user can retry.
  if (code != 0) {
    fState.dialog = Dialog(TDialogKind::ErrorHint,
                     Translate(kTxtRestorePointFail) + Translate(kTxtErrorMsg) + L" " + SrStatusText(code),
                     Translate(kTxtClickFix));
    fState.visible = true;
    return;
  }
  fState.dialog = Dialog(TDialogKind::Information, Translate(kTxtRestorePointDone));
  fState.closed = true;
}

}  // namespace hw
