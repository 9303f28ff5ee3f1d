#pragma once
// The registry of a Windows installation that is not running, read from its
// hive files: SOFTWARE and SYSTEM under HKEY_LOCAL_MACHINE, a user's NTUSER
// as HKEY_CURRENT_USER and UsrClass as its Software\Classes, with
// CurrentControlSet standing for the control set SYSTEM marks as current.
// Reads behave as the memory registry does (merged classes root, 32-bit
// view); every write is refused with 5, so scanning can report but never
// change anything.
// Thread-safety: as MemoryRegistry once mounted; Mount before sharing.
#include <string>
#include <vector>

#include "registry/MemoryRegistry.h"

namespace hw::hive {

struct OfflineHive {
  std::wstring kind;   // SOFTWARE, SYSTEM, NTUSER or USRCLASS (any case)
  std::wstring file;
};

class OfflineRegistry : public MemoryRegistry {
 public:
  // Reads the hive files through the file-system port. False with a message
  // naming the file on the first one that cannot be used.
  bool Mount(const std::vector<OfflineHive>& hives, std::wstring& error);
  std::size_t SkippedKeys() const { return fSkipped; }
  // The drive the installation was on ("C:"), from SOFTWARE's system root.
  std::wstring SystemDrive();

  RegStatus CreateKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access, RegHandle& result,
                      bool* created = nullptr) override;
  RegStatus SetValue(RegHandle key, std::wstring_view name, std::uint32_t type, const std::uint8_t* data,
                     std::uint32_t size) override;
  RegStatus DeleteValue(RegHandle key, std::wstring_view name) override;
  RegStatus DeleteTree(RegHandle parent, std::wstring_view subKey, std::uint32_t view) override;
  RegStatus LoadHive(RegHandle root, std::wstring_view subKey, std::wstring_view file) override;
  RegStatus UnloadHive(RegHandle root, std::wstring_view subKey) override;
  RegStatus SaveKey(RegHandle key, std::wstring_view file) override;
  RegStatus ReplaceKey(RegHandle key, std::wstring_view subKey, std::wstring_view newFile,
                       std::wstring_view oldFile) override;

 private:
  bool fMounted = false;
  std::size_t fSkipped = 0;
};

// Parses "KIND=path"; false when the kind is unknown or the path empty.
bool ParseOfflineHive(std::wstring_view text, OfflineHive& hive);

}  // namespace hw::hive
