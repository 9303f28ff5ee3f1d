#pragma once
// The program's message box: title by type from the language file
// ("Warning", "Error", "Information", "Confirm"), the text, the buttons
// asked for; answers the pressed button (IDYES 6, IDNO 7, IDOK 1,
// IDCANCEL 2). Enter presses the first button, Esc the cancelling one.
// Window thread only.
#include <windows.h>

#include <string>

namespace hw::ui {

enum TMsgType : int { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3 };
enum TMsgButtons : int { mbOK = 0, mbYesNo = 1, mbOKCancel = 2, mbYesNoCancel = 3 };

int ShowMessageDlg(int msgType, const std::wstring& text, int buttons, HWND owner);

// The class name of the message box window (tests find it by this).
inline constexpr wchar_t kMessageDlgClass[] = L"HwMessageDlg";

}  // namespace hw::ui
