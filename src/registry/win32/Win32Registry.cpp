#include "registry/win32/Win32Registry.h"

#include <windows.h>

#include <string>

namespace hw {
namespace {

HKEY ToHkey(RegHandle h) {
  // Predefined roots are sign-extended 32-bit values on 64-bit Windows.
  if (IsPredefinedRoot(h))
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(static_cast<ULONG>(h))));
  return reinterpret_cast<HKEY>(h);
}

RegHandle FromHkey(HKEY k) { return reinterpret_cast<RegHandle>(k); }

extern "C" LONG NTAPI NtDeleteKey(HANDLE key);
extern "C" ULONG NTAPI RtlNtStatusToDosError(LONG status);

constexpr int kMaxDepth = 512;   // the registry's own nesting limit

// Deletes an open key (opened as a link) after its sub-keys. A link has no
// sub-keys of its own, so it is deleted and its target never entered.
LSTATUS DeleteOpenedTree(HKEY key, DWORD view, int depth) {
  if (depth > kMaxDepth) return ERROR_INVALID_PARAMETER;
  std::wstring name;
  for (;;) {
    DWORD maxLen = 0;
    LSTATUS st = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &maxLen, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
    if (st != ERROR_SUCCESS) return st;
    name.assign(static_cast<std::size_t>(maxLen) + 1, L'\0');
    DWORD len = static_cast<DWORD>(name.size());
    // Index 0 each time: deleting a sub-key moves the next one up.
    st = RegEnumKeyExW(key, 0, name.data(), &len, nullptr, nullptr, nullptr, nullptr);
    if (st == ERROR_NO_MORE_ITEMS) break;
    if (st != ERROR_SUCCESS) return st;
    name.resize(len);
    HKEY sub = nullptr;
    st = RegOpenKeyExW(key, name.c_str(), REG_OPTION_OPEN_LINK, KEY_ALL_ACCESS | view, &sub);
    if (st != ERROR_SUCCESS) return st;
    st = DeleteOpenedTree(sub, view, depth + 1);
    RegCloseKey(sub);
    if (st != ERROR_SUCCESS) return st;
  }
  const LONG ns = NtDeleteKey(key);
  return ns == 0 ? ERROR_SUCCESS : static_cast<LSTATUS>(RtlNtStatusToDosError(ns));
}

// Win32 wants NUL-terminated names; a name is cut at an embedded NUL, as
// the API itself would see it.
std::wstring Z(std::wstring_view s) {
  const std::size_t p = s.find(L'\0');
  return std::wstring(p == std::wstring_view::npos ? s : s.substr(0, p));
}

}  // namespace

RegStatus Win32Registry::OpenKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access,
                                 RegHandle& result) {
  return OpenKeyEx(parent, subKey, 0, access, result);
}

RegStatus Win32Registry::OpenKeyEx(RegHandle parent, std::wstring_view subKey, std::uint32_t options,
                                   std::uint32_t access, RegHandle& result) {
  HKEY k = nullptr;
  const LSTATUS st = RegOpenKeyExW(ToHkey(parent), Z(subKey).c_str(), options, access, &k);
  result = st == ERROR_SUCCESS ? FromHkey(k) : 0;
  return st;
}

RegStatus Win32Registry::CreateKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access,
                                   RegHandle& result, bool* created) {
  return CreateKeyEx(parent, subKey, 0, access, result, created);
}

