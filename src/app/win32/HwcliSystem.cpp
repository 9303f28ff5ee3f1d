/*
 * Answers the system port's questions by passing them on to Win32. String views are copied into a
 * std::wstring first, because a view need not end with the null that the Win32 calls rely on. Text
 * lookups that fail come back empty. The calls stand alone except for the redirection pair, which
 * shares one saved value.
 */
#include "app/win32/HwcliSystem.h"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

// The port names its call after the Win32 function, which the headers rename.
#undef QueryDosDevice

namespace hw {

OsVersion HwcliSystem::Version() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  OsVersion v;
  // Looked up at run time because RtlGetVersion reports the real Windows version, whatever the
  // program's manifest declares. If it is missing or fails, the default OsVersion is returned.
  auto fn = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (fn && fn(&info) == 0) v = OsVersion{true, info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
  return v;
}

// On failure wow64 is left as the caller set it.
bool HwcliSystem::IsWow64Process(bool& wow64) {
  BOOL w = FALSE;
  if (!::IsWow64Process(GetCurrentProcess(), &w)) return false;
  wow64 = w != FALSE;
  return true;
}

bool HwcliSystem::IsAdministrator() {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  // Builds the SID of the built-in Administrators group, S-1-5-32-544. The membership check counts
  // only enabled groups, so an administrator running without elevation gets false.
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &admins))
    return false;
  BOOL member = FALSE;
  if (!CheckTokenMembership(nullptr, admins, &member)) member = FALSE;
  FreeSid(admins);
  return member != FALSE;
}

std::uint32_t HwcliSystem::FileAttributes(std::wstring_view path, std::uint32_t* lastError) {
  const std::wstring p(path);
  const DWORD attrs = GetFileAttributesW(p.c_str());
  // Read right after the call, before another one can overwrite it. Success stores 0 explicitly,
  // since a successful call need not reset the last error.
  if (lastError) *lastError = attrs == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
  return attrs;
}

std::uint32_t HwcliSystem::DriveType(std::wstring_view root) {
  const std::wstring r(root);
  return GetDriveTypeW(r.c_str());
}

std::wstring HwcliSystem::QueryDosDevice(std::wstring_view drive) {
  const std::wstring d(drive);
  wchar_t buf[1024];
  const DWORD n = QueryDosDeviceW(d.c_str(), buf, 1024);
  // The buffer holds a list of null-terminated strings, and the copy stops at the first null. A
  // list too long for the buffer returns 0 and so gives an empty string.
  return n ? std::wstring(buf) : std::wstring();   // the first target
}

// Redirection is a per-thread setting, so disable and revert belong on the same thread, in that
// order and not nested: a second disable overwrites the value that revert needs.
bool HwcliSystem::DisableFsRedirection() { return Wow64DisableWow64FsRedirection(&fOldRedirection) != FALSE; }
bool HwcliSystem::RevertFsRedirection() { return Wow64RevertWow64FsRedirection(fOldRedirection) != FALSE; }

std::wstring HwcliSystem::KnownFolder(std::wstring_view guidText) {
  const std::wstring g(guidText);
  GUID id;
  if (FAILED(CLSIDFromString(g.c_str(), &id))) return {};
  PWSTR path = nullptr;
  std::wstring out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) out = path;
  // Needed after a failure too, and harmless on null.
  CoTaskMemFree(path);
  return out;
}

std::wstring HwcliSystem::SpecialFolder(int csidl) {
  wchar_t buf[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf))) return {};
  return buf;
}

std::wstring HwcliSystem::GetEnv(std::wstring_view name) {
  const std::wstring n(name);
  const DWORD size = GetEnvironmentVariableW(n.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring v(size, L'\0');
  const DWORD got = GetEnvironmentVariableW(n.c_str(), v.data(), size);
  // The first call counts the closing null and the second does not: for "abc" they return 4 and 3,
  // leaving 3 characters. If the variable grew in between, got is at least size and the result is
  // empty.
  v.resize(got < size ? got : 0);
  return v;
}

}  // namespace hw
