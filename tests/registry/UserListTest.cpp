// The profile list, the current-user flag and loading other users' hives.
#include <gtest/gtest.h>

#include "common/RegFixture.h"
#include "registry/AccountsPort.h"
#include "registry/RegHelpers.h"
#include "registry/UserList.h"
#include "shell/FakeSystem.h"

namespace hw::test {
namespace {

// Builds the user list from a made-up profile list, then mounts and unmounts the hives of other
// users below HKEY_USERS. The fixture installs the registry, the accounts and the system before it
// loads the list, and the tests then set Checked, which decides whose hive is loaded. List and
// ports are process-wide, so they are reset after each test. The data covers a profile without an
// account and a path stored as expandable text.
constexpr wchar_t kProfiles[] = LR"(
[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList\S-1-5-18]
"ProfileImagePath"="%systemroot%\\system32\\config\\systemprofile"
[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList\S-1-5-21-1-2-3-1000]
"ProfileImagePath"="C:\\Users\\Alice"
[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList\S-1-5-21-1-2-3-1001]
"ProfileImagePath"="C:\\Users\\Bob"
[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList\S-1-5-21-1-2-3-1002]
"ProfileImagePath"="C:\\Users\\Ghost"
[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList\S-1-5-21-1-2-3-1003]
"ProfileImagePath"=hex(2):43,00,3a,00,5c,00,55,00,5c,00,43,00,61,00,72,00,6f,00,6c,00,00,00
)";

class UserListTest : public testing::Test {
 protected:
  void SetUp() override {
    accounts = std::make_shared<FakeAccounts>();
    accounts->userName = L"ALICE";
    // S-1-5-18 has an account and must still be left out of the list, while the SID ending in 1002
    // has none and cannot be turned into a name.
    accounts->accounts = {{L"S-1-5-18", L"SYSTEM"},
                          {L"S-1-5-21-1-2-3-1000", L"alice"},
                          {L"S-1-5-21-1-2-3-1001", L"Bob"},
                          {L"S-1-5-21-1-2-3-1003", L"Carol"}};
    SetAccounts(accounts);
    system = std::make_shared<FakeSystem>();
    SetSystem(system);
    // Comes last because the list is built from the profiles and accounts installed before it.
    LoadUserList();
  }
  void TearDown() override {
    ClearUserList();
    SetAccounts(nullptr);
    SetSystem(nullptr);
  }
  // Compares with case, unlike the test for the current user. The pointer leads into the shared
  // list and must not be used after the list is loaded again or cleared. Null means no such entry,
  // so callers assert before they read a field.
  const TUserInfo* Find(std::wstring_view name) {
    for (const auto& u : UserList())
      if (u.UserName == name) return &u;
    return nullptr;
  }
  // As a member with an initialiser it is in place before SetUp runs and is destroyed only after
  // TearDown, so the registry outlives the list built from it.
  MemoryRegistryScope scope{kProfiles};
  std::shared_ptr<FakeAccounts> accounts;
  std::shared_ptr<FakeSystem> system;
};

TEST_F(UserListTest, ListsResolvableProfilesOnly) {
  ASSERT_EQ(UserList().size(), 3u);   // not S-1-5-18, not the SID without an account
  EXPECT_EQ(CurrentUserName(), L"ALICE");
  const TUserInfo* alice = Find(L"alice");
  ASSERT_TRUE(alice);
  EXPECT_TRUE(alice->IsCurUser);   // compared without case
  // The current user starts out checked and the others do not.
  EXPECT_TRUE(alice->Checked);
  EXPECT_EQ(alice->HomeDir, L"C:\\Users\\Alice");
  const TUserInfo* bob = Find(L"Bob");
  ASSERT_TRUE(bob);
  EXPECT_FALSE(bob->IsCurUser);
  EXPECT_FALSE(bob->Checked);
  EXPECT_EQ(bob->StringSID, L"S-1-5-21-1-2-3-1001");
  const TUserInfo* carol = Find(L"Carol");
  ASSERT_TRUE(carol);
  EXPECT_EQ(carol->HomeDir, L"C:\\U\\Carol");   // expandable text read unexpanded
}

TEST_F(UserListTest, LoadsCheckedOtherHivesAndUnloadsThem) {
  MemoryRegistry hiveSource;
  RegHandle h = 0;
  ASSERT_EQ(hiveSource.CreateKey(HKEY_CURRENT_USER_, L"Software\\BobApp", regaccess::AllAccess, h), 0);
  hiveSource.CloseKey(h);
  // The file is registered under the home directory from Bob's profile plus NtUser.dat, the path
  // at which loading must look for it. The source's HKEY_CURRENT_USER_ root becomes the content of
  // the hive.
  ASSERT_TRUE(scope.reg().AddHiveFile(L"C:\\Users\\Bob\\NtUser.dat", hiveSource, HKEY_CURRENT_USER_, L""));
  for (auto& u : UserList()) u.Checked = true;   // Carol has no hive file: left out silently

  LoadUserHives();
  // The hive is mounted under the user's SID, so its Software key lies directly below that.
  EXPECT_TRUE(RegKeyExists(HKEY_USERS_, L"S-1-5-21-1-2-3-1001\\Software\\BobApp"));
  EXPECT_FALSE(RegKeyExists(HKEY_USERS_, L"S-1-5-21-1-2-3-1003"));
  EXPECT_FALSE(RegKeyExists(HKEY_USERS_, L"S-1-5-21-1-2-3-1000"));   // the current user is never loaded
  EXPECT_FALSE(system->enabledPrivileges.empty());
  // Windows lets a process load a hive only with this privilege enabled, so the request has to
  // come with the loading.
  EXPECT_EQ(system->enabledPrivileges.front(), L"SeRestorePrivilege");

  LoadUserHives();   // already there: used as it is
  // One unload is enough after two loads; the loads are not counted.
  UnloadUserHives();
  EXPECT_FALSE(RegKeyExists(HKEY_USERS_, L"S-1-5-21-1-2-3-1001"));
}

TEST_F(UserListTest, AHiveInUseStaysLoaded) {
  MemoryRegistry hiveSource;
  ASSERT_TRUE(scope.reg().AddHiveFile(L"C:\\Users\\Bob\\NtUser.dat", hiveSource, HKEY_CURRENT_USER_, L""));
  for (auto& u : UserList()) u.Checked = true;
  LoadUserHives();
  RegHandle open = 0;
  // An open handle on the mounted key is what makes the first unload fail.
  ASSERT_EQ(Registry().OpenKey(HKEY_USERS_, L"S-1-5-21-1-2-3-1001", regaccess::Read, open), 0);
  UnloadUserHives();   // fails quietly while a handle is open
  EXPECT_TRUE(RegKeyExists(HKEY_USERS_, L"S-1-5-21-1-2-3-1001"));
  Registry().CloseKey(open);
  // The second try succeeds, so a failed unload must not make the code forget that the hive is
  // still mounted.
  UnloadUserHives();
  EXPECT_FALSE(RegKeyExists(HKEY_USERS_, L"S-1-5-21-1-2-3-1001"));
}

}  // namespace
}  // namespace hw::test
