#include "cleaner/CleanRecord.h"

namespace hw {

void RecordClean(TConfig& config, std::wstring_view backupName, const TCleanKeyInfo& info, TDateTime now) {
  config.LastCheckTime = now;
  config.TotalErrors += info.TotalKeys;
  if (!backupName.empty()) config.MemCfgFile.WriteInteger(kRestoreDataSection, backupName, info.TotalKeys);
}

}  // namespace hw
