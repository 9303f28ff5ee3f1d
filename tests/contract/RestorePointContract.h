#pragma once
// The behaviours of the restore-point port that System Restore's logic
// relies on, run against the fake (every build) and the Win32 adapter
// (under Wine). Only what can run on a real machine without harm: loading
// the client, the probe, the listing. Removal and restore are never called
// on the real adapter.
#include <gtest/gtest.h>

#include <memory>

#include "backup/RestorePointPort.h"

namespace hw::contract {

struct RestorePointMaker {
  const char* name;
  std::shared_ptr<RestorePointPort> (*make)();
};

class RestorePointContract : public testing::TestWithParam<RestorePointMaker> {
 protected:
  void SetUp() override { port = GetParam().make(); }
  std::shared_ptr<RestorePointPort> port;
};

inline std::string RestorePointName(const testing::TestParamInfo<RestorePointMaker>& info) { return info.param.name; }

}  // namespace hw::contract
