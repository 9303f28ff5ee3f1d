/*
 * Both lookups turn a Win32 failure into an empty name or false; the caller gets no error code.
 */
#include "registry/win32/Win32Accounts.h"

#include <windows.h>

#include <string>

namespace hw {

std::wstring Win32Accounts::UserName() {
  DWORD len = 0;
  GetUserNameW(nullptr, &len);
  if (len == 0) return L"";
  std::wstring name(len, L'\0');
  if (!GetUserNameW(name.data(), &len)) return L"";
  // GetUserNameW counts the closing NUL in len, so "Ann" comes back as 4 and is cut to 3.
  name.resize(len > 0 ? len - 1 : 0);
  return name;
}

bool Win32Accounts::LookupAccount(std::wstring_view sidText, std::wstring& accountName) {
  // Looked up at run time: a system without it has no SID texts to convert.
  using ConvertFn = BOOL(WINAPI*)(LPCWSTR, PSID*);
  static const auto convert = reinterpret_cast<ConvertFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"advapi32.dll"), "ConvertStringSidToSidW")));
  if (!convert) return false;
  PSID sid = nullptr;
  if (!convert(std::wstring(sidText).c_str(), &sid)) return false;
  wchar_t name[512], domain[512];
  DWORD nameLen = 512, domainLen = 512;
  SID_NAME_USE use;
  const BOOL ok = LookupAccountSidW(nullptr, sid, name, &nameLen, domain, &domainLen, &use);
  // The converter allocated sid, so it is freed before ok is tested and neither outcome leaks it.
  LocalFree(sid);
  if (!ok) return false;
  accountName.assign(name, nameLen);
  return true;
}

}  // namespace hw
