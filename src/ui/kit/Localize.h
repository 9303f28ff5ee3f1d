#pragma once
// Localisation of a whole window in one walk: its caption from
// window + ".Caption" and every named control from window + "." + name +
// ".caption" in section "Translation", each with the control's original
// English text as the default. Window thread only.
#include <windows.h>

namespace hw::ui {

// `caption`: the window's own caption too.
void LocalizeWindow(HWND window, const wchar_t* windowName, bool caption = true);

}  // namespace hw::ui
