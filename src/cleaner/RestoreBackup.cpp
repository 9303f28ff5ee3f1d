#include "cleaner/RestoreBackup.h"

#include <vector>

#include "cleaner/BackupCheck.h"
#include "registry/RegistryPort.h"
#include "registry/UserList.h"
#include "shell/Codec.h"
#include "shell/FileSystemPort.h"
#include "shell/SystemMessage.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"

namespace hw {
namespace {
constexpr std::uint32_t kEditorTimeoutMs = 30u * 60u * 1000u;
constexpr int kHidden = 0;   // SW_HIDE

// A hive that refuses this process is there all the same.
bool HivePresent(const std::wstring& name) {
  RegHandle h = 0;
  const RegStatus st = Registry().OpenKey(HKEY_USERS_, name, regaccess::Read, h);
  if (st == regstatus::Success) Registry().CloseKey(h);
  return st != regstatus::FileNotFound;
}

// Profiles named under HKEY_USERS whose hive is not loaded: the editor would
// create a plain key of that name in the users' root (or fail), and the
// profile would never see the data.
std::vector<std::wstring> UnloadedProfiles(const TRegFileContent& content) {
  std::vector<std::wstring> out;
  for (const auto& [id, k] : content.Keys()) {
    if (k.root != HKEY_USERS_) continue;
    const std::wstring hive = k.path.substr(0, k.path.find(L'\\'));
    if (hive.empty() || HivePresent(hive)) continue;
    bool listed = false;
    for (const auto& h : out) listed = listed || IEquals(h, hive);
    if (!listed) out.push_back(hive);
  }
  return out;
}

// Hives loaded for one restore, unloaded again however it ends.
class TLoadedHives {
 public:
  ~TLoadedHives() {
    for (const auto& sid : fSids) UnloadProfileHive(sid);
  }
  bool Load(const std::wstring& sid, std::wstring& error) {
    const std::int32_t st = LoadProfileHive(sid);
    if (st != 0) {
      error = L"The backup holds keys of the user profile " + sid +
              L", whose registry hive is not loaded and cannot be loaded (" + SystemMessage(st) +
              L"). Nothing was restored.";
      return false;
    }
    fSids.push_back(sid);
    return true;
  }

 private:
  std::vector<std::wstring> fSids;
};

}  // namespace

std::wstring RegEditImportCommand(std::wstring_view file) {
  if (file.empty() || file.find_first_of(L"\"\r\n") != std::wstring_view::npos) return L"";
  // By its full path: a bare name is looked for in the program's folder
  // and the current folder before the system's.
  std::wstring windows = System().WindowsFolder();
  if (windows.empty() || windows.find_first_of(L"\"\r\n") != std::wstring::npos) return L"";
  if (windows.back() != L'\\') windows += L'\\';
  return L"\"" + windows + L"regedit.exe\" /s \"" + std::wstring(file) + L"\"";
}

TRestoreResult RestoreRegBackup(std::wstring_view file) {
  TRestoreResult r;
  const std::wstring command = RegEditImportCommand(file);
  if (command.empty()) {
    r.error = L"The file name cannot be passed to the registry editor: " + std::wstring(file);
    return r;
  }
  Bytes bytes;
  std::uint32_t err = 0;
  if (!FileSystem().ReadFile(file, bytes, &err)) {
    r.error = L"Cannot read \"" + std::wstring(file) + L"\": " + SystemMessage(static_cast<std::int32_t>(err));
    return r;
  }
  const RegFileParse parse = ParseRegText(DecodeRegFile(bytes));
  if (!parse.headerOk) {
    r.error = L"Not a registration file: " + std::wstring(file);
    return r;
  }
  const TRegFileContent content(parse);
  for (const auto& [id, k] : content.Keys()) {
    ++r.keys;
    r.values += k.values.size();
  }
  TLoadedHives hives;
  for (const std::wstring& sid : UnloadedProfiles(content))
    if (!hives.Load(sid, r.error)) return r;
  const std::int64_t code = System().RunHidden(command, kHidden, kEditorTimeoutMs);
  if (code < 0) {
    r.error = L"The registry editor could not be started.";
    return r;
  }
  const std::wstring diff = FindRegistryDifference(content);
  if (!diff.empty()) {
    r.error = L"The registry does not hold the file's content after the import: " + diff;
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace hw
