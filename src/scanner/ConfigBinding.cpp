/*
 * Copies the configuration's scan fields into a TScanSetup and routes scan texts through
 * Translate.
 */
#include "scanner/ConfigBinding.h"

#include "scanner/TextLookup.h"
#include "shell/Language.h"

namespace hw {

TScanSetup ScanSetupFrom(const TConfig& config) {
  TScanSetup s;
  s.UsersList = config.UsersList;
  s.AllUsers = config.AllUsers;
  s.ScanLevel = static_cast<TScanLevel>(config.ScanLevel);
  s.ParWinHandle = config.ParWinHandle;
  s.ExList = config.ExList;
  return s;
}

// Captions already stored by CheckTypes() keep their text, so call this before its first use.
void UseLanguageFilesForScanTexts() {
  SetTextLookup([](std::wstring_view section, std::wstring_view key, std::wstring_view def) {
    return Translate(section, key, def);
  });
}

}  // namespace hw
