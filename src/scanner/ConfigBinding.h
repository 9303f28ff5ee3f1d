#pragma once
// Where the scanner meets the configuration and the language files: the
// category table as the configuration's "Type" flags, the scan setup taken
// from the configuration's fields, and scan texts through the language files.
#include "scanner/CheckTypeManager.h"
#include "scanner/ScannerFacade.h"
#include "shell/Config.h"

namespace hw {

// The category table seen through the configuration's category interface.
class TCheckTypeFlags : public TCategoryFlags {
 public:
  explicit TCheckTypeFlags(TCheckTypeManager& table) : fTable(table) {}
  int Count() const override { return fTable.GetCount(); }
  std::wstring Section(int index) const override { return fTable.GetEntry(index).Section; }
  bool Recommended(int index) const override { return fTable.GetEntry(index).Recommended; }
  bool Checked(int index) const override { return fTable.GetEntry(index).Checked; }
  void SetChecked(int index, bool checked) override { fTable.GetEntry(index).Checked = checked; }

 private:
  TCheckTypeManager& fTable;
};

TScanSetup ScanSetupFrom(const TConfig& config);

// Category captions and composed reason texts come from the active
// language file from now on. Call while no scan runs.
void UseLanguageFilesForScanTexts();

}  // namespace hw
