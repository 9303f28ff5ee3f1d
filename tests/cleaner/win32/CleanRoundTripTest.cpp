// A clean with backup on the real registry under Wine, put back by the
// system registry editor: every name, type and byte must come back.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>

#include "cleaner/CleanFixture.h"
#include "cleaner/CleanerFacade.h"
#include "cleaner/RestoreBackup.h"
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
  struct V { std::wstring name; std::uint32_t type; std::vector<std::uint8_t> data; };
  const std::vector<V> values = {
      {L"", regtype::Sz, Sz(L"default")},
      {L"back\\slash \"quote\" =eq [br]", regtype::Sz, Sz(L"C:\\x \"y\" = [z]")},
      {L"non-ASCII \u00e9\u00fc\u4e2d", regtype::Sz, Sz(L"\u00e9\u00df\u4e2d\u6587")},
      {L"embedded NUL", regtype::Sz, Sz(std::wstring(L"a\0b", 3))},
      {L"unterminated", regtype::Sz, Sz(L"abc", false)},
      {L"empty string", regtype::Sz, Sz(L"")},
      {L"expand", regtype::ExpandSz, Sz(L"%SystemRoot%\\x.dll")},
      {L"multi", regtype::MultiSz, Sz(std::wstring(L"one\0two\0", 8))},
      {L"binary empty", regtype::Binary, {}},
      {L"binary 1 MB", regtype::Binary, std::vector<std::uint8_t>(1 << 20, 0xA5)},
      {L"dword 0", regtype::Dword, Dword(0)},
      {L"dword max", regtype::Dword, Dword(0xFFFFFFFF)},
      {L"qword", regtype::Qword, Qword(0x1122334455667788ull)},
      {L"big endian", regtype::DwordBigEndian, {0, 0, 1, 0}},
      {L"none", regtype::None, {5}},
      {L"type ABCD", 0xABCD, {1, 2, 3}},
  };
  auto setAll = [&](const std::wstring& key) {
    RegHandle h = 0;
    ASSERT_EQ(real->CreateKey(HKEY_CURRENT_USER_, key, regaccess::AllAccess, h), 0);
    for (const auto& v : values)
      ASSERT_EQ(real->SetValue(h, v.name, v.type, v.data.data(), static_cast<std::uint32_t>(v.data.size())), 0);
    real->CloseKey(h);
  };
  setAll(root + L"\\Values");
  setAll(root + L"\\Keys\\Whole [x] = \u00e9");
  RegHandle h = 0;
  ASSERT_EQ(real->CreateKey(HKEY_CURRENT_USER_, root + L"\\Keys\\Empty key", regaccess::AllAccess, h), 0);
  real->CloseKey(h);
  std::wstring deep = root + L"\\Keys\\Deep";
  for (int i = 1; i <= 20; ++i) deep += L"\\L" + std::to_wstring(i);
  ASSERT_EQ(real->CreateKey(HKEY_CURRENT_USER_, deep, regaccess::AllAccess, h), 0);
  const auto leaf = Sz(L"leaf");
  real->SetValue(h, L"at20", regtype::Sz, leaf.data(), static_cast<std::uint32_t>(leaf.size()));
  real->CloseKey(h);

  // What the registry holds (the editor-facing truth: Wine has already
  // terminated the unterminated string when it stored it).
  RegSnapshot before;
  TakeSnapshot(*real, HKEY_CURRENT_USER_, root, before);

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
