/*
 * Collects facts about the machine, the process and the shell folders from a SystemPort and keeps
 * them in file-level variables. PrepareProgramValues fills these and then loads the user list;
 * until then the accessors return default values. The accessors hand out references without a
 * lock, so the values must be in place before other threads read them.
 */
#include "shell/SystemFlags.h"

#include "registry/UserList.h"

#include "shell/SystemPort.h"

namespace hw {
namespace {
SystemFlags gFlags;
ProgramFolders gFolders;
std::vector<std::pair<std::wstring, std::wstring>> gEnvironment;

// CSIDL numbers of the shell folders the program keeps.
constexpr int kCsidlAppData = 0x1A, kCsidlProgramFiles = 0x26, kCsidlProfile = 0x28,
              kCsidlProgramFilesCommon = 0x2B, kCsidlCommonDocuments = 0x2E;

// An empty path stays empty: a folder the system lacks must not turn into "\", the root of the
// current drive.
std::wstring WithBackslash(std::wstring p) {
  if (!p.empty() && p.back() != L'\\') p += L'\\';
  return p;
}
}  // namespace

const SystemFlags& Flags() { return gFlags; }
void SetFlags(const SystemFlags& flags) { gFlags = flags; }
const ProgramFolders& Folders() { return gFolders; }
void SetFolders(const ProgramFolders& folders) { gFolders = folders; }
const std::vector<std::pair<std::wstring, std::wstring>>& StartupEnvironment() { return gEnvironment; }

SystemFlags ComputeFlags(SystemPort& system) {
  SystemFlags f;
  bool wow64 = false;
  std::uint16_t arch = kArchIntel;
  const bool haveWow64 = system.IsWow64Process(wow64);
  const bool haveArch = system.NativeArchitecture(arch);
  // The WOW64 answer counts only when both queries succeeded. For a WOW64 process on ARM64,
  // isWin64 below becomes true while fileRedirection stays false.
  const bool wowProcess = haveWow64 && haveArch && wow64;
  // A 64-bit build only runs on 64-bit Windows; a 32-bit build learns it from WOW64.
  f.isWin64 = system.Is64BitProcess() ||
              (wowProcess && (arch == kArchAmd64 || arch == kArchItanium || arch == kArchArm64));
  // Only a WOW64 process has its file-system view redirected.
  f.fileRedirection = wowProcess && (arch == kArchAmd64 || arch == kArchItanium);
  f.is64BitProcess = system.Is64BitProcess();
  f.isAdmin = system.IsAdministrator();
  const OsVersion v = system.Version();
  if (v.known) {
    f.major = v.major;
    f.minor = v.minor;
    f.build = v.build;
  }
  return f;
}

ProgramFolders ComputeFolders(SystemPort& system, bool isWin64) {
  ProgramFolders p;
  p.programFiles = WithBackslash(system.SpecialFolder(kCsidlProgramFiles));
  p.commonFiles = WithBackslash(system.SpecialFolder(kCsidlProgramFilesCommon));
  if (isWin64) {
    p.programFiles64 = WithBackslash(system.GetEnv(L"ProgramW6432"));
    p.commonFiles64 = WithBackslash(system.GetEnv(L"CommonProgramW6432"));
  }
  p.userProfile = WithBackslash(system.SpecialFolder(kCsidlProfile));
  p.appData = WithBackslash(system.SpecialFolder(kCsidlAppData));
  p.commonDocuments = WithBackslash(system.SpecialFolder(kCsidlCommonDocuments));
  return p;
}

void PrepareProgramValues() {
  SystemPort& system = System();
  gFlags = ComputeFlags(system);
  // Needs the flags computed just above: isWin64 decides whether the 64-bit folders are read or
  // stay empty.
  gFolders = ComputeFolders(system, gFlags.isWin64);
  gEnvironment = system.Environment();
  LoadUserList();
}

}  // namespace hw
