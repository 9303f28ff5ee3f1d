// Putting a backup back: the registry editor by its full path, and keys of
// a user profile whose hive is not loaded.
#include <gtest/gtest.h>

#include "cleaner/CleanFixture.h"
#include "cleaner/RestoreBackup.h"
#include "registry/UserList.h"

namespace hw::test {
namespace {

// Restores a backup through a faked system, where the onRun callback stands in for the registry
// editor and the hive of a user profile is a file known to the in-memory registry. If the backup
// names keys of a profile that is not loaded, the order is to load the hive, run the editor and
// unload the hive. If the load fails, the editor must not run.
constexpr wchar_t kBobSid[] = L"S-1-5-21-1-2-3-1001";

class RestoreBackupTest : public CleanFixture {
 public:
  void SetUp() override {
    CleanFixture::SetUp();
    UserList() = {TUserInfo{false, L"Bob", kBobSid, L"%SystemDrive%\\Users\\Bob", false}};
    // The profile path is stored with %SystemDrive%, so it must be expanded to C:\Users\Bob before
    // the hive file registered below can be found.
    sys->SetEnv(L"SystemDrive", L"C:");
    // An empty hive is enough, as the tests only look at whether it is loaded.
    MemoryRegistry hiveSource;
    ASSERT_TRUE(reg().AddHiveFile(L"C:\\Users\\Bob\\NtUser.dat", hiveSource, HKEY_CURRENT_USER_, L""));
  }
  void TearDown() override {
    // The user list is global and would otherwise carry Bob into later tests.
    UserList().clear();
    CleanFixture::TearDown();
  }
  std::wstring WriteBackup(std::wstring_view body) {
    const std::wstring file = Dir() + L"backup.reg";
    StdFileSystem().WriteFile(file, EncodeText(L"Windows Registry Editor Version 5.00\r\n\r\n" + std::wstring(body),
                                               TextEncoding::Utf16Le));
    return file;
  }
  // A loaded profile hive appears under HKEY_USERS as a key named by its SID.
  bool BobLoaded() { return KeyExists(HKEY_USERS_, kBobSid); }
};

TEST_F(RestoreBackupTest, TheEditorIsStartedByItsFullPath) {
  EXPECT_EQ(RegEditImportCommand(L"C:\\b\\x.reg"), L"\"C:\\Windows\\regedit.exe\" /s \"C:\\b\\x.reg\"");
  sys->windowsFolder = L"D:\\WIN\\";
  EXPECT_EQ(RegEditImportCommand(L"C:\\b\\x.reg"), L"\"D:\\WIN\\regedit.exe\" /s \"C:\\b\\x.reg\"");
  // A quote inside the path would end the quoted argument early, so no command is built.
  EXPECT_EQ(RegEditImportCommand(L"C:\\b\"x.reg"), L"");
  sys->windowsFolder = L"";   // unknown: nothing is started by a bare name
  EXPECT_EQ(RegEditImportCommand(L"C:\\b\\x.reg"), L"");
}

TEST_F(RestoreBackupTest, AnUnloadedProfileHiveIsLoadedForTheImportAndUnloadedAfter) {
  const std::wstring file = WriteBackup(std::wstring(L"[HKEY_USERS\\") + kBobSid + L"\\Software\\App]\r\n\"v\"=\"1\"\r\n");
  bool loadedDuringImport = false;
  sys->onRun = [&](std::wstring_view) -> std::int64_t {
    // The state is noted while the editor would be running; after the restore returns, the hive is
    // unloaded again.
    loadedDuringImport = BobLoaded();
    LoadRegFile(reg(), file);
    return 0;
  };
  const TRestoreResult r = RestoreRegBackup(file);
  EXPECT_TRUE(r.ok) << Narrow(r.error);
  EXPECT_TRUE(loadedDuringImport);
  EXPECT_FALSE(BobLoaded());
}

TEST_F(RestoreBackupTest, AProfileHiveThatCannotBeLoadedIsRefusedBeforeTheEditorRuns) {
  struct Case { const char* name; std::wstring sid; std::function<void()> arrange; };
  const Case cases[] = {
      {"no such profile", L"S-1-5-21-9-9-9-1009", [] {}},
      {"no privilege to load hives", kBobSid, [this] { reg().SetHivePrivilege(false); }},
  };
  for (const Case& c : cases) {
    c.arrange();
    const std::wstring file = WriteBackup(L"[HKEY_USERS\\" + c.sid + L"\\Software\\App]\r\n\"v\"=\"1\"\r\n");
    bool ran = false;
    sys->onRun = [&](std::wstring_view) -> std::int64_t { ran = true; return 0; };
    const TRestoreResult r = RestoreRegBackup(file);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_FALSE(ran) << c.name;
    EXPECT_NE(r.error.find(L"user profile " + c.sid), std::wstring::npos) << c.name << ": " << Narrow(r.error);
    // A refused restore must not leave a key for the profile under HKEY_USERS.
    EXPECT_FALSE(KeyExists(HKEY_USERS_, c.sid)) << c.name;
  }
}

}  // namespace
}  // namespace hw::test
