/*
 * Supplies the registry interface's calls that can be built from its other calls, and holds the
 * process-wide port. Enumerating with data and reading a whole value both come down to QueryValue,
 * so a port only has to override EnumValueData when it can do better. The accessors at the end
 * share one slot, which SetRegistry fills.
 */
#include "registry/RegistryPort.h"

#include <algorithm>

#include "registry/MemoryRegistry.h"
#include "shell/PortSlot.h"

namespace hw {

RegStatus RegistryPort::EnumValueData(RegHandle key, std::uint32_t index, std::wstring& name, std::uint32_t& type,
                                      std::vector<std::uint8_t>& data, RegStatus& readStatus) {
  const RegStatus st = EnumValue(key, index, name);
  if (st != regstatus::Success) return st;
  // A value deleted between the two calls shows up in readStatus alone, so a caller's enumeration
  // can go on to the next index.
  readStatus = ReadValue(key, name, type, data);
  return st;
}

RegStatus RegistryPort::ReadValue(RegHandle key, std::wstring_view name, std::uint32_t& type,
                                  std::vector<std::uint8_t>& data) {
  // Most values are short: one call with a buffer reads them; a longer one
  // answers 234 with its size and is read again. The value may also grow
  // between the size answer and the read; retry then.
  constexpr std::uint32_t kFirstTry = 512;
  // The caller's spare capacity is used, so a vector kept across many reads avoids the second
  // round for later long values.
  std::uint32_t size = static_cast<std::uint32_t>(std::max<std::size_t>(data.capacity(), kFirstTry));
  data.resize(size);
  RegStatus st = QueryValue(key, name, &type, data.data(), &size);
  if (st != regstatus::MoreData) {
    data.resize(st == regstatus::Success ? size : 0);
    return st;
  }
  // With a fresh vector a 600-byte value fails the 512-byte try, is asked for its size and is read
  // into 600 bytes. Four rounds bound the wait on a value that keeps growing.
  for (int attempt = 0; attempt < 4; ++attempt) {
    size = 0;
    st = QueryValue(key, name, &type, nullptr, &size);
    if (st != regstatus::Success) return st;
    data.resize(size);
    st = QueryValue(key, name, &type, data.empty() ? nullptr : data.data(), &size);
    if (st == regstatus::MoreData) continue;
    if (st == regstatus::Success) data.resize(size);
    return st;
  }
  return regstatus::MoreData;
}

RegStatus RegistryPort::OpenKeyEx(RegHandle parent, std::wstring_view subKey, std::uint32_t options,
                                  std::uint32_t access, RegHandle& result) {
  (void)options;
  return OpenKey(parent, subKey, access, result);
}

RegStatus RegistryPort::CreateKeyEx(RegHandle parent, std::wstring_view subKey, std::uint32_t options,
                                    std::uint32_t access, RegHandle& result, bool* created) {
  // Cleared before the refusal, so a caller that ignores the status is left with no stale handle.
  result = 0;
  if (options & regoption::CreateLink) return regstatus::NotSupported;
  return CreateKey(parent, subKey, access, result, created);
}

namespace {
PortSlot<RegistryPort, MemoryRegistry> gSlot;   // portable default: an empty registry
}

RegistryPort& Registry() { return gSlot.Get(); }
std::shared_ptr<RegistryPort> RegistryShared() { return gSlot.Shared(); }
void SetRegistry(std::shared_ptr<RegistryPort> port) { gSlot.Set(std::move(port)); }

}  // namespace hw
