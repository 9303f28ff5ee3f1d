// The version resource on the real API: both programs of this build carry
// the project version, and the system port reads it.
#include <gtest/gtest.h>

#include <windows.h>

#include "shell/ProgramVersion.h"
#include "shell/Text.h"
#include "shell/win32/Win32System.h"

namespace hw {
namespace {

TEST(VersionResource, BothProgramsCarryTheProjectVersion) {
  Win32System system;
  const std::wstring self = system.ProgramFile();
  const std::wstring folder = self.substr(0, self.find_last_of(L'\\') + 1);
  for (const wchar_t* program : {L"hivewarden.exe", L"hwcli.exe"}) {
    const std::wstring path = folder + program;
    if (system.FileAttributes(path) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << Narrow(path) << " not built";
    TFixedFileVersion v;
    ASSERT_TRUE(system.FileVersion(path, v)) << Narrow(path);
    EXPECT_EQ(Narrow(FullVersionText(v)), HW_PROJECT_VERSION) << Narrow(path);
  }
}

TEST(VersionResource, SystemLibrariesHaveOne) {
  Win32System system;
  TFixedFileVersion v;
  ASSERT_TRUE(system.FileVersion(system.SystemFolder() + L"\\kernel32.dll", v));
  EXPECT_GE(v.Major, 5);
}

}  // namespace
}  // namespace hw
