#pragma once
// TFrmNotice: the borderless, always-on-top result notice in the bottom
// right corner of the work area after an unattended clean. It closes itself
// after ten seconds; closing it also closes the form that opened it.
// Window thread only.
#include <windows.h>

#include <cstdint>

#include "ui/kit/Controls.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Modal.h"

namespace hw {

inline constexpr wchar_t kNoticeWindowClass[] = L"TFrmNotice";

class TFrmNotice : public ui::TModalWindow {
 public:
  std::int64_t TotalErrors = 0;   // problems found
  std::int32_t CleanErrors = 0;   // problems removed

  // `closeWith`: the form closed together with the notice (may be null).
  bool Create(HWND closeWith, unsigned closeAfterMs = 10000);
  // Shows the notice (not activated) and runs until it closes.
  void Run();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void LayoutControls() override;
  void DpiChanged() override;

 private:
  HWND fCloseWith = nullptr;
  unsigned fCloseAfter = 10000;
  ui::TFonts fFonts;
  HWND fTitle = nullptr, fFound = nullptr, fFixed = nullptr, fClose = nullptr, fPicture = nullptr;
};

}  // namespace hw
