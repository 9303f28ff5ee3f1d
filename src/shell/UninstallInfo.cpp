/*
 * Rewrites the two version texts of the program's existing uninstall entry, taking one key path
 * both to choose the registry view and to open the key, so that the two agree.
 */
#include "shell/UninstallInfo.h"

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "shell/SystemFlags.h"

namespace hw {

const wchar_t* UninstallKeyPath() { return Flags().fileRedirection ? kUninstallKeyWow : kUninstallKey; }

void UpdateUninstallInfo(const TFixedFileVersion& version) {
  const std::wstring text = UninstallVersionText(version);
  const wchar_t* key = UninstallKeyPath();
  try {
    TOrvaRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE_);
    reg.SetAccess(RegAccessFor(key, false));
    // An entry that cannot be opened ends the refresh before either value is written.
    if (!reg.OpenKey(key, false)) return;
    reg.WriteString(L"DisplayName", L"Hivewarden " + text);
    reg.WriteString(L"DisplayVersion", text);
  } catch (const ERegistryException&) {
    // Ignored: the entry keeps its old texts.
  }
}

}  // namespace hw
