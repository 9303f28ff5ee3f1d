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
#include "registry/win32/Win32Registry.h"
#include "shell/win32/Win32System.h"

namespace hw::test {
namespace {

TEST(CleanRoundTrip, HardValuesAndKeysComeBackIdentical) {
  auto real = std::make_shared<Win32Registry>();
  auto previousReg = RegistryShared();
  SetRegistry(real);
  auto sys = std::make_shared<FakeSystem>();
  auto realSystem = std::make_shared<Win32System>();
  sys->onRun = [realSystem](std::wstring_view cmd) { return realSystem->RunHidden(cmd, SW_HIDE, 120000); };
  SetSystem(sys);
  SetFlags(SystemFlags{});
  SetFileSystem(nullptr);
  auto messenger = std::make_shared<RecordingMessenger>();
  SetMessenger(messenger);

  const std::wstring root = L"Software\\HwCleanRoundTrip" +
                            std::to_wstring(std::chrono::steady_clock::now().time_since_epoch().count() % 100000000);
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

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring backupDir = std::wstring(temp) + L"hw-clean-roundtrip\\";
  std::vector<const TResultData*> ptrs;
  for (const auto& e : entries) ptrs.push_back(&e);
  ASSERT_TRUE(SetupCleaner(0, std::wstring(temp), backupDir, true, true, ptrs));
  ASSERT_TRUE(RunCleaner());
  WaitForCleaner();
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
  FreeCleaner();
  SetMessenger(nullptr);
  SetRegistry(previousReg);
}

}  // namespace
}  // namespace hw::test
