/*
 * Keeps exclusion entries as bare key names in one INI section: reading goes through FileSystem(),
 * and writing clears file attributes through System() first.
 */
#include "shell/Exclusions.h"

#include "shell/FileSystemPort.h"
#include "shell/IniFile.h"
#include "shell/SystemPort.h"

namespace hw {
namespace {
constexpr std::uint32_t kNormalAttributes = 0x80;   // FILE_ATTRIBUTE_NORMAL
}

std::vector<std::wstring> ReadExclusionFile(std::wstring_view path) {
  if (!FileSystem().Exists(path)) return {};
  TMemIniFile ini;
  if (!ini.LoadFromFile(path)) return {};
  return ini.ReadSection(kExclusionSection);
}

bool WriteExclusionFile(std::wstring_view path, const std::vector<std::wstring>& entries) {
  FileSystemPort& fs = FileSystem();
  // A read-only or hidden file would refuse to be replaced or deleted.
  if (fs.Exists(path)) System().SetFileAttributes(path, kNormalAttributes);
  // With nothing to store, an already missing file counts as success.
  if (entries.empty()) return !fs.Exists(path) || fs.DeleteFile(path);
  TMemIniFile ini;
  // The entry itself is the key and its value stays empty, since reading returns key names only.
  for (const auto& e : entries) ini.WriteString(kExclusionSection, e, L"");
  return ini.SaveToFile(path);
}

}  // namespace hw
