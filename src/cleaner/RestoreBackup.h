#pragma once
// Puts a backup back: the system registry editor, started by its full path
// in the Windows folder, imports the file silently and the program waits for
// it. The editor's exit code says nothing (it is 0 even for a broken file),
// so the file is parsed first and the registry is compared with it
// afterwards, at the keys the file names. Keys of a user profile whose hive
// is not loaded need that hive: it is loaded for the import and unloaded
// after, or the restore is refused before anything is imported.
//
// Threads: the caller's (the restore runs to its end before returning).
#include <string>
#include <string_view>

namespace hw {

struct TRestoreResult {
  bool ok = false;
  std::wstring error;          // why not, when !ok
  std::size_t keys = 0, values = 0;   // what the file sets
};

// The editor's command line for a file; empty when the name cannot be
// passed safely (it holds a double quote or a line break) or the Windows
// folder is unknown.
std::wstring RegEditImportCommand(std::wstring_view file);
TRestoreResult RestoreRegBackup(std::wstring_view file);

}  // namespace hw
