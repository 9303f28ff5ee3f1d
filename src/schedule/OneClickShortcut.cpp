/*
 * Works out the link's name on the desktop and creates the link only if none is there and the icon
 * lies beside the program. The checks run in a fixed order, so an existing link gives AlreadyThere
 * even when the icon is missing.
 */
#include "schedule/OneClickShortcut.h"

#include <exception>

#include "scanner/FileRefs.h"
#include "shell/ConfigFolders.h"
#include "shell/SystemPort.h"

namespace hw {

std::wstring OneClickShortcutFile() {
  const std::wstring desktop = System().SpecialFolder(kCsidlDesktop);
  if (desktop.empty()) return L"";
  return WithTrailingBackslash(desktop) + kOneClickLinkName;
}

bool OneClickShortcutExists() {
  const std::wstring link = OneClickShortcutFile();
  return !link.empty() && FileExistsEx(link);
}

TOneClickResult CreateOneClickShortcut(std::wstring_view programFile) {
  const std::wstring link = OneClickShortcutFile();
  if (link.empty()) return TOneClickResult::NoDesktop;
  if (FileExistsEx(link)) return TOneClickResult::AlreadyThere;
  // The cut keeps the backslash: "C:\App\x.exe" gives "C:\App\". Without a backslash npos + 1
  // wraps to 0, so the folder is empty and the result is NoIcon.
  const std::wstring folder(programFile.substr(0, programFile.find_last_of(L'\\') + 1));
  const std::wstring icon = folder + kOneClickIconName;
  if (folder.empty() || !FileExistsEx(icon)) return TOneClickResult::NoIcon;
  // The working folder without its trailing backslash, as shells keep it
  // ("C:\" stays a root).
  std::wstring workDir = folder;
  if (workDir.size() > 3) workDir.pop_back();
  try {
    return System().CreateShortcut(programFile, kOneClickArguments, workDir, link, icon) ? TOneClickResult::Created
                                                                                          : TOneClickResult::Failed;
  } catch (const std::exception&) {
    return TOneClickResult::Failed;   // no shell link object to be had
  }
}

}  // namespace hw
