/*
 * Compares the builds and picks what to offer, without asking the user or starting anything
 * itself. The check time is recorded even when nothing newer is found.
 */
#include "online/UpdateOffer.h"

#include "shell/FileSystemPort.h"
#include "shell/Folders.h"

namespace hw {

TUpdateOffer DecideUpdateOffer(TConfig& config, int runningBuild, const TUpdateInfo& info, bool fromMenu,
                               TDateTime now) {
  config.CheckNewVerTime = now;
  TUpdateOffer offer;
  // A failed check carries the running build and so ends here too.
  if (runningBuild >= info.Build) {
    if (fromMenu) offer.kind = TUpdateOfferKind::ReportNone;
    return offer;
  }
  config.MemCfgFile.WriteString(L"Update", L"verinfo", info.BlogURL);
  const std::wstring updater = IncludeTrailingBackslash(config.Path) + kUpdaterFile;
  if (FileSystem().Exists(updater)) {
    offer.kind = TUpdateOfferKind::RunUpdater;
    offer.program = updater;
    // The quotes keep paths with blanks as single arguments.
    offer.parameters = L"\"" + info.InfoFile + L"\" \"" + config.LanguageFile + L"\"";
  } else {
    offer.kind = TUpdateOfferKind::OpenDownload;
    offer.program = info.DownLink;
  }
  return offer;
}

}  // namespace hw
