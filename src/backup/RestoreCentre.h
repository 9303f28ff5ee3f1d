#pragma once
// What the restore centre lists and does, without a window: the rows of
// registration-file backups (with the problem count the cleaner page
// recorded under "RestoreData"), full backups and restore points, their
// order and texts, removal, and a preview of a registration file's keys
// and values read with the project's own reader.
// Thread use: the window thread, except RestorePointRows, which the
// restore-point lister calls on its own thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/SysRestore.h"
#include "cleaner/CleanRecord.h"
#include "shell/DateTime.h"
#include "shell/IniFile.h"
#include "shell/LangText.h"

namespace hw {

enum TBackupType { bkAuto, bkManual, bkSys };

struct TRestoreData {
  TDateTime CreateTime = 0;
  std::wstring FileName;            // full path; empty for restore points
  TBackupType BackupType = bkAuto;
  std::wstring Dec;                 // restore point description
  std::int64_t SequenceNumber = -1;
  std::int32_t Problems = 0;
};

inline constexpr TText kTxtBkAuto{L"Message", L"bkAuto", L"Automatic backup"};
inline constexpr TText kTxtBkManual{L"Message", L"bkManual", L"Manual bakup"};

// "*.rbk" and "*.reg" in `path` and in `path` + "Backup\", newest first.
std::vector<TRestoreData> ListFileBackups(std::wstring_view path, const TMemIniFile& config);
void SortNewestFirst(std::vector<TRestoreData>& rows);
std::vector<TRestoreData> RestorePointRows(const std::vector<TRestorePointInfo>& points);
std::wstring BackupTypeText(TBackupType type);
// Deletes the file when it exists and its "RestoreData" key; false when
// the file stayed.
bool RemoveFileBackup(const TRestoreData& row, TMemIniFile& config);

// Lists the restore points on a thread of its own (COM is initialised
// there by the listing), then hands them over: `EndEvent` runs on that
// thread with the points read (those read before a failure too); the
// window passes them to its own thread and drops them when it is gone.
class TLoadRestorePointThread {
 public:
  std::function<void()> BeginEvent;
  std::function<void(std::vector<TRestorePointInfo>)> EndEvent;
  // Starts the thread, which ends by itself; the handlers are copied into it.
  void Start();
};

// What a registration file would put back.
struct TRegFilePreview {
  bool ok = false;
  std::wstring error;
  std::size_t keys = 0, values = 0, deletions = 0;
  std::vector<std::wstring> lines;   // "HKEY_...\key" and indented "name = data", in file order
  bool truncated = false;            // more than the line limit
};
TRegFilePreview PreviewRegFile(std::wstring_view path, std::size_t maxLines = 500);

}  // namespace hw
