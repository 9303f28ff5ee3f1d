#pragma once
// The behaviours of the system port that the core relies on, run against
// every implementation: the fake (native and Windows builds) and the Win32
// adapter (Windows build, under Wine).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/SystemPort.h"

namespace hw::contract {

// One implementation with the means to arrange its world.
struct SystemWorld {
  std::shared_ptr<SystemPort> port;
  std::wstring scratch;   // an existing empty folder, no trailing backslash
  std::function<void(const std::wstring& path, std::uint32_t attributes)> makeFile;   // an empty file
  std::function<void(const std::wstring& path)> makeFolder;
  std::function<void(const std::wstring& name, const std::wstring& value)> setEnv;
  std::function<void()> cleanup;
};

struct SystemWorldMaker {
  const char* name;
  SystemWorld (*make)();
};

class SystemContract : public testing::TestWithParam<SystemWorldMaker> {
 protected:
  void SetUp() override { w = GetParam().make(); }
  void TearDown() override {
    if (w.cleanup) w.cleanup();
  }
  SystemPort& sys() { return *w.port; }
  std::wstring In(const wchar_t* name) const { return w.scratch + L"\\" + name; }
  SystemWorld w;
};

inline std::string WorldName(const testing::TestParamInfo<SystemWorldMaker>& info) { return info.param.name; }

}  // namespace hw::contract
