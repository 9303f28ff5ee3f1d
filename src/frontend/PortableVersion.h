#pragma once
// "Create a portable version": the program folder packed into a ZIP file
// together with the user's configuration and exclusions, so that the copy
// runs from any folder with the same settings. Window thread only.
#include <functional>
#include <string>
#include <vector>

#include "shell/Config.h"

namespace hw {

// Packs every file below `folder` (names relative to it) into `zipFile`,
// leaving out the file `skip` (the archive itself when it lies inside).
// False with a message in `error` when packing fails.
using TFolderArchiver =
    std::function<bool(const std::wstring& folder, const std::wstring& zipFile, const std::wstring& skip,
                       std::wstring& error)>;

// The archiver the program packs with; until one is installed, packing
// fails with a message saying so.
void SetFolderArchiver(TFolderArchiver archiver);
TFolderArchiver FolderArchiver();

enum class TPortableOutcome {
  Done,           // the archive is written; show it in the file manager
  DeleteFailed,   // an existing file of that name could not be deleted
  CopyFailed,     // the configuration or exclusions could not be put beside the program
  PackFailed,     // the archiver failed; `Error` holds its message
};

struct TPortableResult {
  TPortableOutcome Outcome = TPortableOutcome::Done;
  std::wstring Error;
  std::vector<std::wstring> Added;   // files put into the program folder for the archive (removed again)
};

TPortableResult MakePortableVersion(const TConfig& config, const std::wstring& zipFile,
                                    const TFolderArchiver& archive);

// The file manager's arguments that open a folder with the file selected.
std::wstring ExplorerSelectArguments(const std::wstring& file);

}  // namespace hw
