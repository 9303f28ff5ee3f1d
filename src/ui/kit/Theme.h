#pragma once
// The light and dark colour sets and the one path that applies them: every
// window asks CurrentTheme() when it paints, standard controls get their
// colours through ThemeControlColor, and ApplyTheme repaints a window with
// all its children, its title bar and its menus. Window thread only.
#include <windows.h>

namespace hw::ui {

struct TTheme {
  bool Dark = false;
  COLORREF Back;          // window and centre panel
  COLORREF Bar;           // top bar
  COLORREF Text;
  COLORREF SubText;       // secondary lines
  COLORREF Accent;        // the green of buttons and bold counts
  COLORREF AccentText;    // text on the accent colour
  COLORREF Button, ButtonHot, ButtonPressed, ButtonText, ButtonDisabledText;
  COLORREF Border;
  COLORREF Link;
  COLORREF Mask;          // behind modal windows, drawn at alpha 128
  COLORREF MenuBack, MenuHot;
};

const TTheme& CurrentTheme();
void SetDarkTheme(bool dark);

// A solid brush of a colour, kept for the run.
HBRUSH ThemeBrush(COLORREF color);
// The answer to WM_CTLCOLOR*: theme text and background for a standard control.
LRESULT ThemeControlColor(HDC dc, HWND control, UINT message);
// The theme on a top-level window: title bar (where Windows can darken it),
// the visual style of tree and list views, and a repaint of everything.
void ApplyTheme(HWND topLevel);
// Popup menus in the theme's colours (owner-drawn items in the dark theme).
void ThemeMenu(HMENU menu);

}  // namespace hw::ui
