// What the writer exports, the system registry editor imports back byte
// for byte: a table of hard values on the real registry under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>

#include "common/RegFixture.h"
#include "common/RegSnapshot.h"
#include "registry/RegFileWriter.h"
#include "registry/win32/Win32Registry.h"
#include "shell/FileSystemPort.h"
#include "shell/win32/Win32System.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

TEST(RegeditRoundTrip, HardValuesComeBackIdentical) {
  auto real = std::make_shared<Win32Registry>();
  auto previous = RegistryShared();
  SetRegistry(real);
  const std::wstring root =
      L"Software\\HwRoundTrip" + std::to_wstring(std::chrono::steady_clock::now().time_since_epoch().count() % 100000000);
  struct V { std::wstring name; std::uint32_t type; std::vector<std::uint8_t> data; };
  const std::vector<V> values = {
      {L"", regtype::Sz, Sz(L"default")},
      {L"back\\slash \"quote\" =eq [br]", regtype::Sz, Sz(L"C:\\x \"y\" = [z]")},
      {L"non-ASCII \u00e9\u00fc\u4e2d", regtype::Sz, Sz(L"\u00e9\u00df\u4e2d\u6587")},
      {L"embedded NUL", regtype::Sz, Sz(std::wstring(L"a\0b", 3))},
      {L"empty string", regtype::Sz, Sz(L"")},
      {L"expand", regtype::ExpandSz, Sz(L"%SystemRoot%\\x.dll")},
      {L"multi", regtype::MultiSz, Sz(std::wstring(L"one\0two\0", 8))},
      {L"binary empty", regtype::Binary, {}},
      {L"binary 1 MB", regtype::Binary, std::vector<std::uint8_t>(1 << 20, 0x3C)},
      {L"dword 0", regtype::Dword, Dword(0)},
      {L"dword max", regtype::Dword, Dword(0xFFFFFFFF)},
      {L"qword", regtype::Qword, Qword(0x1122334455667788ull)},
      {L"big endian", regtype::DwordBigEndian, {0, 0, 1, 0}},
      {L"none", regtype::None, {5}},
      {L"type ABCD", 0xABCD, {1, 2, 3}},
  };
  RegHandle h = 0;
  ASSERT_EQ(real->CreateKey(HKEY_CURRENT_USER_, root + L"\\Values", regaccess::AllAccess, h), 0);
  for (const auto& v : values)
    ASSERT_EQ(real->SetValue(h, v.name, v.type, v.data.data(), static_cast<std::uint32_t>(v.data.size())), 0);
  real->CloseKey(h);
  ASSERT_EQ(real->CreateKey(HKEY_CURRENT_USER_, root + L"\\Empty key", regaccess::AllAccess, h), 0);
  real->CloseKey(h);
  std::wstring deep = root + L"\\Deep";
  for (int i = 1; i <= 20; ++i) deep += L"\\L" + std::to_wstring(i);
  ASSERT_EQ(real->CreateKey(HKEY_CURRENT_USER_, deep, regaccess::AllAccess, h), 0);
  const auto leaf = Sz(L"leaf");
  real->SetValue(h, L"at20", regtype::Sz, leaf.data(), static_cast<std::uint32_t>(leaf.size()));
  real->CloseKey(h);

  RegSnapshot before;
  TakeSnapshot(*real, HKEY_CURRENT_USER_, root, before);
  TRegExportDocument doc;
  doc.ExportKey(HKEY_CURRENT_USER_, root, nullptr);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring file = std::wstring(temp) + L"hw-roundtrip.reg";
  ASSERT_TRUE(doc.WriteTo(file));

  ASSERT_EQ(real->DeleteTree(HKEY_CURRENT_USER_, root, 0), 0);
  Win32System().RunHidden(L"regedit.exe /s \"" + file + L"\"", 0, 120000);   // always exits 0: the comparison decides
  RegSnapshot after;
  TakeSnapshot(*real, HKEY_CURRENT_USER_, root, after);
  real->DeleteTree(HKEY_CURRENT_USER_, root, 0);
  FileSystem().DeleteFile(file);
  SetRegistry(previous);

  EXPECT_EQ(SnapshotDifferences(before, after), "");
}

}  // namespace
}  // namespace hw::test
