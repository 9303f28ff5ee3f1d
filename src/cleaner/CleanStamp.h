#pragma once
// Local date and time as plain parts, and the texts the cleaner makes of
// them: the backup file's base name and the error log's time.
#include <string>
#include <string_view>

namespace hw {

struct TStampParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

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
