/*
 * Turns registry port calls into Win32 calls and returns their status codes for the caller to
 * test. The class has no data members, so handle lifetime rests with the caller: a key obtained
 * from an open or create call has to go to CloseKey, and a failed one yields handle 0.
 */
#pragma once
// The registry port over advapi32.
#include "registry/RegistryPort.h"

namespace hw {

class Win32Registry : public RegistryPort {
 public:
  RegStatus OpenKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access,
                    RegHandle& result) override;
  RegStatus CreateKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access,
                      RegHandle& result, bool* created = nullptr) override;
  RegStatus OpenKeyEx(RegHandle parent, std::wstring_view subKey, std::uint32_t options, std::uint32_t access,
                      RegHandle& result) override;
  RegStatus CreateKeyEx(RegHandle parent, std::wstring_view subKey, std::uint32_t options, std::uint32_t access,
                        RegHandle& result, bool* created = nullptr) override;
  // Predefined roots are accepted and left open, so a caller can pass whatever handle it was
  // given.
  RegStatus CloseKey(RegHandle key) override;
  RegStatus FlushKey(RegHandle key) override;
  RegStatus QueryInfoKey(RegHandle key, RegKeyInfo& info) override;
  RegStatus EnumKey(RegHandle key, std::uint32_t index, std::wstring& name) override;
  RegStatus EnumValue(RegHandle key, std::uint32_t index, std::wstring& name) override;
  // The capacity of data sets the first buffer size, 512 bytes at least, so reusing one vector
  // across a loop saves second reads.
  RegStatus EnumValueData(RegHandle key, std::uint32_t index, std::wstring& name, std::uint32_t& type,
                          std::vector<std::uint8_t>& data, RegStatus& readStatus) override;
  RegStatus QueryValue(RegHandle key, std::wstring_view name, std::uint32_t* type,
                       std::uint8_t* data, std::uint32_t* size) override;
  RegStatus SetValue(RegHandle key, std::wstring_view name, std::uint32_t type,
                     const std::uint8_t* data, std::uint32_t size) override;
  RegStatus DeleteValue(RegHandle key, std::wstring_view name) override;
  // An empty subKey is rejected, so parent itself cannot be deleted this way. The first error
  // stops the walk, and sub-keys deleted before it stay deleted.
  RegStatus DeleteTree(RegHandle parent, std::wstring_view subKey, std::uint32_t view) override;
  RegStatus LoadHive(RegHandle root, std::wstring_view subKey, std::wstring_view file) override;
  RegStatus UnloadHive(RegHandle root, std::wstring_view subKey) override;
  RegStatus SaveKey(RegHandle key, std::wstring_view file) override;
  RegStatus ReplaceKey(RegHandle key, std::wstring_view subKey, std::wstring_view newFile,
                       std::wstring_view oldFile) override;
};

}  // namespace hw
