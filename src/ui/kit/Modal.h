#pragma once
// Modal windows: the dimming mask over the owner, the modal loop that
// keeps the owner disabled until the window ends, and the program's
// message loop (Tab, Enter and Esc through the dialog manager, F1 as the
// help command). Window thread only.
#include <windows.h>

#include "ui/kit/Window.h"

namespace hw::ui {

// The command F1 sends to the active window of the program.
inline constexpr UINT kHelpCommand = 0xE146;

// A half-transparent sheet over a window while a modal window is open.
class TDimMask {
 public:
  ~TDimMask() { Hide(); }
  void Show(HWND owner);
  void Hide();
  HWND Handle() const { return fMask; }

 private:
  HWND fMask = nullptr;
};

// A window shown modally: WM_CLOSE and Esc end it with IDCANCEL unless the
// subclass says otherwise.
class TModalWindow : public TWindow {
 public:
  // Shows the window over `owner` (disabled and dimmed meanwhile) and
  // answers the result given to EndModal. When `owner` is disabled by a
  // modal window of its own, the window goes over that one instead.
  int ShowModal(HWND owner);
  void EndModal(int result);
  bool Ended() const { return fEnded; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual int CancelResult() const { return IDCANCEL; }
  const bool* EndedFlag() const { return &fEnded; }
  // The window is on screen: give the focus to its first control.
  virtual void Shown() {}

 private:
  bool fEnded = false;
  int fResult = 0;
};

// A modal window closed by its one default button (IDOK): Enter, Esc and
// the frame's close all end it with IDOK.
class TOkDialog : public TModalWindow {
 protected:
  int CancelResult() const override { return IDOK; }
  void Shown() override {
    if (fOkButton) SetFocus(fOkButton);
  }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  HWND fOkButton = nullptr;
};

// Runs the program's messages until WM_QUIT (or, with `until`, until it is true).
int RunMessageLoop(const bool* until = nullptr);

// Centres a top-level window on another (or on the work area).
void CentreOn(HWND window, HWND over);

}  // namespace hw::ui
