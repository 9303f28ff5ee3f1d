#include "scanner/win32/Win32ShellItems.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstring>

namespace hw {

std::wstring Win32ShellItems::PathFromIdList(const std::vector<std::uint8_t>& list) {
  if (list.empty()) return {};
  // The shell reads the list from a block of its own allocator.
  void* block = CoTaskMemAlloc(list.size());
  if (!block) return {};
  std::memcpy(block, list.data(), list.size());
  wchar_t path[MAX_PATH + 1] = {};
  const BOOL ok = SHGetPathFromIDListW(static_cast<PCIDLIST_ABSOLUTE>(block), path);
  CoTaskMemFree(block);
  return ok ? std::wstring(path) : std::wstring();
}

}  // namespace hw
