#include "shell/SystemPort.h"

#include "shell/FakeSystem.h"
#include "shell/PortSlot.h"

namespace hw {
namespace {
PortSlot<SystemPort, FakeSystem> gSlot;   // portable default until an entry point installs the real one
}

SystemPort& System() { return gSlot.Get(); }
void SetSystem(std::shared_ptr<SystemPort> port) { gSlot.Set(std::move(port)); }

}  // namespace hw
