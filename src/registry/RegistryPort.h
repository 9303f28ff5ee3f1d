#pragma once
// The operating system's registry as the core sees it. Every operation has
// the meaning and status codes of its advapi32 namesake; the memory registry
// and the Win32 adapter are both held to that by the contract tests.
// Thread-safety: implementations allow concurrent calls from several threads.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "registry/RegTypes.h"

namespace hw {

class RegistryPort {
 public:
  virtual ~RegistryPort() = default;

  // RegOpenKeyExW. An empty sub-key opens a new handle to `parent` itself.
  virtual RegStatus OpenKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access,
                            RegHandle& result) = 0;
  // RegCreateKeyExW (non-volatile, no class). `created` tells a new key from an opened one.
  virtual RegStatus CreateKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access,
                              RegHandle& result, bool* created = nullptr) = 0;
  // The same with RegOpenKeyExW's / RegCreateKeyExW's options (regoption::):
  // OpenLink opens a link key itself when it is the last element of the
  // path, CreateLink makes the new key a link. A port without links opens
  // as OpenKey does and refuses to create one (50).
  virtual RegStatus OpenKeyEx(RegHandle parent, std::wstring_view subKey, std::uint32_t options,
                              std::uint32_t access, RegHandle& result);
  virtual RegStatus CreateKeyEx(RegHandle parent, std::wstring_view subKey, std::uint32_t options,
                                std::uint32_t access, RegHandle& result, bool* created = nullptr);
  virtual RegStatus CloseKey(RegHandle key) = 0;
  virtual RegStatus FlushKey(RegHandle key) = 0;
  virtual RegStatus QueryInfoKey(RegHandle key, RegKeyInfo& info) = 0;
  // RegEnumKeyExW / RegEnumValueW: 259 past the last index.
  virtual RegStatus EnumKey(RegHandle key, std::uint32_t index, std::wstring& name) = 0;
  virtual RegStatus EnumValue(RegHandle key, std::uint32_t index, std::wstring& name) = 0;
  // RegEnumValueW with the value's type and data in the same call where the
  // port can: the enumeration's status; after a success `readStatus` is
  // ReadValue's for that name, and `type` and `data` are what it gives.
  virtual RegStatus EnumValueData(RegHandle key, std::uint32_t index, std::wstring& name, std::uint32_t& type,
                                  std::vector<std::uint8_t>& data, RegStatus& readStatus);
  // RegQueryValueExW: with data == nullptr only type and size; with a buffer
  // smaller than the value, 234 and the size needed. Either out pointer may be null.
  virtual RegStatus QueryValue(RegHandle key, std::wstring_view name, std::uint32_t* type,
                               std::uint8_t* data, std::uint32_t* size) = 0;
  virtual RegStatus SetValue(RegHandle key, std::wstring_view name, std::uint32_t type,
                             const std::uint8_t* data, std::uint32_t size) = 0;
  virtual RegStatus DeleteValue(RegHandle key, std::wstring_view name) = 0;
  // Deletes `subKey` of `parent` with its whole subtree; `view` is 0,
  // KEY_WOW64_32KEY or KEY_WOW64_64KEY. An empty sub-key is refused (87).
  // Links are not followed: a link in the subtree (or `subKey` itself when
  // it is one) is deleted as a link and its target is left alone.
  virtual RegStatus DeleteTree(RegHandle parent, std::wstring_view subKey, std::uint32_t view) = 0;
  // Hives: RegLoadKeyW / RegUnLoadKeyW under HKEY_USERS or HKEY_LOCAL_MACHINE,
  // RegSaveKeyExW (latest format) and RegReplaceKeyW.
  virtual RegStatus LoadHive(RegHandle root, std::wstring_view subKey, std::wstring_view file) = 0;
  virtual RegStatus UnloadHive(RegHandle root, std::wstring_view subKey) = 0;
  virtual RegStatus SaveKey(RegHandle key, std::wstring_view file) = 0;
  virtual RegStatus ReplaceKey(RegHandle key, std::wstring_view subKey, std::wstring_view newFile,
                               std::wstring_view oldFile) = 0;

  // Convenience over QueryValue: the whole value in one call.
  RegStatus ReadValue(RegHandle key, std::wstring_view name, std::uint32_t& type,
                      std::vector<std::uint8_t>& data);
};

// The process-wide registry. The entry point installs the Win32 adapter,
// tests install a memory registry.
RegistryPort& Registry();
void SetRegistry(std::shared_ptr<RegistryPort> port);
std::shared_ptr<RegistryPort> RegistryShared();

}  // namespace hw
