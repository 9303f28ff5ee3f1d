// File existence on the real file system of 64-bit Windows (a WoW64 prefix
// under Wine): a file that only the 64-bit System32 holds is found by both
// builds. The 32-bit build sees SysWOW64 there and finds it only by
// switching redirection off, and switches it back on afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "registry/MemoryRegistry.h"
#include "scanner/FileRefs.h"
#include "shell/FakeSystem.h"
#include "shell/SystemFlags.h"
#include "shell/win32/InstallWin32.h"

namespace hw {
namespace {

class FileRedirection : public testing::Test {
 protected:
  void SetUp() override {
    InstallWin32Adapters();
    PrepareProgramValues();
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    nativeOnly = std::wstring(windows) + L"\\system32\\wow64.dll";   // WOW64's own layer: 64-bit only
  }
  void TearDown() override {
    SetSystem(std::make_shared<FakeSystem>());
    SetRegistry(std::make_shared<MemoryRegistry>());
    SetFlags(SystemFlags{});
  }
  bool VisibleWithoutSwitching() const { return GetFileAttributesW(nativeOnly.c_str()) != INVALID_FILE_ATTRIBUTES; }
  std::wstring nativeOnly;
};

TEST_F(FileRedirection, ANativeSystemFileIsFoundByEitherBuild) {
  const bool wow64Process = sizeof(void*) == 4;
  ASSERT_EQ(Flags().fileRedirection, wow64Process);
  EXPECT_EQ(VisibleWithoutSwitching(), !wow64Process) << "the 32-bit build sees SysWOW64 as System32";
  EXPECT_TRUE(FileExistsEx(nativeOnly));
  EXPECT_TRUE(FileExistsWow(nativeOnly));
  std::wstring withoutExtension = nativeOnly.substr(0, nativeOnly.size() - 4);
  EXPECT_TRUE(FileExistsEx(withoutExtension)) << "the .dll tried with redirection off";
  EXPECT_TRUE(FileExistsWow(withoutExtension));
  EXPECT_EQ(VisibleWithoutSwitching(), !wow64Process) << "redirection is back on after the tests";
  EXPECT_FALSE(FileExistsEx(nativeOnly + L".missing"));
}

}  // namespace
}  // namespace hw
