#include "cleaner/CleanRecord.h"

namespace hw {

std::wstring RestoreDataKey(std::wstring_view fileName) {
  if (fileName.size() > 7) fileName.remove_suffix(4);
  return std::wstring(fileName);
}

void RecordClean(TConfig& config, std::wstring_view backupName, const TCleanKeyInfo& info, TDateTime now) {
  config.LastCheckTime = now;
  // "LastCheck" is saved only when it differs from the load time: a clean
  // in the same clock tick as the load (the console does that) would not be
  // recorded. The load time is never stored; one millisecond earlier keeps
  // it the load time for every other purpose.
  if (config.LastCheckTime == config.StartTime) config.StartTime -= 1.0 / 86400000.0;
  config.TotalErrors += info.TotalKeys;
  if (!backupName.empty()) config.MemCfgFile.WriteInteger(kRestoreDataSection, backupName, info.TotalKeys);
}

}  // namespace hw
