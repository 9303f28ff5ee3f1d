#pragma once
// The process-wide slot behind each port accessor: the entry point installs
// the platform adapter, tests install fakes, and until then a portable
// default is created on first use. Reads are lock-free; ports are replaced
// only while no worker runs (start-up, test set-up).
#include <atomic>
#include <memory>
#include <mutex>

namespace hw {

template <class Port, class Default>
class PortSlot {
 public:
  Port& Get() {
    if (Port* p = fRaw.load(std::memory_order_acquire)) return *p;
    return *Shared();
  }
  std::shared_ptr<Port> Shared() {
    std::lock_guard l(fLock);
    if (!fPort) Install(std::make_shared<Default>());
    return fPort;
  }
  void Set(std::shared_ptr<Port> port) {
    std::lock_guard l(fLock);
    Install(std::move(port));
  }

 private:
  void Install(std::shared_ptr<Port> port) {
    fPort = std::move(port);
    fRaw.store(fPort.get(), std::memory_order_release);
  }
  std::mutex fLock;
  std::shared_ptr<Port> fPort;
  std::atomic<Port*> fRaw{nullptr};
};

}  // namespace hw
