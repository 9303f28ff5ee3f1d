#pragma once
// Puts a backup back: the system registry editor imports the file silently
// and the program waits for it. The editor's exit code says nothing (it is
// 0 even for a broken file), so the file is parsed first and the registry
// is compared with it afterwards.
#include <string>
#include <string_view>

namespace hw {

struct TRestoreResult {
  bool ok = false;
  std::wstring error;          // why not, when !ok
  std::size_t keys = 0, values = 0;   // what the file sets
};

// The editor's command line for a file; empty when the name cannot be
// passed safely (it holds a double quote or a line break).
std::wstring RegEditImportCommand(std::wstring_view file);
TRestoreResult RestoreRegBackup(std::wstring_view file);

}  // namespace hw
