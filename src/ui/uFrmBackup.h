#pragma once
// TFrmBackup: the backup choice window (caption "Backup") with its two
// large buttons, "Create system restore point" and "Create full registry
// backup". Its rules live in TFrmBackupPresenter; this class shows the
// presenter's questions and carries out its actions (the full backup
// window, the restore-point worker behind the busy hint). Window thread only.
#include <windows.h>

#include "backup/FrmBackupPresenter.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Modal.h"

namespace hw {

inline constexpr wchar_t kFrmBackupWindowClass[] = L"TFrmBackup";

class TFrmBackup : public ui::TModalWindow {
 public:
  enum : int { kBtnSys = 101, kBtnReg };
  // Set AppPath (the configured backup folder) here before Run.
  TFrmBackupPresenter& Presenter() { return fPresenter; }
  void Run(HWND owner);
  // For the tests: creates and shows the window without its modal loop.
  bool Open(HWND owner);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void LayoutControls() override;
  void DpiChanged() override;
  void Shown() override;

 private:
  bool Create(HWND owner);
  void Render();
  void Follow();

  TFrmBackupPresenter fPresenter;
  ui::TFonts fFonts;
  HWND fOwner = nullptr;
  bool fVisible = true;   // as the presenter last asked
  HWND fBtnSys = nullptr, fBtnReg = nullptr;
};

}  // namespace hw
