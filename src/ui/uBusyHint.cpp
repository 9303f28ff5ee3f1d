#include "ui/uBusyHint.h"

#include "ui/kit/Controls.h"
#include "ui/kit/Theme.h"

namespace hw {

bool TFrmBusyHint::Create(HWND owner, const std::wstring& text) {
  RegisterWindowClass(kBusyHintWindowClass);
  if (!CreateWindowFor(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kBusyHintWindowClass, L"Hivewarden",
                       WS_POPUP | WS_BORDER, 0, 0, 360, 90, owner))
    return false;
  SetClientSize(360, 90);
  fSpinner = ui::CreateSpinner(fHandle, L"imgbusy");
  fText = ui::CreateLabel(fHandle, text, L"lblhint", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE);
  DpiChanged();
  LayoutControls();
  ui::SetSpinnerRunning(fSpinner, true);
  ui::ApplyTheme(fHandle);
  return true;
}

std::int32_t TFrmBusyHint::ShowUntilClosed(HWND owner) {
  fCode = -1;
  ShowModal(owner);
  ui::SetSpinnerRunning(fSpinner, false);
  return fCode;
}

LRESULT TFrmBusyHint::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    // Only the worker's own close ends the hint; the user cannot.
    if (static_cast<std::intptr_t>(lParam) == kBusyHintCloseCode) {
      fCode = static_cast<std::int32_t>(static_cast<std::intptr_t>(wParam));
      EndModal(IDOK);
    }
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) return 0;
  return ui::TModalWindow::HandleMessage(message, wParam, lParam);
}

void TFrmBusyHint::DpiChanged() {
  fFonts.Make(Dpi());
  fFonts.ApplyTo(fHandle);
}

void TFrmBusyHint::LayoutControls() {
  if (!fText) return;
  RECT c;
  GetClientRect(fHandle, &c);
  const int m = Scale(16), pic = Scale(40);
  MoveWindow(fSpinner, m, (c.bottom - pic) / 2, pic, pic, TRUE);
  MoveWindow(fText, m + pic + Scale(12), m, c.right - m - pic - Scale(12) - m, c.bottom - 2 * m, TRUE);
}

std::int32_t RunRestorePointWorker(HWND owner, TWorkType work, std::int64_t sequence, const std::wstring& text) {
  TFrmBusyHint hint;
  if (!hint.Create(owner, text)) return -1;
  TSystemRestoreWorker(work, sequence, reinterpret_cast<WindowHandle>(hint.Handle()), std::wstring(kRestorePointName))
      .Start();
  return hint.ShowUntilClosed(owner);
}

}  // namespace hw
