#pragma once
// The uninstall entry the installer writes ("Hivewarden_is1") and the
// program's own refresh of its name and version after an update. Called on
// the window thread (main window start with "up") and by hwcli.
#include <string>

#include "shell/ProgramVersion.h"

namespace hw {

inline constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hivewarden_is1";
inline constexpr wchar_t kUninstallKeyWow[] =
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hivewarden_is1";

// The key under HKEY_LOCAL_MACHINE that holds this program's entry: the
// Wow6432Node one for a 32-bit program on x64 or Itanium Windows (the
// file-redirection flag), the plain one otherwise. Opened in the view that
// RegAccessFor chooses for the path.
const wchar_t* UninstallKeyPath();

// Writes "DisplayName" ("Hivewarden " and the uninstall version text) and
// "DisplayVersion" into the existing entry. A missing entry is not created;
// errors are ignored.
void UpdateUninstallInfo(const TFixedFileVersion& version);

}  // namespace hw
