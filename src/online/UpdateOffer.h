#pragma once
// What the main window does with a finished update check: it records the
// check time and, for a newer build, the release-notes address; then it
// offers the upgrade through the updater beside the program, or the download
// page when there is no updater. A check started from the menu that finds
// nothing says so. Window thread only (changes the configuration).
#include <string>

#include "online/UpdateCheck.h"
#include "shell/Config.h"
#include "shell/LangText.h"

namespace hw {

inline constexpr TText kNewVersionQuestion{L"Message", L"NewVer",
                                           L"A new version is found. Do you want an upgrade now?"};
inline constexpr TText kNoNewVersion{L"Message", L"NoNewVer", L"No effective update found."};
inline constexpr wchar_t kUpdaterFile[] = L"LiveUpdate.exe";

enum class TUpdateOfferKind {
  None,
  ReportNone,        // tell the user that no update was found
  RunUpdater,        // ask; on Yes start `program` with `parameters` and close the main window
  OpenDownload,      // ask; on Yes open `program` (the download page)
};

struct TUpdateOffer {
  TUpdateOfferKind kind = TUpdateOfferKind::None;
  std::wstring program;      // the updater's path, or the download page
  std::wstring parameters;   // "\"<answer file>\" \"<language file>\""
};

// `runningBuild`: the fourth number of the program's file version.
TUpdateOffer DecideUpdateOffer(TConfig& config, int runningBuild, const TUpdateInfo& info, bool fromMenu,
                               TDateTime now);

}  // namespace hw
