#pragma once
// The desktop shortcut that starts the unattended clean ("-a") with one
// click, offered on the settings window's "Auto Run" page. Window thread.
#include <string>
#include <string_view>

namespace hw {

inline constexpr wchar_t kOneClickShortcutName[] = L"Clean Registry - 1 Click.lnk";
inline constexpr wchar_t kOneClickIconName[] = L"1c.ico";

// The shortcut's place: the desktop folder and the name above (empty
// without a desktop folder).
std::wstring OneClickShortcutFile();
bool OneClickShortcutExists();

// Creates the shortcut when it is not there yet and the icon file lies in
// `programFolder` (trailing backslash): target `programFile`, arguments
// "-a", working folder the program folder, that icon. Answers whether the
// shortcut exists afterwards; an existing one is left as it is.
bool EnsureOneClickShortcut(std::wstring_view programFile, std::wstring_view programFolder);

}  // namespace hw
