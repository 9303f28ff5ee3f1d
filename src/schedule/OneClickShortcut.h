#pragma once
// The desktop shortcut that starts an unattended clean with one click:
// "Clean Registry - 1 Click.lnk" running the program with "-a". The
// settings window creates it when its box is ticked; an existing shortcut
// is never replaced or removed. Window thread.
#include <string>
#include <string_view>

namespace hw {

inline constexpr wchar_t kOneClickLinkName[] = L"Clean Registry - 1 Click.lnk";
inline constexpr wchar_t kOneClickIconName[] = L"1c.ico";
inline constexpr wchar_t kOneClickArguments[] = L"-a";
inline constexpr int kCsidlDesktop = 0x0000;

// The shortcut's full name on the user's desktop; empty without a desktop folder.
std::wstring OneClickShortcutFile();
bool OneClickShortcutExists();

enum class TOneClickResult { Created, AlreadyThere, NoIcon, NoDesktop, Failed };

// Creates the shortcut for `programFile` (full path of the executable):
// target that file, arguments "-a", working folder its folder, icon the
// "1c.ico" beside it. Without that icon nothing is created.
TOneClickResult CreateOneClickShortcut(std::wstring_view programFile);

}  // namespace hw
