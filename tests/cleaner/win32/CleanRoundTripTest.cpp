// A clean with backup on the real registry under Wine, put back by the
// system registry editor: every name, type and byte must come back.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>

#include "cleaner/CleanFixture.h"
#include "cleaner/CleanerFacade.h"
#include "cleaner/RestoreBackup.h"
#include "common/HardValues.h"
#include "common/RegSnapshot.h"
#include "registry/RegHelpers.h"
#include "registry/RegLinks.h"
#include "registry/win32/Win32Registry.h"
#include "shell/win32/Win32System.h"

namespace hw::test {
namespace {

// The real registry and the real registry editor; the rest of the system
// faked, so that the restore runs the editor through the system port.
class CleanRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    previousReg = RegistryShared();
    SetRegistry(real);
    auto sys = std::make_shared<FakeSystem>();
    auto realSystem = std::make_shared<Win32System>();
    sys->windowsFolder = realSystem->WindowsFolder();
    sys->onRun = [realSystem](std::wstring_view cmd) { return realSystem->RunHidden(cmd, SW_HIDE, 120000); };
    SetSystem(sys);
    SetFlags(SystemFlags{});
    SetFileSystem(nullptr);
    SetMessenger(std::make_shared<RecordingMessenger>());
  }
  void TearDown() override {
    FreeCleaner();
    SetMessenger(nullptr);
    SetRegistry(previousReg);
  }
  // A threaded clean with backup through the facade, waited for.
  void Clean(const std::vector<TResultData>& entries) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::vector<const TResultData*> ptrs;
    for (const auto& e : entries) ptrs.push_back(&e);
    ASSERT_TRUE(SetupCleaner(0, std::wstring(temp), std::wstring(temp) + L"hw-clean-roundtrip\\", true, true, ptrs));
    ASSERT_TRUE(RunCleaner());
    WaitForCleaner();
  }
  static std::wstring Stamp() {
    return std::to_wstring(std::chrono::steady_clock::now().time_since_epoch().count() % 100000000);
  }
  std::shared_ptr<Win32Registry> real = std::make_shared<Win32Registry>();
  std::shared_ptr<RegistryPort> previousReg;
};

TEST_F(CleanRoundTrip, HardValuesAndKeysComeBackIdentical) {
  const std::wstring root = L"Software\\HwCleanRoundTrip" + Stamp();
  const std::vector<HardValue> values = HardValues(true);
  SetHardValues(*real, HKEY_CURRENT_USER_, root + L"\\Values", values);
  SetHardValues(*real, HKEY_CURRENT_USER_, root + L"\\Keys\\Whole [x] = \u00e9", values);
  RegHandle h = 0;
  ASSERT_EQ(real->CreateKey(HKEY_CURRENT_USER_, root + L"\\Keys\\Empty key", regaccess::AllAccess, h), 0);
  real->CloseKey(h);
  CreateDeepTree(*real, HKEY_CURRENT_USER_, root + L"\\Keys\\Deep");

  // What the registry holds. Wine's registry editor terminates an
  // unterminated string when it imports it; a 64-bit process under Wine
  // already reads such a string terminated, a 32-bit one reads the bytes as
  // stored. Either way the restored value is the terminated string.
  RegSnapshot before;
  TakeSnapshot(*real, HKEY_CURRENT_USER_, root, before);
  for (auto& [path, value] : before) {
    auto& [type, bytes] = value;
    if (type == regtype::Sz && (bytes.size() < 2 || bytes[bytes.size() - 1] != 0 || bytes[bytes.size() - 2] != 0))
      bytes.insert(bytes.end(), {0, 0});
  }

  std::vector<TResultData> entries;
  for (const auto& v : values) entries.push_back(TickedEntry(HKEY_CURRENT_USER_, root + L"\\Values", v.name, ttRegValue));
  for (const wchar_t* k : {L"Whole [x] = \u00e9", L"Empty key", L"Deep"})
    entries.push_back(TickedEntry(HKEY_CURRENT_USER_, root + L"\\Keys\\" + k, L"", ttRegKey, false));

  Clean(entries);
  EXPECT_EQ(GetCleanBackupError(), L"");
  EXPECT_EQ(GetCleanInfo().TotalKeys, static_cast<std::int32_t>(entries.size()));
  EXPECT_EQ(GetCleanInfo().FailRemove, 0);

  RegSnapshot cleaned;
  TakeSnapshot(*real, HKEY_CURRENT_USER_, root, cleaned);
  EXPECT_EQ(cleaned.size(), 3u);   // the root, Values (now empty) and Keys (now empty)

  const std::wstring backup = GetCleanBackupPath();
  const TRestoreResult restored = RestoreRegBackup(backup);
  EXPECT_TRUE(restored.ok) << Narrow(restored.error);
  RegSnapshot after;
  TakeSnapshot(*real, HKEY_CURRENT_USER_, root, after);
  EXPECT_EQ(SnapshotDifferences(before, after), "");

  real->DeleteTree(HKEY_CURRENT_USER_, root, 0);
  FileSystem().DeleteFile(backup);
}

