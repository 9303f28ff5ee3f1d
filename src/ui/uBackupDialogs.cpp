/*
 * Picks the box that fits the request's kind. Only a YesNo question answered Yes gives true; the
 * other kinds, None included, give false, so a caller can read false as not confirmed, but not as
 * a sign that a box was shown.
 */
#include "ui/uBackupDialogs.h"

#include "shell/Startup.h"
#include "ui/kit/MessageDlg.h"
#include "ui/uErrorHint.h"

namespace hw {

bool ShowBackupDialog(HWND owner, const TDialogRequest& d) {
  switch (d.kind) {
    case TDialogKind::None:
      return false;
    case TDialogKind::Information:
      ui::ShowMessageDlg(ui::mtInformation, d.text, ui::mbOK, owner);
      return false;
    case TDialogKind::Error:
      ui::ShowMessageDlg(ui::mtError, d.text, ui::mbOK, owner);
      return false;
    case TDialogKind::YesNo:
      return ui::ShowMessageDlg(ui::mtConfirmation, d.text, ui::mbYesNo, owner) == IDYES;
    case TDialogKind::PlainBox:
      MessageBoxW(owner, d.text.c_str(), kMainWindowCaption, MB_OK);
      return false;
    case TDialogKind::ErrorHint:
      ShowErrorHint(owner, d.text, d.link);
      return false;
  }
  return false;
}

}  // namespace hw
