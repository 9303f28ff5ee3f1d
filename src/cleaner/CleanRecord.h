#pragma once
// What a finished clean leaves in the configuration, for every front end
// (the cleaner page, the unattended mode, the console): the time of the
// clean, the running total of fixed problems, and the problem count of the
// backup under its name, which the restore centre lists. Window (or main)
// thread, after the clean has ended.
#include <string>
#include <string_view>

#include "cleaner/CleanTypes.h"
#include "shell/Config.h"

namespace hw {

inline constexpr wchar_t kRestoreDataSection[] = L"RestoreData";

// The "RestoreData" key of a backup file: the name without its last four
// characters (".reg") when it is longer than seven characters.
std::wstring RestoreDataKey(std::wstring_view fileName);

// LastCheckTime = now; TotalErrors += TotalKeys; "RestoreData" <backupName> = TotalKeys
// (no record without a backup name). Changes the configuration in memory only.
void RecordClean(TConfig& config, std::wstring_view backupName, const TCleanKeyInfo& info, TDateTime now);

// RecordClean for the cleaner facade's last clean. A clean whose backup
// failed removed nothing and is not recorded: false then, and when it made
// no backup at all.
bool RecordLastClean(TConfig& config, TDateTime now);

}  // namespace hw
