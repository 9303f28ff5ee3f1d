#pragma once
// The rules of the backup choice window (caption "Backup"): "Create full
// registry backup" (the editor lock check, then the full backup window
// with a new name) and "Create system restore point" (support, client,
// the enable question, the worker, the result). The window renders
// State(), shows State().dialog, answers questions with OnDialogAnswer and
// carries out State().action, reporting the worker's code back.
// Thread use: the window thread only.
#include <cstdint>
#include <string>

#include "backup/BackupDialogs.h"
#include "shell/LangText.h"

namespace hw {

inline constexpr TText kTxtFrmBackupSys{L"Translation", L"FrmBackup.btnsys.caption", L"Create system restore point"};
inline constexpr TText kTxtFrmBackupReg{L"Translation", L"FrmBackup.btnreg.caption", L"Create full registry backup"};
inline constexpr TText kTxtNotSupportOS{L"Message", L"NotSupportOS", L"The feature is not supported on this operating system."};
inline constexpr TText kTxtRestorePointFail{L"Message", L"RestorePointFail", L"Failure to create restore point."};
inline constexpr TText kTxtEnableRestore{L"Message", L"EnableRestore",
                                         L"System Restore is disabled. Do you want to enable system restore?"};
inline constexpr TText kTxtSysCreating{L"Message", L"SysCreating", L"Creating a system restore point..."};
inline constexpr TText kTxtErrorMsg{L"Message", L"ErrorMsg", L"Error Message:"};
inline constexpr TText kTxtClickFix{L"Message", L"clickfix", L"Click here to fix it."};
inline constexpr TText kTxtRestorePointDone{L"Message", L"RestorePointDone", L"The restore point is created."};

enum class TBackupChoiceAction {
  None,
  OpenFullBackup,      // open the full backup window: path `AppPath`, FileName `backupName`, Bak true
  StartRestorePoint,   // show the busy hint `busyText` and run the worker for a new point
};

struct TFrmBackupState {
  std::wstring btnsys, btnreg;
  bool visible = true, closed = false, hourglass = false;
  TDialogRequest dialog;
  TBackupChoiceAction action = TBackupChoiceAction::None;
  std::wstring backupName, busyText;
};

class TFrmBackupPresenter {
 public:
  std::wstring AppPath;   // the backup folder, set by the opener

  void FormShow();
  void OnFullBackupClicked();
  void OnFullBackupClosed();
  void OnRestorePointClicked();
  void OnDialogAnswer(bool yes);
  // The restore-point worker's code (0 success, else -1).
  void OnRestorePointResult(std::int32_t code);
  const TFrmBackupState& State() const { return fState; }

 private:
  enum class TPending { None, UnlockEditor, EnableRestore };
  void StartPoint();
  void PointFailed(const TText& text);
  TPending fPending = TPending::None;
  TFrmBackupState fState;
};

}  // namespace hw
