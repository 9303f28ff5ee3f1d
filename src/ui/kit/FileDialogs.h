#pragma once
// The system's save dialog with the program's usual flags (ask before
// overwriting, the folder must exist, the current folder left alone).
// Window thread only.
#include <windows.h>

#include <string>

namespace hw::ui {

// `filter` in the dialog's form ("Zip File\0*.zip\0"); `extension` is added
// when the name has none. Empty when the user cancelled.
std::wstring AskSaveFile(HWND owner, const wchar_t* filter, const wchar_t* extension,
                         const std::wstring& suggested = {});

// The system's open dialog: an existing file, the current folder left
// alone. Empty when the user cancelled.
std::wstring AskOpenFile(HWND owner, const wchar_t* filter);

}  // namespace hw::ui
