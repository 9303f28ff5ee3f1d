#pragma once
// "hwcli scan --hive KIND=FILE ... [--root FOLDER]": the scan runs on the hive
// files of an installation that is not running, read-only, with file
// references tested below FOLDER (the folder where that installation's
// system drive is reachable now). Scan and report only.
// Thread-safety: the main thread, before the scan starts.
#include <memory>
#include <string>
#include <vector>

#include "registry/hive/OfflineRegistry.h"
#include "shell/SystemPort.h"

namespace hw::cli {

struct TCliOffline {
  std::vector<hive::OfflineHive> hives;   // empty: the live registry
  std::wstring root;
  bool Active() const { return !hives.empty(); }
};

// Takes "--hive" and "--root" with their values out of `args`. False with a
// message on a malformed one, or when they come with a command other than scan.
bool TakeOfflineArgs(std::vector<std::wstring>& args, TCliOffline& offline, std::wstring& error);
// Installs the offline registry (and the rooted system view over `real`)
// as the process-wide ports. False with a message naming the unusable file.
bool InstallOffline(const TCliOffline& offline, std::shared_ptr<SystemPort> real, std::wstring& error);

}  // namespace hw::cli
