/*
 * Holds the caller in a modal loop until a worker reports its result. ShowBusyHint creates the
 * window, passes its handle to the start function and then enters the loop; the worker's closing
 * message stores the result in fCode and ends it.
 */
#include "ui/uBusyHint.h"

#include "backup/SysRestore.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Modal.h"
#include "ui/kit/Theme.h"

namespace hw {
namespace {

class TBusyHint : public ui::TModalWindow {
 public:
  bool Create(HWND owner, const std::wstring& text) {
    RegisterWindowClass(kBusyHintWindowClass);
    if (!CreateWindowFor(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, kBusyHintWindowClass, L"", WS_POPUP | WS_BORDER, 0, 0,
                         340, 72, owner))
      return false;
    SetClientSize(340, 72);
    fSpinner = ui::CreateSpinner(fHandle, L"imgbusy");
    fText = ui::CreateLabel(fHandle, text, L"lblhint", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE);
    fFonts.Make(Dpi());
    fFonts.ApplyTo(fHandle);
    LayoutControls();
    ui::ApplyTheme(fHandle);
    ui::SetSpinnerRunning(fSpinner, true);
    return true;
  }
  int Code() const { return fCode; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      // Only the worker ends the wait.
      if (lParam == kBusyHintCloseCode) {
        // The cast through the signed INT_PTR keeps negative codes: a wParam made from -1 comes
        // out as -1 again.
        fCode = static_cast<int>(static_cast<INT_PTR>(wParam));
        EndModal(IDOK);
      }
      return 0;
    }
    // Esc arrives as IDCANCEL from dialog keyboard handling and is dropped here before the base
    // class can act on it.
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) return 0;
    return ui::TModalWindow::HandleMessage(message, wParam, lParam);
  }
  void DpiChanged() override {
    fFonts.Make(Dpi());
    fFonts.ApplyTo(fHandle);
  }
  void LayoutControls() override {
    if (!fText) return;
    RECT c;
    GetClientRect(fHandle, &c);
    const int m = Scale(16), pic = Scale(40);
    MoveWindow(fSpinner, m, (c.bottom - pic) / 2, pic, pic, TRUE);
    MoveWindow(fText, m + pic + Scale(12), 0, c.right - m - pic - Scale(12) - m, c.bottom, TRUE);
  }

 private:
  ui::TFonts fFonts;
  HWND fSpinner = nullptr, fText = nullptr;
  // Stays -1 until the worker reports, the same value ShowBusyHint returns when the window cannot
  // be created.
  int fCode = -1;
};

}  // namespace

int ShowBusyHint(HWND owner, const std::wstring& text, const std::function<void(HWND)>& start) {
  TBusyHint hint;
  if (!hint.Create(owner, text)) return -1;
  // Must return before the loop can begin, so long work belongs on another thread. A completion
  // message posted early waits in the queue.
  start(hint.Handle());
  hint.ShowModal(owner);
  return hint.Code();
}

}  // namespace hw
