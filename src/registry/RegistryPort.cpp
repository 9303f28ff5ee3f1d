#include "registry/RegistryPort.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "registry/MemoryRegistry.h"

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

namespace {
std::mutex gPortMutex;
std::shared_ptr<RegistryPort> gPort;
// Lock-free fast path for the hot accessor; ports are only replaced while
// no worker runs (start-up, test set-up).
std::atomic<RegistryPort*> gRaw{nullptr};
}  // namespace

std::shared_ptr<RegistryPort> RegistryShared() {
  std::lock_guard lock(gPortMutex);
  if (!gPort) {
    gPort = std::make_shared<MemoryRegistry>();  // portable default: an empty registry
    gRaw.store(gPort.get(), std::memory_order_release);
  }
  return gPort;
}

RegistryPort& Registry() {
  if (RegistryPort* p = gRaw.load(std::memory_order_acquire)) return *p;
  return *RegistryShared();
}

void SetRegistry(std::shared_ptr<RegistryPort> port) {
  std::lock_guard lock(gPortMutex);
  gPort = std::move(port);
  gRaw.store(gPort.get(), std::memory_order_release);
}

}  // namespace hw
