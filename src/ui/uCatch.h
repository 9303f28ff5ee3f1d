#pragma once
// TFrmCatch, the capture window: a borderless window over the whole screen
// showing a picture of the screen taken as it opens; the user drags a
// rectangle or clicks one of the program's windows (rules in online/Catch).
// The right button or Esc cancels. Window thread only.
#include <windows.h>

#include "shell/Codec.h"

namespace hw {

inline constexpr wchar_t kCatchWindowClass[] = L"TFrmCatch";

// Shows the capture window modally; the taken area as PNG bytes, or none
// when the user cancelled.
Bytes CatchScreenArea(HWND owner);

}  // namespace hw
