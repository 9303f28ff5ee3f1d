#pragma once
// TFrm_br: the full backup window (a backup into the backup folder, or a
// restore of one ".rbk" file) with its animation, status line, progress
// bar and Cancel. Its rules live in TFrm_brPresenter; this class creates
// the controls, hands the worker's messages (2024, 3024) and the timer to
// the presenter and renders its state. Window thread only.
#include <windows.h>

#include "backup/FrmBrPresenter.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Modal.h"

namespace hw {

inline constexpr wchar_t kFrmBrWindowClass[] = L"TFrm_br";

class TFrm_br : public ui::TModalWindow {
 public:
  // Set path, FileName and Bak here before Run.
  TFrm_brPresenter& Presenter() { return fPresenter; }
  // Creates the window (once), shows it modally over `owner` and runs the
  // job; returns when the window closed.
  void Run(HWND owner);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void LayoutControls() override;
  void DpiChanged() override;
  void Shown() override;

 private:
  bool Create(HWND owner);
  // Shows the state; with `dialogs`, also a message the presenter asks for.
  void Render(bool dialogs);

  TFrm_brPresenter fPresenter;
  ui::TFonts fFonts;
  HWND fOwner = nullptr;
  bool fBusyShown = false;
  HWND fAnimation = nullptr, fStatus = nullptr, fProgress = nullptr, fCancel = nullptr;
};

}  // namespace hw
