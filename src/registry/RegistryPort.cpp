#include "registry/RegistryPort.h"

#include "registry/MemoryRegistry.h"
#include "shell/PortSlot.h"

namespace hw {

RegStatus RegistryPort::ReadValue(RegHandle key, std::wstring_view name, std::uint32_t& type,
                                  std::vector<std::uint8_t>& data) {
  // The value may grow between the size query and the read; retry then.
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::uint32_t size = 0;
    RegStatus st = QueryValue(key, name, &type, nullptr, &size);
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
