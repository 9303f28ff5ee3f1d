#pragma once
// Win32 registry vocabulary for the portable core: handles, access masks,
// value types and status codes, with the platform's numeric values so that
// rules written against the Windows contract run unchanged on any port.
#include <cstdint>
#include <string_view>

namespace hw {

using RegHandle = std::uintptr_t;   // 0 = none; predefined roots below
using RegStatus = std::int32_t;     // Win32 LSTATUS

inline constexpr RegHandle HKEY_CLASSES_ROOT_ = 0x80000000u;
inline constexpr RegHandle HKEY_CURRENT_USER_ = 0x80000001u;
inline constexpr RegHandle HKEY_LOCAL_MACHINE_ = 0x80000002u;
inline constexpr RegHandle HKEY_USERS_ = 0x80000003u;
inline constexpr RegHandle HKEY_PERFORMANCE_DATA_ = 0x80000004u;
inline constexpr RegHandle HKEY_CURRENT_CONFIG_ = 0x80000005u;
inline constexpr RegHandle HKEY_DYN_DATA_ = 0x80000006u;

inline constexpr bool IsPredefinedRoot(RegHandle h) { return h >= 0x80000000u && h <= 0x80000006u; }

namespace regstatus {
inline constexpr RegStatus Success = 0;
inline constexpr RegStatus FileNotFound = 2;
inline constexpr RegStatus AccessDenied = 5;
inline constexpr RegStatus InvalidHandle = 6;
inline constexpr RegStatus InvalidParameter = 87;
inline constexpr RegStatus MoreData = 234;
inline constexpr RegStatus NoMoreItems = 259;
inline constexpr RegStatus BadPathName = 161;
inline constexpr RegStatus KeyDeleted = 1018;
inline constexpr RegStatus BadFormat = 1017;   // ERROR_NOT_REGISTRY_FILE
inline constexpr RegStatus PrivilegeNotHeld = 1314;
inline constexpr RegStatus NotSupported = 50;
inline constexpr RegStatus AlreadyExists = 183;
}  // namespace regstatus

// Options of RegOpenKeyExW / RegCreateKeyExW.
namespace regoption {
inline constexpr std::uint32_t CreateLink = 0x2;   // REG_OPTION_CREATE_LINK: the new key is a link
inline constexpr std::uint32_t OpenLink = 0x8;     // REG_OPTION_OPEN_LINK: open a link key, not its target
}  // namespace regoption

// A registry link is a key whose value of this name (type REG_LINK) holds
// the target's kernel path, "\REGISTRY\MACHINE\..." or "\REGISTRY\USER\...",
// in UTF-16 without a terminating NUL. Opening it opens the target.
inline constexpr wchar_t kSymbolicLinkValue[] = L"SymbolicLinkValue";

namespace regaccess {
inline constexpr std::uint32_t QueryValue = 0x0001;
inline constexpr std::uint32_t SetValue = 0x0002;
inline constexpr std::uint32_t CreateSubKey = 0x0004;
inline constexpr std::uint32_t EnumerateSubKeys = 0x0008;
inline constexpr std::uint32_t Notify = 0x0010;
inline constexpr std::uint32_t CreateLink = 0x0020;
inline constexpr std::uint32_t Wow64_64Key = 0x0100;
inline constexpr std::uint32_t Wow64_32Key = 0x0200;
inline constexpr std::uint32_t ViewMask = 0x0300;
inline constexpr std::uint32_t Delete = 0x00010000;
inline constexpr std::uint32_t ReadControl = 0x00020000;
inline constexpr std::uint32_t Read = 0x20019;        // KEY_READ
inline constexpr std::uint32_t Write = 0x20006;       // KEY_WRITE
inline constexpr std::uint32_t AllAccess = 0xF003F;   // KEY_ALL_ACCESS
}  // namespace regaccess

namespace regtype {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Sz = 1;
inline constexpr std::uint32_t ExpandSz = 2;
inline constexpr std::uint32_t Binary = 3;
inline constexpr std::uint32_t Dword = 4;
inline constexpr std::uint32_t DwordBigEndian = 5;
inline constexpr std::uint32_t Link = 6;
inline constexpr std::uint32_t MultiSz = 7;
inline constexpr std::uint32_t ResourceList = 8;
inline constexpr std::uint32_t Qword = 11;
}  // namespace regtype

// RegQueryInfoKeyW's answer. Name lengths in characters, data in bytes.
struct RegKeyInfo {
  std::uint32_t subKeys = 0;
  std::uint32_t maxSubKeyLen = 0;
  std::uint32_t values = 0;
  std::uint32_t maxValueNameLen = 0;
  std::uint32_t maxValueLen = 0;
  std::uint64_t lastWriteTime = 0;   // FILETIME as 100 ns ticks since 1601
};

// Whether a key with these counts can hold a value of this name: none of
// its names is longer than the longest. (Characters here are never fewer
// than the UTF-16 units the count is in, so this errs towards asking.)
inline bool MayHoldValue(const RegKeyInfo& info, std::wstring_view name) {
  return info.values > 0 && name.size() <= info.maxValueNameLen;
}

}  // namespace hw
