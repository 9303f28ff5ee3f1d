/*
 * Answers system queries from in-memory tables that a test fills, so callers of the system port
 * get repeatable results. Paths pass through NormPath both when set and when looked up, so case
 * and slash style do not matter. fFiles decides whether a path exists, while sizes, versions and
 * in-use marks sit in side tables under the same key. fLock guards these tables and is not
 * recursive, so a method that needs another locking method calls it before taking the lock.
 * Actions such as running commands or posting messages are recorded in public lists for the test
 * to inspect.
 */
#include "shell/FakeSystem.h"

#include <cwchar>

#include <atomic>

#include "shell/Text.h"

namespace hw {
namespace {

// Builds the key shared by all the file tables: "c:/windows/" becomes "C:\WINDOWS". Trailing
// backslashes are dropped only while more than three characters remain, so the root "C:\" keeps
// its own and stays distinct from "C:".
std::wstring NormPath(std::wstring_view p) {
  std::wstring s = ToUpper(p);
  for (auto& c : s)
    if (c == L'/') c = L'\\';
  while (s.size() > 3 && s.back() == L'\\') s.pop_back();
  return s;
}

}  // namespace

FakeSystem::FakeSystem() {
  // Drive type 3 is DRIVE_FIXED.
  SetDrive(L'C', 3, L"\\Device\\HarddiskVolume1");
  SetEnv(L"SystemRoot", L"C:\\Windows");
  SetEnv(L"windir", L"C:\\Windows");
  SetEnv(L"SystemDrive", L"C:");
  SetEnv(L"ProgramFiles", L"C:\\Program Files");
  SetEnv(L"ProgramFiles(x86)", L"C:\\Program Files (x86)");
  SetEnv(L"ProgramW6432", L"C:\\Program Files");
  SetEnv(L"CommonProgramFiles", L"C:\\Program Files\\Common Files");
  SetEnv(L"CommonProgramFiles(x86)", L"C:\\Program Files (x86)\\Common Files");
  SetEnv(L"CommonProgramW6432", L"C:\\Program Files\\Common Files");
  SetEnv(L"ProgramData", L"C:\\ProgramData");
  SetEnv(L"USERPROFILE", L"C:\\Users\\User");
  SetEnv(L"APPDATA", L"C:\\Users\\User\\AppData\\Roaming");
  SetEnv(L"LOCALAPPDATA", L"C:\\Users\\User\\AppData\\Local");
  SetEnv(L"TEMP", L"C:\\Users\\User\\AppData\\Local\\Temp");
  SetEnv(L"TMP", L"C:\\Users\\User\\AppData\\Local\\Temp");
  SetEnv(L"PUBLIC", L"C:\\Users\\Public");
  SetEnv(L"ALLUSERSPROFILE", L"C:\\ProgramData");
  SetEnv(L"USERNAME", L"User");
  SetEnv(L"COMPUTERNAME", L"PC01");
  // Parent folders are not added automatically, and FileAttributes looks them up to choose between
  // errors 2 and 3, so the basic folders are registered here.
  AddFolder(L"C:\\");
  AddFolder(L"C:\\Windows");
  AddFolder(L"C:\\Windows\\system32");
}

// The upper-cased name is the key in both maps; fEnvNames keeps the spelling given last, which
// Environment() reports. Setting "Path" after "PATH" therefore replaces the value and leaves one
// variable.
void FakeSystem::SetEnv(std::wstring_view name, std::wstring_view value) {
  std::lock_guard l(fLock);
  fEnv[ToUpper(name)] = std::wstring(value);
  fEnvNames[ToUpper(name)] = std::wstring(name);
}

void FakeSystem::AddFile(std::wstring_view path, std::uint32_t attributes) {
  std::lock_guard l(fLock);
  fFiles[NormPath(path)] = attributes;
}

// The error takes precedence in FileAttributes even when the same path was also added as a file,
// so a test can make an existing file unreadable.
void FakeSystem::SetFileError(std::wstring_view path, std::uint32_t error) {
  std::lock_guard l(fLock);
  fFileErrors[NormPath(path)] = error;
}

void FakeSystem::SetDrive(wchar_t letter, std::uint32_t driveType, std::wstring_view device) {
  std::lock_guard l(fLock);
  fDrives[FoldUpper(letter)] = {driveType, std::wstring(device)};
}

// The counter is raised before it is formatted, so the first GUID ends in 1. It is printed in
// hexadecimal: the tenth ends in A. The text has 38 characters, which leaves room in the buffer
// for the terminator.
std::wstring FakeSystem::CreateGuid() {
  if (noGuids) return {};
  wchar_t buf[48];
  std::swprintf(buf, 48, L"{00000000-0000-4000-8000-%012X}", static_cast<unsigned>(++guidsMade));
  return buf;
}

// Looks for a set error first, then for an added file, and otherwise works out a "not found" code.
// Failure is the return value 0xFFFFFFFF, which is INVALID_FILE_ATTRIBUTES in Windows. Each call
// counts as a query, including those made by DeleteFile and OpenExclusive.
std::uint32_t FakeSystem::FileAttributes(std::wstring_view path, std::uint32_t* lastError) {
  std::lock_guard l(fLock);
  ++fFileQueries;
  const std::wstring key = NormPath(path);
  if (auto e = fFileErrors.find(key); e != fFileErrors.end()) {
    if (lastError) *lastError = e->second;
    return 0xFFFFFFFFu;
  }
  if (auto f = fFiles.find(key); f != fFiles.end()) {
    if (lastError) *lastError = 0;
    return f->second;
  }
  if (lastError) {
    // A missing folder on the way gives "path not found", as on Windows.
    const std::size_t p = key.find_last_of(L'\\');
    // A separator at index 2 belongs to the drive root, so three characters are kept: "C:\A.TXT"
    // has the parent "C:\". For "C:\X\A.TXT" the parent is "C:\X", and the result is 3 unless that
    // folder was added.
    const std::wstring parent = p == std::wstring::npos ? L"" : key.substr(0, p == 2 ? 3 : p);
    *lastError = (parent.empty() || fFiles.count(parent)) ? 2 : 3;
  }
  return 0xFFFFFFFFu;
}

// Changes existing entries only; it never creates one, unlike AddFile.
bool FakeSystem::SetFileAttributes(std::wstring_view path, std::uint32_t attributes) {
  std::lock_guard l(fLock);
  auto f = fFiles.find(NormPath(path));
  if (f == fFiles.end()) return false;
  f->second = attributes;
  return true;
}

void FakeSystem::SetFileSize(std::wstring_view path, std::uint64_t size) {
  std::lock_guard l(fLock);
  fFileSizes[NormPath(path)] = size;
}

void FakeSystem::SetFileInUse(std::wstring_view path, bool inUse) {
  std::lock_guard l(fLock);
  fInUse[NormPath(path)] = inUse;
}

void FakeSystem::SetFileVersion(std::wstring_view path, const TFixedFileVersion& version) {
  std::lock_guard l(fLock);
  fFileVersions[NormPath(path)] = version;
}

// A version set for a path that was never added, or was deleted since, is not reported, because
// the path must be in fFiles as well.
bool FakeSystem::FileVersion(std::wstring_view path, TFixedFileVersion& version) {
  std::lock_guard l(fLock);
  const std::wstring key = NormPath(path);
  auto v = fFileVersions.find(key);
  if (!fFiles.count(key) || v == fFileVersions.end()) return false;
  version = v->second;
  return true;
}

bool FakeSystem::HasFile(std::wstring_view path) const {
  std::lock_guard l(fLock);
  return fFiles.count(NormPath(path)) > 0;
}

bool FakeSystem::DeleteFile(std::wstring_view path, std::uint32_t* lastError) {
  std::uint32_t err = 0;
  // FileAttributes takes fLock itself, so it has to run before the lock below; calling it
  // afterwards would lock the same mutex twice on one thread.
  const std::uint32_t attr = FileAttributes(path, &err);
  std::lock_guard l(fLock);
  const std::wstring key = NormPath(path);
  if (attr == 0xFFFFFFFFu) {
    if (lastError) *lastError = err;
    return false;
  }
  // Windows refuses read-only files (1) and folders (0x10) with "access denied";
  // a file held open without delete sharing gives "in use".
  if (attr & 0x11) {
    if (lastError) *lastError = 5;
    return false;
  }
  // The count test comes first because indexing the map would insert an entry for an unknown path.
  if (fInUse.count(key) && fInUse[key]) {
    if (lastError) *lastError = 32;
    return false;
  }
  fFiles.erase(key);
  fFileSizes.erase(key);
  if (lastError) *lastError = 0;
  return true;
}

std::uint32_t FakeSystem::OpenExclusive(std::wstring_view path) {
  std::uint32_t err = 0;
  // Queried before locking, for the same reason as in DeleteFile. A set error or a missing path is
  // returned as its code; 0 means the open succeeded.
  const std::uint32_t attr = FileAttributes(path, &err);
  if (attr == 0xFFFFFFFFu) return err;
  std::lock_guard l(fLock);
  const std::wstring key = NormPath(path);
  // Tested ahead of the attributes, so a read-only file that is also in use reports 32 and not 5.
  if (fInUse.count(key) && fInUse[key]) return 32;
  if (attr & 0x10) return 5;   // a folder does not open as a file
  return (attr & 1) ? 5 : 0;   // read-only refuses write access
}

// A file without a set size succeeds with size 0, so the return value is what tells an empty file
// from a missing one.
bool FakeSystem::FindFileSize(std::wstring_view path, std::uint64_t& size) {
  size = 0;
  std::lock_guard l(fLock);
  const std::wstring key = NormPath(path);
  if (!fFiles.count(key)) return false;
  if (auto s = fFileSizes.find(key); s != fFileSizes.end()) size = s->second;
  return true;
}

std::uint32_t FakeSystem::DriveType(std::wstring_view root) {
  std::lock_guard l(fLock);
  if (root.empty()) return 1;
  auto d = fDrives.find(FoldUpper(root[0]));
  return d == fDrives.end() ? 1 : d->second.first;   // 1: DRIVE_NO_ROOT_DIR
}

std::wstring FakeSystem::QueryDosDevice(std::wstring_view drive) {
  std::lock_guard l(fLock);
  if (drive.empty()) return L"";
  auto d = fDrives.find(FoldUpper(drive[0]));
  return d == fDrives.end() ? L"" : d->second.second;
}

// The argument is upper-cased here but the public map is filled directly, so a test must use
// upper-case GUID texts as keys.
std::wstring FakeSystem::KnownFolder(std::wstring_view guidText) {
  std::lock_guard l(fLock);
  auto f = knownFolders.find(ToUpper(guidText));
  return f == knownFolders.end() ? L"" : f->second;
}

std::wstring FakeSystem::SpecialFolder(int csidl) {
  std::lock_guard l(fLock);
  auto f = specialFolders.find(csidl);
  return f == specialFolders.end() ? L"" : f->second;
}

std::wstring FakeSystem::GetEnv(std::wstring_view name) {
  std::lock_guard l(fLock);
  auto e = fEnv.find(ToUpper(name));
  return e == fEnv.end() ? L"" : e->second;
}

// The order follows the upper-cased names, since that is how the map is sorted.
std::vector<std::pair<std::wstring, std::wstring>> FakeSystem::Environment() {
  std::lock_guard l(fLock);
  std::vector<std::pair<std::wstring, std::wstring>> out;
  for (auto& [k, v] : fEnv) out.emplace_back(fEnvNames[k], v);
  return out;
}

// Takes no lock of its own because GetEnv locks for each lookup. Replaced values are not scanned
// again, so a "%" inside a value stays literal.
std::wstring FakeSystem::ExpandEnvironment(std::wstring_view text, bool& fits) {
  // %NAME% is replaced when NAME is set; unknown names stay as they are.
  std::wstring out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == L'%') {
      const std::size_t j = text.find(L'%', i + 1);
      if (j != std::wstring_view::npos) {
        // In "%%" the name is empty and no lookup is made; both signs are copied through.
        const std::wstring value = j == i + 1 ? L"" : GetEnv(text.substr(i + 1, j - i - 1));
        if (!value.empty()) {
          out += value;
          i = j + 1;
          continue;
        }
        // An unknown (or empty) name is kept with both its "%" signs.
        out.append(text.substr(i, j - i + 1));
        // The closing sign is used up too. With only TEMP set, "%X%TEMP%" keeps "%X%", then copies
        // "TEMP%" because its last sign has no partner.
        i = j + 1;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  // A result of 1023 units fits and one of 1024 does not; the full text is returned either way.
  fits = Utf16Length(out) < 1024;
  return out;
}

std::int64_t FakeSystem::RunHidden(std::wstring_view commandLine, int, std::uint32_t) {
  {
    std::lock_guard l(fLock);
    ranCommands.emplace_back(commandLine);
  }
  // The callback runs after the lock is released, so it may call back into this object, for
  // example to add a file the command would create.
  return onRun ? onRun(commandLine) : -1;
}

// 0xFFFFFFFF is INFINITE, meaning no timeout.
std::int64_t FakeSystem::RunHiddenPumping(std::wstring_view commandLine, int showMode) {
  return RunHidden(commandLine, showMode, 0xFFFFFFFFu);
}

bool FakeSystem::EnablePrivilege(std::wstring_view name, bool enable) {
  // LookupPrivilegeValueW knows only the "Se...Privilege" names.
  if (name.size() <= 11 || !IStartsWith(name, L"Se") || !IEndsWith(name, L"Privilege")) return false;
  std::lock_guard l(fLock);
  // Only enabling is recorded; disabling succeeds without removing an earlier entry.
  if (enable) enabledPrivileges.emplace_back(name);
  return true;
}

bool FakeSystem::ShellOpen(std::wstring_view file, std::wstring_view parameters, std::wstring_view) {
  std::lock_guard l(fLock);
  shellOpened.push_back(std::wstring(file) + (parameters.empty() ? L"" : L" " + std::wstring(parameters)));
  return true;
}

bool FakeSystem::CreateShortcut(std::wstring_view target, std::wstring_view, std::wstring_view,
                                std::wstring_view linkFile, std::wstring_view) {
  std::lock_guard l(fLock);
  if (linkFile.empty()) return false;
  shortcuts.emplace_back(linkFile);
  // The link becomes an ordinary file, so later attribute queries and deletes find it.
  fFiles[NormPath(linkFile)] = 0x80;
  (void)target;
  return true;
}

void FakeSystem::DebugOutput(std::wstring_view text) {
  std::lock_guard l(fLock);
  debugLines.emplace_back(text);
}

// Returns 0 for a new name; 183 is ERROR_ALREADY_EXISTS, and a repeated name is not stored twice.
std::uint32_t FakeSystem::CreateNamedMutex(std::wstring_view name) {
  std::lock_guard l(fLock);
  for (const auto& m : mutexes)
    if (m == name) return 183;   // mutex names are case-sensitive
  mutexes.emplace_back(name);
  return 0;
}

std::uintptr_t FakeSystem::FindTopWindow(std::wstring_view className) {
  std::lock_guard l(fLock);
  auto w = windows.find(ToUpper(className));
  return w == windows.end() ? 0 : w->second;
}

void FakeSystem::SwitchToWindow(std::uintptr_t window) {
  std::lock_guard l(fLock);
  switchedTo.push_back(window);
}

// A zero handle, which FindTopWindow returns when nothing matches, is refused and leaves no
// record.
bool FakeSystem::PostToWindow(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
  std::lock_guard l(fLock);
  if (!window) return false;
  posted.push_back({window, message, wParam, lParam});
  return true;
}

}  // namespace hw
