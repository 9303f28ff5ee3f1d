#include "app/hwcli/HwcliClean.h"

#include "registry/RegHelpers.h"
#include "shell/Codec.h"
#include "shell/ProgramVersion.h"
#include "shell/UninstallInfo.h"

namespace hw::cli {

int WriteVersion(std::ostream& out) {
  const TFixedFileVersion v = ProgramVersion();
  out << "Hivewarden " << ToUtf8(VersionText(v)) << "\n";
  out << "file version " << ToUtf8(FullVersionText(v)) << "\n";
  const std::wstring key = UninstallKeyPath();
  std::wstring name, version;
  const bool found = RegReadValueText(HKEY_LOCAL_MACHINE_, key, L"DisplayName", true, name);
  RegReadValueText(HKEY_LOCAL_MACHINE_, key, L"DisplayVersion", true, version);
  out << "uninstall entry HKEY_LOCAL_MACHINE\\" << ToUtf8(key) << ": ";
  if (found) out << ToUtf8(name) << " (" << ToUtf8(version) << ")\n";
  else out << "none\n";
  return 0;
}

}  // namespace hw::cli
