// Console programs started hidden (a new console needs Wine's desktop, so
// these run beside the window tests).
#include <gtest/gtest.h>

#include <memory>

#include "shell/FakeSystem.h"
#include "shell/Processes.h"
#include "shell/win32/Win32System.h"

namespace hw {
namespace {

TEST(RunHidden, ReturnsTheExitCodeOrTheWaitStatus) {
  SetSystem(std::make_shared<Win32System>());
  EXPECT_EQ(RunHidden(L"cmd /c exit 7"), 7);
  EXPECT_EQ(RunHiddenPumping(L"cmd /c exit 3"), 3);
  EXPECT_EQ(RunHidden(L"C:\\no\\such\\program.exe"), -1);
  EXPECT_EQ(RunHidden(L"cmd /c ping -n 2 127.0.0.1 >nul", 0, 50), 258);   // WAIT_TIMEOUT while it runs
  SetSystem(std::make_shared<FakeSystem>());
}

}  // namespace
}  // namespace hw
