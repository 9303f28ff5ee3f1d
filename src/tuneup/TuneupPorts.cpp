#include "tuneup/TuneupPorts.h"

#include "shell/PortSlot.h"
#include "tuneup/FakeTuneup.h"

namespace hw {
namespace {
PortSlot<TuneupSystemPort, FakeTuneupSystem> gSystem;   // portable defaults until an entry point installs the real ones
PortSlot<MachineProbePort, FakeMachineProbes> gProbes;
}  // namespace

TuneupSystemPort& TuneupSystem() { return gSystem.Get(); }
void SetTuneupSystem(std::shared_ptr<TuneupSystemPort> port) { gSystem.Set(std::move(port)); }
MachineProbePort& MachineProbes() { return gProbes.Get(); }
void SetMachineProbes(std::shared_ptr<MachineProbePort> port) { gProbes.Set(std::move(port)); }

}  // namespace hw
