/*
 * Derives the configuration's environment from the running executable and loads its icon, with a
 * fallback for each missing resource.
 */
#include "ui/ProgramInfo.h"

#include <string>

#include "shell/ProgramVersion.h"
#include "shell/SystemPort.h"

namespace hw::ui {

TConfigEnvironment ProgramEnvironment() {
  TConfigEnvironment env;
  const std::wstring path = System().ProgramFile();
  // Keeps the final backslash; a path without one gives npos + 1 = 0, hence an empty folder.
  env.ProgramFolder = path.substr(0, path.find_last_of(L'\\') + 1);
  env.Version = ProgramVersion();
  if (env.Version == TFixedFileVersion{}) env.Version = {11, 0, 0, 0};
  return env;
}

HICON ProgramIcon(int size) {
  auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
  return icon ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

}  // namespace hw::ui
