#include "app/hwcli/HwcliClean.h"

#include "registry/RegHelpers.h"
#include "shell/Codec.h"
#include "shell/ProgramVersion.h"
#include "shell/SystemFlags.h"

namespace hw::cli {

int WriteVersion(std::ostream& out) {
  const TFixedFileVersion v = ProgramVersion();
  out << "Hivewarden " << ToUtf8(VersionText(v)) << "\n";
  out << "file version " << ToUtf8(FullVersionText(v)) << "\n";
  // The entry the program refreshes after an update: the Wow6432Node one
  // for a 32-bit program on 64-bit Windows, read in the path's own view.
  const std::wstring key = Flags().fileRedirection
                               ? L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hivewarden_is1"
                               : L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hivewarden_is1";
  std::wstring name, version;
  const bool found = RegReadValueText(HKEY_LOCAL_MACHINE_, key, L"DisplayName", true, name);
  RegReadValueText(HKEY_LOCAL_MACHINE_, key, L"DisplayVersion", true, version);
  out << "uninstall entry HKEY_LOCAL_MACHINE\\" << ToUtf8(key) << ": ";
  if (found) out << ToUtf8(name) << " (" << ToUtf8(version) << ")\n";
  else out << "none\n";
  return 0;
}

}  // namespace hw::cli
