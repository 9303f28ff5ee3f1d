#pragma once
// TfrmErrorHintDlg: the error dialog shown when a restore point could not
// be made, with a link to the help article about switching System Restore
// on. Window thread only.
#include <windows.h>

#include <string>

namespace hw {

inline constexpr wchar_t kErrorHintWindowClass[] = L"TfrmErrorHintDlg";

// Empty link or button texts keep their defaults ("Click here to fix it.", "Ok").
void ShowErrorHint(HWND owner, const std::wstring& message, const std::wstring& linkText = L"",
                   const std::wstring& buttonText = L"");

}  // namespace hw
