/*
 * Points a scan at hive files in place of the live registry. TakeOfflineArgs removes --hive and
 * --root from the words, so that the rest parses like an ordinary command; InstallOffline then
 * mounts the files and replaces the process-wide ports.
 */
#include "app/hwcli/HwcliHive.h"

#include "registry/hive/OfflineSystem.h"

namespace hw::cli {

bool TakeOfflineArgs(std::vector<std::wstring>& args, TCliOffline& offline, std::wstring& error) {
  offline = TCliOffline{};
  std::vector<std::wstring> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    if (a != L"--hive" && a != L"--root") {
      rest.push_back(a);
      continue;
    }
    if (i + 1 >= args.size() || args[i + 1].starts_with(L"--")) return error = a + L" needs a value", false;
    const std::wstring& value = args[++i];
    if (a == L"--root") {
      offline.root = value;
      continue;
    }
    hive::OfflineHive h;
    if (!hive::ParseOfflineHive(value, h))
      return error = L"--hive needs SOFTWARE=FILE, SYSTEM=FILE, NTUSER=FILE or USRCLASS=FILE, not " + value, false;
    offline.hives.push_back(std::move(h));
  }
  // Checked after the loop because --root may stand before the first --hive.
  if (!offline.root.empty() && offline.hives.empty()) return error = L"--root is for scans of hive files (--hive)", false;
  if (offline.Active() && (rest.empty() || rest[0] != L"scan"))
    return error = L"hive files are only scanned: --hive goes with the scan command", false;
  // Replaced last, so after an error the caller's list is unchanged.
  args = std::move(rest);
  return true;
}

bool InstallOffline(const TCliOffline& offline, std::shared_ptr<SystemPort> real, std::wstring& error) {
  auto registry = std::make_shared<hive::OfflineRegistry>();
  // Mounting comes before either port is set: a failure leaves both as they were, and the drive
  // asked for below belongs to mounted hives.
  if (!registry->Mount(offline.hives, error)) return false;
  if (!offline.root.empty()) SetSystem(std::make_shared<hive::OfflineSystem>(real, registry->SystemDrive(), offline.root));
  SetRegistry(registry);
  return true;
}

}  // namespace hw::cli
