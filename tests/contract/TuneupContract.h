#pragma once
// The behaviours of the tuneup ports that the engine and the probes rely
// on, run against the fakes (native and Windows builds) and the Win32
// adapters (under Wine). Nothing here changes the machine's settings.
#include <gtest/gtest.h>

#include <memory>

#include "tuneup/TuneupPorts.h"

namespace hw::contract {

struct TuneupWorld {
  std::shared_ptr<TuneupSystemPort> system;
  std::shared_ptr<MachineProbePort> probes;
};

struct TuneupWorldMaker {
  const char* name;
  TuneupWorld (*make)();
};

class TuneupContract : public testing::TestWithParam<TuneupWorldMaker> {
 protected:
  void SetUp() override { w = GetParam().make(); }
  TuneupWorld w;
};

inline std::string TuneupWorldName(const testing::TestParamInfo<TuneupWorldMaker>& info) { return info.param.name; }

}  // namespace hw::contract
