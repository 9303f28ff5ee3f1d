#include "shell/SystemPort.h"

#include <atomic>
#include <mutex>

#include "shell/FakeSystem.h"

namespace hw {
namespace {
std::mutex gLock;
std::shared_ptr<SystemPort> gPort;
std::atomic<SystemPort*> gRaw{nullptr};
}  // namespace

SystemPort& System() {
  if (SystemPort* p = gRaw.load(std::memory_order_acquire)) return *p;
  std::lock_guard l(gLock);
  if (!gPort) {
    gPort = std::make_shared<FakeSystem>();   // portable default until an entry point installs the real one
    gRaw.store(gPort.get(), std::memory_order_release);
  }
  return *gPort;
}

void SetSystem(std::shared_ptr<SystemPort> port) {
  std::lock_guard l(gLock);
  gPort = std::move(port);
  gRaw.store(gPort.get(), std::memory_order_release);
}

}  // namespace hw
