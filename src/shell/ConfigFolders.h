#pragma once
// Where the program's own files live: the program folder, the data folder
// in the user's roaming application data (or the program folder when that
// cannot be created), the configuration file (beside the program in a
// portable installation), the exclusion file and the default backup folder.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/DateTime.h"
#include "shell/ProgramVersion.h"

namespace hw {

// What the configuration takes from the operating system. The entry point
// fills it from the system port; tests fill it with temporary folders.
struct TConfigEnvironment {
  std::wstring ProgramFolder;   // folder of the executable; empty: that of System().ProgramFile()
  std::wstring AppDataFolder;   // roaming application data; empty: System().SpecialFolder(CSIDL_APPDATA)
  TFixedFileVersion Version;    // all zero: ProgramVersion(), the executable's own
  std::function<TDateTime()> Now;   // empty: the local clock
};

inline constexpr int kCsidlAppData = 0x1A;

struct TConfigFolders {
  std::wstring Path;            // program folder, trailing backslash
  std::wstring DataPath;        // data folder, trailing backslash
  std::wstring ConfigFile;
  std::wstring ExclusionFile;
};

// The program's folder inside an application-data folder (empty for none).
std::wstring DataFolderIn(std::wstring_view appData);

// Works the folders out and creates the data folder with its parents.
TConfigFolders ResolveConfigFolders(const TConfigEnvironment& env);

// The "BackupPath" setting when it names an existing folder (with a
// trailing backslash), else DataPath + "Backup\".
std::wstring BackupDirFor(std::wstring_view backupPath, std::wstring_view dataPath);

std::wstring WithTrailingBackslash(std::wstring_view folder);

}  // namespace hw
