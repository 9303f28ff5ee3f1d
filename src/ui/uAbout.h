#pragma once
// The about box TFrmAbout: product, version, links, contributors and rights,
// shown modally over the main window. Window thread only.
#include <windows.h>

#include "shell/ConfigFolders.h"

namespace hw {

inline constexpr wchar_t kAboutWindowClass[] = L"TFrmAbout";

void ShowAboutBox(HWND owner, const TFixedFileVersion& version);

}  // namespace hw
