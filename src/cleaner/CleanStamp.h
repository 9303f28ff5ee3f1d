#pragma once
// Local date and time as plain parts, and the texts the cleaner makes of
// them: the backup file's base name and the error log's time.
#include <string>
#include <string_view>

#include "shell/Formatting.h"

namespace hw {

using TStampParts = DateTimeParts;

TStampParts LocalStampNow();

// "2024-3-7 9-5-2-45": numbers without leading zeros.
std::wstring FormatStampParts(const TStampParts& t);
// The error log's time of day, "09:05:02".
std::wstring FormatLogTime(const TStampParts& t);

// A computer name is used in a file name only when it holds none of the
// characters a file name cannot hold, nor ';' or ','.
bool UsableInBackupName(std::wstring_view computerName);
// "<computer> <stamp>", or the stamp alone.
std::wstring BackupBaseName(std::wstring_view computerName, const TStampParts& t);

}  // namespace hw
