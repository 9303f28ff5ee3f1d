#include "shell/SystemPort.h"

#include "shell/FakeSystem.h"
#include "shell/PortSlot.h"

namespace hw {
namespace {
PortSlot<SystemPort, FakeSystem> gSlot;   // portable default until an entry point installs the real one
}

SystemPort& System() { return gSlot.Get(); }
void SetSystem(std::shared_ptr<SystemPort> port) { gSlot.Set(std::move(port)); }

Bytes EncodeSystemAnsi(std::wstring_view text) {
  const std::string s = System().ToAnsiCodePage(text);
  return Bytes(s.begin(), s.end());
}

}  // namespace hw
