/*
 * Works out the paths of the program's files from the environment given, asking the system port
 * for whatever is left empty. ResolveConfigFolders settles the program folder first, because it is
 * both the fallback for the data folder and the place to look for a portable configuration.
 */
#include "shell/ConfigFolders.h"

#include "shell/FileSystemPort.h"
#include "shell/SystemPort.h"

namespace hw {

std::wstring WithTrailingBackslash(std::wstring_view folder) {
  std::wstring out(folder);
  if (!out.empty() && out.back() != L'\\' && out.back() != L'/') out += L'\\';
  return out;
}

std::wstring DataFolderIn(std::wstring_view appData) {
  return appData.empty() ? std::wstring() : WithTrailingBackslash(appData) + L"Hivewarden\\";
}

TConfigFolders ResolveConfigFolders(const TConfigEnvironment& env) {
  FileSystemPort& fs = FileSystem();
  TConfigFolders f;
  std::wstring program = env.ProgramFolder;
  if (program.empty()) {
    program = System().ProgramFile();
    program.resize(program.find_last_of(L'\\') + 1);   // npos + 1 == 0: nothing
  }
  f.Path = WithTrailingBackslash(program);
  const std::wstring appData = env.AppDataFolder.empty() ? System().SpecialFolder(kCsidlAppData) : env.AppDataFolder;
  f.DataPath = DataFolderIn(appData);
  // Checks again after creating, so DataPath is used only if it really is a folder.
  if (f.DataPath.empty() || !(fs.IsDirectory(f.DataPath) || fs.CreateDirectories(f.DataPath)) ||
      !fs.IsDirectory(f.DataPath))
    f.DataPath = f.Path;
  const std::wstring portable = f.Path + L"config.ini";
  // Only the configuration file moves in a portable installation; the exclusion file stays under
  // DataPath.
  f.ConfigFile = fs.Exists(portable) && !fs.IsDirectory(portable) ? portable : f.DataPath + L"Config.ini";
  f.ExclusionFile = f.DataPath + L"Exclusion.dat";
  return f;
}

std::wstring BackupDirFor(std::wstring_view backupPath, std::wstring_view dataPath) {
  // Only tests the folder and does not create it.
  if (!backupPath.empty() && FileSystem().IsDirectory(backupPath)) return WithTrailingBackslash(backupPath);
  return std::wstring(dataPath) + L"Backup\\";
}

}  // namespace hw
