#include "shell/Folders.h"

#include "shell/SystemFlags.h"
#include "shell/SystemPort.h"

namespace hw {

std::wstring GetSpecialFolder(std::uintptr_t, int csidl) {
  if (csidl == kCsidlLocalAppDataCreate) return ExpandEnvText(L"%USERPROFILE%\\AppData\\LocalLow");
  return System().SpecialFolder(csidl);
}

std::wstring GetDesktopFolder() { return System().SpecialFolder(0); }

std::wstring GetKnownFolder(std::wstring_view guidText) { return System().KnownFolder(guidText); }

std::wstring ExpandEnvText(std::wstring_view text) {
  bool fits = false;
  std::wstring out = System().ExpandEnvironment(text, fits);
  return out.empty() || !fits ? std::wstring(text) : out;
}

std::wstring IncludeTrailingBackslash(std::wstring_view path) {
  std::wstring p(path);
  if (p.empty() || p.back() != L'\\') p += L'\\';
  return p;
}

std::wstring GetTempFolder() { return IncludeTrailingBackslash(System().TempFolder()); }

std::wstring GetWindowsFolder() { return IncludeTrailingBackslash(System().WindowsFolder()); }

void DisableWow64Redirection() {
  if (Flags().isWin64) System().DisableFsRedirection();
}

void RevertWow64Redirection() {
  if (Flags().isWin64) System().RevertFsRedirection();
}

bool CreateShortcut(std::wstring_view target, std::wstring_view arguments, std::wstring_view workDir,
                    std::wstring_view folder, std::wstring_view fileName, std::wstring_view icon) {
  if (folder.empty()) return false;
  std::wstring link(folder);
  link += L'\\';
  link += fileName;
  return System().CreateShortcut(target, arguments, workDir, link, icon);
}

}  // namespace hw
