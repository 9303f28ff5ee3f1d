/*
 * Builds the hive table and holds the rules that the analysis and the compaction apply to its
 * rows. BuildHiveTable reads the system hive list, lets KeepHiveListEntry filter it, turns device
 * paths into drive paths and drops entries whose file is not found. The engine later uses
 * SplitKeyEntry to open a row's live key, ChangeExtension to name its copy and backup, and
 * ApplyAcceptanceRules once a copy has been attempted.
 */
#include "defrag/HiveTable.h"

#include "registry/RegistryPort.h"
#include "shell/Codec.h"
#include "shell/Folders.h"
#include "shell/SystemFlags.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"

namespace hw {
namespace {
constexpr wchar_t kMachine[] = L"\\REGISTRY\\MACHINE\\";
constexpr wchar_t kUser[] = L"\\REGISTRY\\USER\\";
constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFFu;
}  // namespace

bool KeepHiveListEntry(const THiveListEntry& entry) {
  // The search texts are in upper case, so the name is raised too and the matches ignore case.
  const std::wstring name = ToUpper(entry.name);
  if (name.find(kMachine) == std::wstring::npos && name.find(kUser) == std::wstring::npos) return false;
  for (const wchar_t* skip : {L"\\MACHINE\\SYSTEM", L"MACHINE\\COMPONENTS", L"MACHINE\\DRIVERS"})
    if (name.find(skip) != std::wstring::npos) return false;
  // A hive kept only in memory is listed without a file, and there is nothing on disk to compact.
  return !entry.file.empty();
}

std::wstring DevicePathToDrivePath(std::wstring_view path,
                                   const std::vector<std::pair<std::wstring, std::wstring>>& drives) {
  for (const auto& [drive, device] : drives) {
    if (device.empty()) continue;
    // With drive C: mapped to \Device\HarddiskVolume2, the path \Device\HarddiskVolume2\Windows\x
    // becomes C:\Windows\x. The first pair that matches wins, so the order of `drives` matters.
    const std::size_t at = IFind(path, device);
    if (at == std::wstring_view::npos) continue;
    std::wstring out(path.substr(0, at));
    out += drive;
    out += path.substr(at + device.size());
    return out;
  }
  return std::wstring(path);
}

std::optional<THiveKeyName> SplitKeyEntry(std::wstring_view keyEntry) {
  const std::wstring upper = ToUpper(keyEntry);
  // The position comes from the upper-case text but cuts the original, so the sub key keeps its
  // case. The offsets 18 here and 15 below are the lengths of kMachine and kUser and must change
  // with them.
  if (std::size_t at = upper.find(kMachine); at != std::wstring::npos)
    return THiveKeyName{HKEY_LOCAL_MACHINE_, std::wstring(keyEntry.substr(at + 18))};
  if (std::size_t at = upper.find(kUser); at != std::wstring::npos)
    return THiveKeyName{HKEY_USERS_, std::wstring(keyEntry.substr(at + 15))};
  return std::nullopt;
}

std::wstring ChangeExtension(std::wstring_view path, std::wstring_view extension) {
  // Stopping at a backslash or colon as well keeps a dot in a folder name from being taken for the
  // extension: for C:\a.b\SOFTWARE the last hit is the backslash, so the extension is simply
  // appended.
  const std::size_t dot = path.find_last_of(L".\\:");
  std::wstring out(dot != std::wstring_view::npos && path[dot] == L'.' ? path.substr(0, dot) : path);
  out += extension;
  return out;
}

void ApplyAcceptanceRules(THiveInfo& hive) {
  const std::wstring entry = ToUpper(hive.KeyEntry);
  if (entry.find(L"MACHINE\\SECURITY") != std::wstring::npos) {
    hive.CompactFile.clear();
    hive.CompactSize = 0;
  } else if (entry.find(L"MACHINE\\SOFTWARE") != std::wstring::npos) {
    // A much smaller SOFTWARE copy is more likely a damaged save than a gain.
    // (HiveSize - CompactSize) / HiveSize > 0.3, in integers so that exactly 30 % passes.
    const std::int64_t size = hive.HiveSize, saved = size - hive.CompactSize;
    // For a size of 100, a copy of 70 gives 300 > 300 and is kept, while 69 gives 310 > 300 and is
    // rejected. Sizes of 2 GB up to 4 GB turn negative in 32 bits and are rejected by the first
    // test.
    if (size <= 0 || (!hive.CompactFile.empty() && 10 * saved > 3 * size)) {
      hive.CompactFile.clear();
      hive.CompactSize = 0;
    }
  }
}

THiveInfos BuildHiveTable() {
  THiveInfos table;
  RegistryPort& reg = Registry();
  SystemPort& sys = System();
  std::uint32_t access = regaccess::AllAccess;
  if (Flags().isWin64) access |= regaccess::Wow64_64Key;
  RegHandle key = 0;
  if (reg.OpenKey(HKEY_LOCAL_MACHINE_, L"SYSTEM\\CurrentControlSet\\Control\\hivelist", access, key) != 0)
    return table;
  std::vector<THiveListEntry> entries;
  std::wstring name;
  for (std::uint32_t i = 0; reg.EnumValue(key, i, name) == regstatus::Success; ++i) {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    THiveListEntry e{name, {}};
    // When the read fails the file stays empty, and KeepHiveListEntry then drops the entry.
    if (reg.ReadValue(key, name, type, data) == regstatus::Success) {
      e.file = FromUtf16Le(data);
      // Registry strings usually carry their terminator in the data; left in, it would become part
      // of the path.
      if (auto nul = e.file.find(L'\0'); nul != std::wstring::npos) e.file.resize(nul);
    }
    if (KeepHiveListEntry(e)) entries.push_back(std::move(e));
  }
  reg.CloseKey(key);

  // The logical drives in the order the system reports them: A to Z.
  std::vector<std::pair<std::wstring, std::wstring>> drives;
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    std::wstring drive{letter, L':'};
    std::wstring device = sys.QueryDosDevice(drive);
    if (!device.empty()) drives.emplace_back(std::move(drive), std::move(device));
  }
  // A 32-bit process would otherwise be led to another folder when it looks up files under
  // System32. The revert below must be reached on each way out of this stretch.
  DisableWow64Redirection();
  for (const THiveListEntry& e : entries) {
    const std::wstring file = DevicePathToDrivePath(e.file, drives);
    if (sys.FileAttributes(file) == kInvalidAttributes) continue;
    std::uint64_t size = 0;
    sys.FindFileSize(file, size);
    // A compact size of -1 marks the row as not analysed yet.
    table.push_back(THiveInfo{e.name, file, std::int32_t(std::uint32_t(size)), L"", -1});
  }
  RevertWow64Redirection();
  return table;
}

}  // namespace hw
