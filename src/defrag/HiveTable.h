#pragma once
// The defragmenter's rules that need no Windows: which loaded hives enter the
// table, how an NT device path becomes a drive path, the names of the copy
// and backup files, and which compacted copies are accepted.
// Thread-safety: pure functions, except BuildHiveTable, which reads the
// process-wide registry and system ports from the calling thread.
#include <optional>
#include <string>
#include <vector>

#include "defrag/DefragTypes.h"
#include "registry/RegTypes.h"

namespace hw {

// One value of the system hive list: its name and its data (an NT device path).
struct THiveListEntry {
  std::wstring name, file;
};

// The hive list filtered as the table wants it, before files are looked at.
bool KeepHiveListEntry(const THiveListEntry& entry);
// Replaces the first device name (case-insensitive) that occurs in the path by
// its drive; `drives` are (drive "C:", device name) in the system's order.
// Unchanged when no drive matches.
std::wstring DevicePathToDrivePath(std::wstring_view path,
                                   const std::vector<std::pair<std::wstring, std::wstring>>& drives);
// Root and sub key of a hive list name; nullopt when it names neither root.
struct THiveKeyName {
  RegHandle root;
  std::wstring subKey;
};
std::optional<THiveKeyName> SplitKeyEntry(std::wstring_view keyEntry);
// The path with its extension replaced ("SOFTWARE" -> "SOFTWARE.rhk", "NTUSER.DAT" -> "NTUSER.rhk").
std::wstring ChangeExtension(std::wstring_view path, std::wstring_view extension);
// SECURITY is never compacted; SOFTWARE only when it shrinks by at most 30 %.
void ApplyAcceptanceRules(THiveInfo& hive);

// Reads the hive list through the registry and system ports and keeps the
// hives whose files exist, in hive-list order.
THiveInfos BuildHiveTable();

}  // namespace hw
