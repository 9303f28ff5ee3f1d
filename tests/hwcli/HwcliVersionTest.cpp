// "hwcli version": what the installer test compares with the installed
// program's resource and with the uninstall entry the installer wrote.
#include <gtest/gtest.h>

#include <sstream>

#include "app/hwcli/HwcliClean.h"
#include "common/RegFixture.h"
#include "shell/FakeSystem.h"
#include "shell/SystemFlags.h"

namespace hw::cli {
namespace {

class HwcliVersion : public ::testing::Test {
 protected:
  void SetUp() override {
    sys = std::make_shared<FakeSystem>();
    sys->AddFile(sys->programFile);
    sys->SetFileVersion(sys->programFile, {11, 3, 3, 735});
    SetSystem(sys);
    SetFlags(ComputeFlags(*sys));
  }
  void TearDown() override {
    SetSystem(std::make_shared<FakeSystem>());
    SetFlags(SystemFlags{});
  }
  std::string Output() {
    std::ostringstream out;
    EXPECT_EQ(WriteVersion(out), 0);
    return out.str();
  }
  std::shared_ptr<FakeSystem> sys;
};

TEST_F(HwcliVersion, ShowsTheVersionAndTheEntryOfThisBitness) {
  test::MemoryRegistryScope reg(
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hivewarden_is1]\n"
      L"\"DisplayName\"=\"Hivewarden 11.33\"\n"
      L"\"DisplayVersion\"=\"11.33\"\n");
  EXPECT_EQ(Output(),
            "Hivewarden 11.33.735\n"
            "file version 11.3.3.735\n"
            "uninstall entry HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
            "Hivewarden_is1: Hivewarden 11.33 (11.33)\n");
  // A 32-bit program on 64-bit Windows looks at the Wow6432Node entry, which is missing here.
  sys->wow64 = true;
  sys->is64BitProcess = false;
  SetFlags(ComputeFlags(*sys));
  EXPECT_NE(Output().find("Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hivewarden_is1: none\n"),
            std::string::npos);
}

}  // namespace
}  // namespace hw::cli
