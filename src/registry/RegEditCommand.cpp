/*
 * Builds the editor's quoted command line, giving empty text before anything is assembled if a
 * path could break the quoting.
 */
#include "registry/RegEditCommand.h"

#include "shell/SystemPort.h"

namespace hw {

std::wstring RegEditFileCommand(std::wstring_view option, std::wstring_view file) {
  constexpr std::wstring_view kUnsafe = L"\"\r\n";
  if (file.empty() || file.find_first_of(kUnsafe) != std::wstring_view::npos) return L"";
  std::wstring windows = System().WindowsFolder();
  if (windows.empty() || windows.find_first_of(kUnsafe) != std::wstring::npos) return L"";
  if (windows.back() != L'\\') windows += L'\\';
  return L"\"" + windows + L"regedit.exe\" " + std::wstring(option) + L" \"" + std::wstring(file) + L"\"";
}

}  // namespace hw
