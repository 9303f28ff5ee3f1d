/*
 * Answers folder and path questions through the system port and tidies what comes back, so that
 * the temporary and Windows folders end in a backslash and a name can be appended directly.
 * WriteFreshTempFile starts from that folder, checks it and writes through the file-system port.
 * The two redirection calls test the same flag, so they work as a pair.
 */
#include "shell/Folders.h"

#include <random>

#include "shell/FileSystemPort.h"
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
  // An empty path becomes "\" alone, which is why WriteFreshTempFile wants at least two characters
  // before it uses the folder.
  if (p.empty() || p.back() != L'\\') p += L'\\';
  return p;
}

std::wstring GetTempFolder() { return IncludeTrailingBackslash(System().TempFolder()); }

std::wstring WriteFreshTempFile(std::wstring_view prefix, int letters, std::wstring_view extension, const Bytes& data) {
  const std::wstring folder = IncludeTrailingBackslash(GetTempFolder());
  if (folder.size() < 2 || folder.find(L'%') != std::wstring::npos || !FileSystem().IsDirectory(folder)) return L"";
  // One generator per thread, seeded on first use, needs no lock.
  static thread_local std::mt19937 gen{std::random_device{}()};
  std::uniform_int_distribution<int> letter(0, 25);
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::wstring path = folder + std::wstring(prefix);
    for (int i = 0; i < letters; ++i) path += static_cast<wchar_t>(L'a' + letter(gen));
    path += extension;
    if (FileSystem().Exists(path)) continue;   // fresh names only: never overwrite someone's file
    // A failed write ends the search at once; only a taken name leads to another attempt.
    return FileSystem().WriteFile(path, data) ? path : L"";
  }
  return L"";
}

std::wstring GetWindowsFolder() { return IncludeTrailingBackslash(System().WindowsFolder()); }

void DisableWow64Redirection() {
  if (Flags().isWin64) System().DisableFsRedirection();
}

void RevertWow64Redirection() {
  if (Flags().isWin64) System().RevertFsRedirection();
}

bool CreateShortcut(std::wstring_view target, std::wstring_view arguments, std::wstring_view workDir,
                    std::wstring_view folder, std::wstring_view fileName, std::wstring_view icon) {
  // Without this test the link path would start with "\", the root of the current drive.
  if (folder.empty()) return false;
  std::wstring link(folder);
  link += L'\\';
  link += fileName;
  return System().CreateShortcut(target, arguments, workDir, link, icon);
}

}  // namespace hw
