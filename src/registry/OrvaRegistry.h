#pragma once
// One open key at a time over the registry port, with the program's one
// way of turning values into text. Short-lived: create, open, act, free;
// never shared between threads.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "registry/RegistryPort.h"

namespace hw {

// Raised only by the write operations.
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  explicit ERegistryException(const std::wstring& message);
  const std::wstring& Message() const { return fMessage; }

 private:
  std::wstring fMessage;
};

struct TRegDataInfoEx {
  std::uint32_t RegData = 0;   // value type
  std::int32_t DataSize = 0;   // bytes
};

class TOrvaRegistry {
 public:
  TOrvaRegistry();
  explicit TOrvaRegistry(RegistryPort& port);
  ~TOrvaRegistry();
  TOrvaRegistry(const TOrvaRegistry&) = delete;
  TOrvaRegistry& operator=(const TOrvaRegistry&) = delete;

  RegHandle CurrentKey() const { return FCurrentKey; }
  const std::wstring& CurrentPath() const { return FCurrentPath; }
  bool LazyWrite() const { return FLazyWrite; }
  void SetLazyWrite(bool v) { FLazyWrite = v; }
  std::int32_t LastError() const { return FLastError; }
  std::wstring LastErrorMsg() const;
  RegHandle RootKey() const { return FRootKey; }
  void SetRootKey(RegHandle root);
  std::wstring RootKeyName() const;
  std::uint32_t Access() const { return FAccess; }
  void SetAccess(std::uint32_t access) { FAccess = access; }

  bool OpenKey(std::wstring_view key, bool canCreate);
  bool OpenKeyReadOnly(std::wstring_view key);
  bool OpenKeyReadOnlyCheck(std::wstring_view key);
  void CloseKey();

  bool GetKeyInfo(RegKeyInfo& info);
  // The names of the open key's sub-keys and values. `known`: the key's
  // QueryInfoKey answer when the caller already has it (one query for a
  // key whose values and sub-keys are both listed). `stop`, when given, is
  // asked before each sub-key name and ends the list early.
  bool GetKeyNames(std::vector<std::wstring>& list, const std::function<bool()>& stop = {},
                   const RegKeyInfo* known = nullptr);
  bool GetValueNames(std::vector<std::wstring>& list, const RegKeyInfo* known = nullptr);
  // The sub-key names GetKeyNames(list, {}, &known) would list, one at a
  // time; false from `each` ends the listing.
  void ForEachKeyName(const RegKeyInfo& known, const std::function<bool(const std::wstring& name)>& each);
  // Each value of the open key, as GetValueNames lists them and ReadRaw
  // reads them, with one registry call per value where the port can.
  // `each` gets the name and, when `read`, the type and bytes; false from
  // it ends the walk. `data` is the caller's reused buffer.
  void ForEachValue(const RegKeyInfo& known, std::vector<std::uint8_t>& data,
                    const std::function<bool(const std::wstring& name, bool read, std::uint32_t type)>& each);

  bool GetDataInfo(std::wstring_view name, TRegDataInfoEx& info);
  bool ValueExists(std::wstring_view name);
  std::uint32_t GetDataType(std::wstring_view name);
  std::uint32_t GetDataTypeEx(std::wstring_view name);
  // Bytes read, or -1 on failure (also when the buffer is too small).
  int GetData(std::wstring_view name, std::uint8_t* buffer, std::uint32_t bufSize, std::uint32_t& regData);
  // The whole value; false when it cannot be queried.
  bool ReadRaw(std::wstring_view name, std::uint32_t& type, std::vector<std::uint8_t>& data);

  std::wstring ReadString(std::wstring_view name);
  std::int32_t ReadInteger(std::wstring_view name);
  bool ReadInteger(std::wstring_view name, std::int32_t& value);
  std::int64_t ReadInteger64(std::wstring_view name);
  bool ReadBool(std::wstring_view name);
  int ReadBinaryData(std::wstring_view name, std::uint8_t* buffer, int bufSize);

  void WriteString(std::wstring_view name, std::wstring_view value);
  void WriteExpandString(std::wstring_view name, std::wstring_view value);
  void WriteInteger(std::wstring_view name, std::int32_t value);
  void WriteInt64(std::wstring_view name, std::int64_t value);
  void WriteBinaryData(std::wstring_view name, const std::uint8_t* data, std::uint32_t size);
  void WriteRaw(std::wstring_view name, std::uint32_t type, const std::uint8_t* data, std::uint32_t size);
  bool DeleteValue(std::wstring_view name);

  std::wstring GetDataAsString(std::wstring_view valueName, bool prefixType = false);

 private:
  void EachKeyName(const RegKeyInfo& known, const std::function<bool()>& stop,
                   const std::function<bool(const std::wstring&)>& each);
  // Parent handle and relative name for a key text, by the leading-backslash rule.
  RegHandle ParentFor(std::wstring_view& key, bool& relative) const;
  void ChangeKey(RegHandle key, std::wstring_view path, bool relative);

  RegistryPort& fPort;
  RegHandle FCurrentKey = 0;
  RegHandle FRootKey = HKEY_CURRENT_USER_;
  bool FLazyWrite = true;
  std::wstring FCurrentPath;
  bool FCloseRootKey = false;
  std::uint32_t FAccess = regaccess::AllAccess;
  std::int32_t FLastError = 0;
};

// While one exists on a thread, that thread's sub-key listings
// (GetKeyNames, and so every helper and walk built on it) end early once
// `stop` says so. The scan worker holds one for the whole scan: a stopped
// scan ends within moments, also in the middle of listing a key with a
// hundred thousand sub-keys. Created and freed on the same thread.
class TListingStop {
 public:
  explicit TListingStop(std::function<bool()> stop);
  ~TListingStop();
  TListingStop(const TListingStop&) = delete;
  TListingStop& operator=(const TListingStop&) = delete;
  // Whether the innermost one on this thread says stop.
  static bool Requested();

 private:
  std::function<bool()> fStop;
  TListingStop* fPrevious;
};

// Rendering of raw value bytes, shared by GetDataAsString and the report
// and registration-file writers.
std::wstring RenderValueText(std::uint32_t type, const std::uint8_t* data, std::size_t size, bool prefixType);
// "0A,FF,10" -> bytes; a pair that is not hexadecimal throws std::invalid_argument.
std::vector<std::uint8_t> HexTextToBytes(std::wstring_view text);

}  // namespace hw
