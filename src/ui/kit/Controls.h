#pragma once
// The kit's controls. Buttons are standard push buttons drawn by the kit
// (so keyboard, screen readers and BM_CLICK behave as everywhere); the
// others are small window classes of their own that keep their state and
// report to their parent through WM_COMMAND like standard controls.
// Window thread only.
#include <windows.h>

#include <string>

#include "frontend/SmallWindows.h"
#include "ui/kit/Window.h"

namespace hw::ui {

// A named control: the name finds its text in the language file
// (window + "." + name + ".caption") and finds it again in tests. Names
// are process-wide atoms: ControlName answers the spelling first used
// anywhere, so names are compared ignoring case.
void SetControlName(HWND control, const wchar_t* name);
std::wstring ControlName(HWND control);
HWND FindControl(HWND parent, const wchar_t* name);

enum class TButtonKind { Normal, Accent, Page, Link };
// A push button drawn with normal, hover, pressed and disabled looks; a
// page button also shows whether its page is the current one.
HWND CreateButton(HWND parent, int id, const std::wstring& text, const wchar_t* name,
                  TButtonKind kind = TButtonKind::Normal);
void SetButtonSelected(HWND button, bool selected);
bool IsButtonSelected(HWND button);
// A button made by CreateButton.
bool IsKitButton(HWND control);
// A red dot in the button's top right corner: something new waits behind it.
void SetButtonMarked(HWND button, bool marked);
bool IsButtonMarked(HWND button);
// Draws a kit button for WM_DRAWITEM; false for other items.
bool DrawKitItem(const DRAWITEMSTRUCT& item);

// A panel that paints the theme's background (or the top bar's) and hands
// its children's commands and notices to its parent.
class TPanel : public TWindow {
 public:
  bool Create(HWND parent, const wchar_t* name, bool bar = false);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool fBar = false;
};

// A label of runs in bold or colour; its window text is the plain text.
HWND CreateRichLabel(HWND parent, const wchar_t* name);
void SetRichText(HWND label, const TRichText& runs, bool rightToLeft = false, bool centred = false);

// An on/off switch; a click or Space toggles it and sends BN_CLICKED.
HWND CreateSwitch(HWND parent, int id, const wchar_t* name);
void SetSwitch(HWND control, bool on);
bool GetSwitch(HWND control);

// The status picture (0 idle, 1 working, 2 problems found, 3 all well),
// animated while working.
HWND CreateStatusPicture(HWND parent, const wchar_t* name);
void SetPictureState(HWND picture, int state);
int GetPictureState(HWND picture);

// The spinner: twelve frames, moving while running.
HWND CreateSpinner(HWND parent, const wchar_t* name);
void SetSpinnerRunning(HWND spinner, bool running);
int GetSpinnerFrame(HWND spinner);
void SetSpinnerFrame(HWND spinner, int frame);

// A plain text label (a standard static control).
HWND CreateLabel(HWND parent, const std::wstring& text, const wchar_t* name, DWORD style = SS_LEFT);

}  // namespace hw::ui