RegStatus Win32Registry::CreateKeyEx(RegHandle parent, std::wstring_view subKey, std::uint32_t options,
                                     std::uint32_t access, RegHandle& result, bool* created) {
  HKEY k = nullptr;
  DWORD disposition = 0;
  const LSTATUS st = RegCreateKeyExW(ToHkey(parent), Z(subKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE | options,
                                     access, nullptr, &k, &disposition);
  result = st == ERROR_SUCCESS ? FromHkey(k) : 0;
  if (created) *created = st == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
  return st;
}

RegStatus Win32Registry::CloseKey(RegHandle key) {
  if (IsPredefinedRoot(key)) return ERROR_SUCCESS;
  return RegCloseKey(ToHkey(key));
}

RegStatus Win32Registry::FlushKey(RegHandle key) { return RegFlushKey(ToHkey(key)); }

RegStatus Win32Registry::QueryInfoKey(RegHandle key, RegKeyInfo& info) {
  info = RegKeyInfo{};
  DWORD subKeys = 0, maxSub = 0, values = 0, maxValName = 0, maxData = 0;
  FILETIME ft{};
  const LSTATUS st = RegQueryInfoKeyW(ToHkey(key), nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr,
                                      &values, &maxValName, &maxData, nullptr, &ft);
  if (st != ERROR_SUCCESS) return st;
  info.subKeys = subKeys;
  info.maxSubKeyLen = maxSub;
  info.values = values;
  info.maxValueNameLen = maxValName;
  info.maxValueLen = maxData;
  info.lastWriteTime = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return st;
}

RegStatus Win32Registry::EnumKey(RegHandle key, std::uint32_t index, std::wstring& name) {
  // Windows keeps key names to 255 characters, but other registries (Wine,
  // loaded hives) hold longer ones: on "more data" the buffer is sized from
  // the key's longest sub-key name and the call repeated.
  wchar_t small[256];
  DWORD len = 256;
  LSTATUS st = RegEnumKeyExW(ToHkey(key), index, small, &len, nullptr, nullptr, nullptr, nullptr);
  if (st == ERROR_SUCCESS) {
    name.assign(small, len);
    return st;
  }
  name.clear();
  for (int attempt = 0; st == ERROR_MORE_DATA && attempt < 4; ++attempt) {
    DWORD maxLen = 0;
    const LSTATUS info = RegQueryInfoKeyW(ToHkey(key), nullptr, nullptr, nullptr, nullptr, &maxLen, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr);
    if (info != ERROR_SUCCESS) return info;
    std::wstring buf(static_cast<std::size_t>(maxLen) + 1 + attempt * 256u, L'\0');
    len = static_cast<DWORD>(buf.size());
    st = RegEnumKeyExW(ToHkey(key), index, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
    if (st == ERROR_SUCCESS) name.assign(buf.data(), len);
  }
  return st;
}

RegStatus Win32Registry::EnumValue(RegHandle key, std::uint32_t index, std::wstring& name) {
  // Most names fit the small buffer; value names go to 16,383 characters.
  wchar_t small[256];
  DWORD len = 256;
  LSTATUS st = RegEnumValueW(ToHkey(key), index, small, &len, nullptr, nullptr, nullptr, nullptr);
  if (st == ERROR_SUCCESS) {
    name.assign(small, len);
    return st;
  }
  name.clear();
  if (st != ERROR_MORE_DATA) return st;
  std::wstring buf(16384, L'\0');
  len = static_cast<DWORD>(buf.size());
  st = RegEnumValueW(ToHkey(key), index, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
  if (st == ERROR_SUCCESS) name.assign(buf.data(), len);
  return st;
}

RegStatus Win32Registry::EnumValueData(RegHandle key, std::uint32_t index, std::wstring& name, std::uint32_t& type,
                                       std::vector<std::uint8_t>& data, RegStatus& readStatus) {
  // One call for a short name and value, the common case; a longer name or
  // value (ERROR_MORE_DATA does not say which) is read in two.
  wchar_t small[256];
  DWORD len = 256, t = 0;
  DWORD size = static_cast<DWORD>(std::max<std::size_t>(data.capacity(), 512));
  data.resize(size);
  const LSTATUS st = RegEnumValueW(ToHkey(key), index, small, &len, nullptr, &t, data.data(), &size);
  if (st == ERROR_SUCCESS) {
    name.assign(small, len);
    type = t;
    data.resize(size);
    readStatus = ERROR_SUCCESS;
    return st;
  }
  data.clear();
  if (st != ERROR_MORE_DATA) {
    name.clear();
    return st;
  }
  return RegistryPort::EnumValueData(key, index, name, type, data, readStatus);
}

RegStatus Win32Registry::QueryValue(RegHandle key, std::wstring_view name, std::uint32_t* type,
                                    std::uint8_t* data, std::uint32_t* size) {
  DWORD t = 0;
  DWORD sz = size ? *size : 0;
  const LSTATUS st = RegQueryValueExW(ToHkey(key), Z(name).c_str(), nullptr, &t, data, size ? &sz : nullptr);
  if (type) *type = t;
  if (size) *size = sz;
  return st;
}

RegStatus Win32Registry::SetValue(RegHandle key, std::wstring_view name, std::uint32_t type,
                                  const std::uint8_t* data, std::uint32_t size) {
  return RegSetValueExW(ToHkey(key), Z(name).c_str(), 0, type, data, size);
}

RegStatus Win32Registry::DeleteValue(RegHandle key, std::wstring_view name) {
  return RegDeleteValueW(ToHkey(key), Z(name).c_str());
}

RegStatus Win32Registry::DeleteTree(RegHandle parent, std::wstring_view subKey, std::uint32_t view) {
  const std::wstring sub = Z(subKey);
  if (sub.empty()) return ERROR_INVALID_PARAMETER;
  // RegDeleteTreeW and RegDeleteKeyExW open each key normally, which
  // follows a link and deletes its target. Every key is opened as a link
  // instead and deleted through its own handle, sub-keys first.
  HKEY k = nullptr;
  const LSTATUS st = RegOpenKeyExW(ToHkey(parent), sub.c_str(), REG_OPTION_OPEN_LINK, KEY_ALL_ACCESS | view, &k);
  if (st != ERROR_SUCCESS) return st;
  const LSTATUS done = DeleteOpenedTree(k, view, 0);
  RegCloseKey(k);
  return done;
}

RegStatus Win32Registry::LoadHive(RegHandle root, std::wstring_view subKey, std::wstring_view file) {
  return RegLoadKeyW(ToHkey(root), Z(subKey).c_str(), Z(file).c_str());
}

RegStatus Win32Registry::UnloadHive(RegHandle root, std::wstring_view subKey) {
  return RegUnLoadKeyW(ToHkey(root), Z(subKey).c_str());
}

RegStatus Win32Registry::SaveKey(RegHandle key, std::wstring_view file) {
  return RegSaveKeyExW(ToHkey(key), Z(file).c_str(), nullptr, REG_LATEST_FORMAT);
}

RegStatus Win32Registry::ReplaceKey(RegHandle key, std::wstring_view subKey, std::wstring_view newFile,
                                    std::wstring_view oldFile) {
  const std::wstring sub = Z(subKey);
  return RegReplaceKeyW(ToHkey(key), sub.empty() ? nullptr : sub.c_str(), Z(newFile).c_str(), Z(oldFile).c_str());
}

}  // namespace hw
