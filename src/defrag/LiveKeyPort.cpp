/*
 * Holds the process-wide source of key kinds; until SetLiveKeys installs a port, the fallback
 * answers Unknown for every key.
 */
#include "defrag/LiveKeyPort.h"

#include "shell/PortSlot.h"

namespace hw {
namespace {

class UnknownKinds : public LiveKeyPort {
 public:
  Kind KindOf(RegHandle) override { return Kind::Unknown; }
};

PortSlot<LiveKeyPort, UnknownKinds>& Slot() {
  static PortSlot<LiveKeyPort, UnknownKinds> slot;
  return slot;
}

}  // namespace

LiveKeyPort& LiveKeys() { return Slot().Get(); }
void SetLiveKeys(std::shared_ptr<LiveKeyPort> port) { Slot().Set(std::move(port)); }

}  // namespace hw