// A key name longer than Windows allows (Wine takes up to 256 characters,
// refuses 300 with 87), which a 256-character listing buffer cannot hold,
// inside a ticked subtree; and a registry link made with
// REG_OPTION_CREATE_LINK beside it.
TEST_F(CleanRoundTrip, ALongKeyNameIsBackedUpAndALinkIsNeverFollowed) {
  const std::wstring stamp = Stamp();
  const std::wstring root = L"Software\\HwCleanSafety" + stamp;
  const std::wstring target = L"Software\\HwCleanSafetyTarget" + stamp;
  const std::wstring longName(256, L'L');
  const auto one = Sz(L"1");
  RegHandle h = 0;
  ASSERT_EQ(real->CreateKey(HKEY_CURRENT_USER_, root + L"\\Long\\K\\" + longName + L"\\Deeper", regaccess::AllAccess, h), 0);
  real->SetValue(h, L"v", regtype::Sz, one.data(), static_cast<std::uint32_t>(one.size()));
  real->CloseKey(h);
  ASSERT_EQ(real->CreateKey(HKEY_LOCAL_MACHINE_, target, regaccess::AllAccess, h), 0);
  real->SetValue(h, L"COM1", regtype::Sz, one.data(), static_cast<std::uint32_t>(one.size()));
  real->CloseKey(h);
  ASSERT_EQ(MakeLink(*real, HKEY_CURRENT_USER_, root + L"\\Links\\Holder\\Ports", L"\\REGISTRY\\MACHINE\\" + target), 0);
  RegSnapshot before;
  TakeSnapshot(*real, HKEY_CURRENT_USER_, root + L"\\Long", before);
  ASSERT_EQ(before.count(root + L"\\Long\\K\\" + longName + L"\\Deeper\\v"), 1u);

  std::vector<TResultData> entries = {TickedEntry(HKEY_CURRENT_USER_, root + L"\\Long\\K", L"", ttRegKey),
                                      TickedEntry(HKEY_CURRENT_USER_, root + L"\\Links\\Holder", L"", ttRegKey),
                                      TickedEntry(HKEY_CURRENT_USER_, root + L"\\Links\\Holder\\Ports", L"", ttRegKey)};
  Clean(entries);
  EXPECT_EQ(GetCleanBackupError(), L"");
  EXPECT_EQ(GetCleanInfo().FailRemove, 2);   // the link and the key holding it
  EXPECT_FALSE(RegKeyExistsOrDenied(HKEY_CURRENT_USER_, root + L"\\Long\\K", false));
  EXPECT_TRUE(RegKeyIsLink(*real, HKEY_CURRENT_USER_, root + L"\\Links\\Holder\\Ports", 0));
  EXPECT_TRUE(RegValueExistsOrDenied(HKEY_LOCAL_MACHINE_, target, L"COM1", false));

  const std::wstring backup = GetCleanBackupPath();
  const TRestoreResult restored = RestoreRegBackup(backup);
  EXPECT_TRUE(restored.ok) << Narrow(restored.error);
  RegSnapshot after;
  TakeSnapshot(*real, HKEY_CURRENT_USER_, root + L"\\Long", after);
  EXPECT_EQ(SnapshotDifferences(before, after), "");

  EXPECT_EQ(real->DeleteTree(HKEY_CURRENT_USER_, root, 0), 0);   // the link goes, its target stays
  EXPECT_TRUE(RegValueExistsOrDenied(HKEY_LOCAL_MACHINE_, target, L"COM1", false));
  real->DeleteTree(HKEY_LOCAL_MACHINE_, target, 0);
  FileSystem().DeleteFile(backup);
}

// Wine's classes root shows the machine's classes only, so the user's key is
// reached at its real path alone; both are backed up and removed where they
// live and come back there.
TEST_F(CleanRoundTrip, ClassesRootEntriesAreCleanedAndRestoredAtTheirRealKeys) {
  const std::wstring stamp = Stamp();
  const std::wstring machine = L"SOFTWARE\\Classes\\HwClassMachine" + stamp;
  const std::wstring user = L"Software\\Classes\\HwClassUser" + stamp;
  SetHardValues(*real, HKEY_LOCAL_MACHINE_, machine + L"\\shell\\open", HardValues(false));
  SetHardValues(*real, HKEY_CURRENT_USER_, user, HardValues(false));
  RegSnapshot before;
  TakeSnapshot(*real, HKEY_LOCAL_MACHINE_, machine, before);
  TakeSnapshot(*real, HKEY_CURRENT_USER_, user, before);

  Clean({TickedEntry(HKEY_CLASSES_ROOT_, L"HwClassMachine" + stamp, L"", ttRegKey),
         TickedEntry(HKEY_CLASSES_ROOT_, L"HwClassUser" + stamp, L"", ttRegKey)});
  EXPECT_EQ(GetCleanBackupError(), L"");
  EXPECT_EQ(GetCleanInfo().FailRemove, 0);
  EXPECT_FALSE(RegKeyExistsOrDenied(HKEY_LOCAL_MACHINE_, machine, false));
  EXPECT_FALSE(RegKeyExistsOrDenied(HKEY_CURRENT_USER_, user, false));
  const std::wstring backup = GetCleanBackupPath();
  Bytes bytes;
  ASSERT_TRUE(FileSystem().ReadFile(backup, bytes));
  const std::wstring text = DecodeRegFile(bytes);
  EXPECT_EQ(text.find(L"[HKEY_CLASSES_ROOT"), std::wstring::npos);
  EXPECT_NE(text.find(L"[HKEY_LOCAL_MACHINE\\" + machine + L"]"), std::wstring::npos);
  EXPECT_NE(text.find(L"[HKEY_CURRENT_USER\\" + user + L"]"), std::wstring::npos);

  const TRestoreResult restored = RestoreRegBackup(backup);
  EXPECT_TRUE(restored.ok) << Narrow(restored.error);
  RegSnapshot after;
  TakeSnapshot(*real, HKEY_LOCAL_MACHINE_, machine, after);
  TakeSnapshot(*real, HKEY_CURRENT_USER_, user, after);
  EXPECT_EQ(SnapshotDifferences(before, after), "");

  real->DeleteTree(HKEY_LOCAL_MACHINE_, machine, 0);
  real->DeleteTree(HKEY_CURRENT_USER_, user, 0);
  FileSystem().DeleteFile(backup);
}

}  // namespace
}  // namespace hw::test
