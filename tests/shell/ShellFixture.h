#pragma once
// Installs a fresh fake system (and the flags it implies) for each test.
#include <gtest/gtest.h>

#include <memory>

#include "shell/FakeSystem.h"
#include "shell/SystemFlags.h"
#include "shell/SystemMessage.h"

namespace hw {

class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    fake = std::make_shared<FakeSystem>();
    SetSystem(fake);
    SetFlags(ComputeFlags(*fake));
  }
  void TearDown() override {
    SetSystem(std::make_shared<FakeSystem>());
    SetFlags(SystemFlags{});
    SetDebugSink(nullptr);
  }
  void SetVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
    fake->version = OsVersion{true, major, minor, build};
    SetFlags(ComputeFlags(*fake));
  }
  std::shared_ptr<FakeSystem> fake;
};

}  // namespace hw
