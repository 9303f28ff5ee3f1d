/*
 * Gives access to the current file-system port and builds on it a replace-by-rename write,
 * alongside name matching and path splitting that work on text alone.
 */
#include "shell/FileSystemPort.h"

#include <atomic>

#include "shell/PortSlot.h"
#include "shell/StdFileSystem.h"
#include "shell/Text.h"

namespace hw {
namespace {
PortSlot<FileSystemPort, StdFileSystem> gSlot;
std::atomic<unsigned> gTempCounter{0};
}  // namespace

FileSystemPort& FileSystem() { return gSlot.Get(); }
void SetFileSystem(std::shared_ptr<FileSystemPort> port) { gSlot.Set(std::move(port)); }

bool WriteFileReplacing(std::wstring_view path, const Bytes& data, std::uint32_t* lastError) {
  FileSystemPort& fs = FileSystem();
  // The counter gives each call in this process its own name, such as "a.ini.tmp0" and then
  // "a.ini.tmp1", so simultaneous writes to one path do not share a temporary file.
  const std::wstring temp = std::wstring(path) + L".tmp" + std::to_wstring(gTempCounter.fetch_add(1));
  if (!fs.WriteFile(temp, data, false, lastError)) {
    fs.DeleteFile(temp);
    return false;
  }
  if (!fs.ReplaceFile(temp, path, lastError)) {
    fs.DeleteFile(temp);
    return false;
  }
  return true;
}

// On a mismatch the last "*" takes one more character and matching resumes after it. For "*.reg"
// and "a.b.reg", the dot after "a" matches but "b" fails against "r", so the star grows until it
// covers "a.b".
bool WildcardMatchName(std::wstring_view pattern, std::wstring_view name) {
  std::size_t p = 0, n = 0, star = std::wstring_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || FoldUpper(pattern[p]) == FoldUpper(name[n]))) {
      ++p; ++n;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      mark = n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

// A colon also ends the folder part, so "C:a.txt" gives "C:".
std::wstring ExtractFilePath(std::wstring_view path) {
  const std::size_t p = path.find_last_of(L"\\/:");
  return p == std::wstring_view::npos ? L"" : std::wstring(path.substr(0, p + 1));
}

std::wstring ExtractFileName(std::wstring_view path) {
  const std::size_t p = path.find_last_of(L"\\/:");
  return std::wstring(p == std::wstring_view::npos ? path : path.substr(p + 1));
}

}  // namespace hw
