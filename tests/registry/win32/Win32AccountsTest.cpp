// The accounts adapter and the user list on the real registry under Wine,
// whose prefix has one profile, the Linux user's.
#include <gtest/gtest.h>

#include "registry/AccountsPort.h"
#include "registry/RegPaths.h"
#include "registry/RegistryPort.h"
#include "registry/UserList.h"
#include "registry/win32/Win32Accounts.h"
#include "registry/win32/Win32Registry.h"

namespace hw::test {
namespace {

class RealRegistry : public testing::Test {
 protected:
  void SetUp() override {
    fPrev = RegistryShared();
    SetRegistry(std::make_shared<Win32Registry>());
    SetAccounts(std::make_shared<Win32Accounts>());
  }
  void TearDown() override {
    ClearUserList();
    SetAccounts(nullptr);
    SetRegistry(fPrev);
  }
  std::shared_ptr<RegistryPort> fPrev;
};

TEST_F(RealRegistry, ProfileListGivesTheCurrentUser) {
  Win32Accounts accounts;
  std::wstring name;
  EXPECT_FALSE(accounts.UserName().empty());
  EXPECT_FALSE(accounts.LookupAccount(L"not a sid", name));
  LoadUserList();
  ASSERT_FALSE(UserList().empty());
  int current = 0;
  for (const auto& u : UserList()) {
    EXPECT_GT(u.StringSID.size(), 8u);
    EXPECT_FALSE(u.HomeDir.empty());
    current += u.IsCurUser;
  }
  EXPECT_EQ(current, 1);
}

TEST_F(RealRegistry, PathsOpenOnTheRealRegistry) {
  EXPECT_EQ(RootOfPath(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft"), 3);
  EXPECT_EQ(RootOfPath(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\NoSuchVendorAnywhere"), 0);
  // Wine keeps the name only under CurrentControlSet, not ControlSet001,
  // so the name reads as missing there.
  EXPECT_EQ(GetRegistryComputerName(), L"");
}

}  // namespace
}  // namespace hw::test
