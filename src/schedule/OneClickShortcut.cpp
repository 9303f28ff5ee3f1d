#include "schedule/OneClickShortcut.h"

#include <stdexcept>

#include "scanner/FileRefs.h"
#include "shell/Folders.h"

namespace hw {
std::wstring OneClickShortcutFile() {
  const std::wstring desktop = GetDesktopFolder();
  return desktop.empty() ? std::wstring() : IncludeTrailingBackslash(desktop) + kOneClickShortcutName;
}

bool OneClickShortcutExists() {
  const std::wstring file = OneClickShortcutFile();
  return !file.empty() && FileExistsEx(file);
}

bool EnsureOneClickShortcut(std::wstring_view programFile, std::wstring_view programFolder) {
  if (OneClickShortcutExists()) return true;
  const std::wstring icon = std::wstring(programFolder) + kOneClickIconName;
  const std::wstring desktop = GetDesktopFolder();
  if (desktop.empty() || !FileExistsEx(icon)) return false;
  try {
    // The folder form adds its own separator.
    std::wstring folder = desktop;
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return CreateShortcut(programFile, L"-a", programFolder, folder, kOneClickShortcutName, icon);
  } catch (const std::runtime_error&) {
    return false;   // no shell link object on this system
  }
}

}  // namespace hw
