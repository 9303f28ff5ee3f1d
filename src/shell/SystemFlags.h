#pragma once
// Program-wide values prepared once at start-up, before any window exists,
// and read-only afterwards (the user list lives with the registry paths).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hw {

class SystemPort;

struct SystemFlags {
  bool isWin64 = false;         // WOW64 process on x64, Itanium or ARM64 Windows, or a 64-bit build on 64-bit Windows
  bool fileRedirection = false; // WOW64 on x64 or Itanium: file tests switch redirection off
  bool is64BitProcess = false;  // a 64-bit build: its System32 is the native folder, not a 32-bit program's
  bool isAdmin = false;         // the token holds the Administrators group
  std::uint32_t major = 0, minor = 0, build = 0;   // 0.0.0 when the version could not be read
};

const SystemFlags& Flags();
void SetFlags(const SystemFlags& flags);

// Shell folders read once at start-up, each with a trailing backslash
// (empty when the system has none). The 64-bit forms come from
// "ProgramW6432" and "CommonProgramW6432" and are set on 64-bit Windows only.
struct ProgramFolders {
  std::wstring programFiles, commonFiles;
  std::wstring programFiles64, commonFiles64;
  std::wstring userProfile, appData, commonDocuments;
};

const ProgramFolders& Folders();
void SetFolders(const ProgramFolders& folders);

// The process environment as it was at start-up (name, value), the table
// the scanner's environment expander is built from.
const std::vector<std::pair<std::wstring, std::wstring>>& StartupEnvironment();

// The flags as the system reports them.
SystemFlags ComputeFlags(SystemPort& system);
ProgramFolders ComputeFolders(SystemPort& system, bool isWin64);

// Computes every value above from the installed system port; called once by
// the entry point before any window exists (tests call it after installing a fake).
void PrepareProgramValues();

}  // namespace hw
