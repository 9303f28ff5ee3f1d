/*
 * Classifies an open registry key as volatile, link or stored by asking ntdll for its flags; a key
 * that cannot be asked about, or gets a short answer, comes out as Unknown.
 */
#include "defrag/win32/Win32LiveKeys.h"

#include <windows.h>

namespace hw {
namespace {

struct KeyFlagsInformation {
  ULONG wow64Flags;
  ULONG keyFlags;      // 1: volatile, 2: symbolic link
  ULONG controlFlags;
};
constexpr int kKeyFlagsInformation = 5;
using NtQueryKeyFn = LONG(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);

NtQueryKeyFn QueryKey() {
  static const NtQueryKeyFn fn = reinterpret_cast<NtQueryKeyFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
  return fn;
}

}  // namespace

LiveKeyPort::Kind Win32LiveKeys::KindOf(RegHandle key) {
  // Predefined roots are no kernel handles; they are never volatile or links.
  if (IsPredefinedRoot(key) || !QueryKey()) return Kind::Unknown;
  KeyFlagsInformation info{};
  ULONG length = 0;
  const LONG status = QueryKey()(reinterpret_cast<HANDLE>(key), kKeyFlagsInformation, &info, sizeof info, &length);
  // A short answer may end before keyFlags, whose zero would then read as Stored.
  if (status < 0 || length < sizeof info) return Kind::Unknown;
  // With both bits set (value 3) the answer is Volatile, since that bit is tested first.
  if (info.keyFlags & 1) return Kind::Volatile;
  if (info.keyFlags & 2) return Kind::Link;
  return Kind::Stored;
}

}  // namespace hw
