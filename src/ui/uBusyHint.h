#pragma once
// The busy hint: a small modal window with a spinner and one line of text,
// shown while a System Restore worker runs. It closes only on the
// worker's WM_CLOSE whose lParam is the close code 12345 (the frame's
// close and Esc do nothing), and answers that message's wParam.
// Window thread only.
#include <windows.h>

#include <cstdint>
#include <string>

#include "backup/SysRestore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Modal.h"

namespace hw {

inline constexpr wchar_t kBusyHintWindowClass[] = L"TFrmBusyHint";

class TFrmBusyHint : public ui::TModalWindow {
 public:
  bool Create(HWND owner, const std::wstring& text);
  // Modal until the close code arrives; the worker's result code (0 = success).
  std::int32_t ShowUntilClosed(HWND owner);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void LayoutControls() override;
  void DpiChanged() override;

 private:
  ui::TFonts fFonts;
  HWND fSpinner = nullptr, fText = nullptr;
  std::int32_t fCode = -1;
};

// Shows the busy hint over `owner` with `text`, runs a restore-point worker
// that closes it, and answers the worker's code.
std::int32_t RunRestorePointWorker(HWND owner, TWorkType work, std::int64_t sequence, const std::wstring& text);

}  // namespace hw
