// What the writer exports, the system registry editor imports back byte
// for byte: a table of hard values on the real registry under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <map>
#include <tuple>

#include "common/RegFixture.h"
#include "registry/RegFileWriter.h"
#include "registry/win32/Win32Registry.h"
#include "shell/FileSystemPort.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

using Snapshot = std::map<std::wstring, std::tuple<std::uint32_t, std::vector<std::uint8_t>>>;

void Walk(RegistryPort& r, const std::wstring& path, Snapshot& out) {
  RegHandle h = 0;
  if (r.OpenKey(HKEY_CURRENT_USER_, path, regaccess::Read, h) != 0) return;
  out[path + L"\\<key>"] = {0, {}};
  std::wstring name;
  std::vector<std::wstring> names, keys;
  for (std::uint32_t i = 0; r.EnumValue(h, i, name) == 0; ++i) names.push_back(name);
  for (std::uint32_t i = 0; r.EnumKey(h, i, name) == 0; ++i) keys.push_back(name);
  for (const auto& n : names) {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    r.ReadValue(h, n, type, data);
    out[path + L"\\" + n] = {type, data};
  }
  r.CloseKey(h);
  for (const auto& k : keys) Walk(r, path + L"\\" + k, out);
}

DWORD RunAndWait(std::wstring command) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 9999;
  WaitForSingleObject(pi.hProcess, 120000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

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

  Snapshot before;
  Walk(*real, root, before);
  TRegExportDocument doc;
  doc.ExportKey(HKEY_CURRENT_USER_, root, nullptr);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring file = std::wstring(temp) + L"hw-roundtrip.reg";
  ASSERT_TRUE(doc.WriteTo(file));

  ASSERT_EQ(real->DeleteTree(HKEY_CURRENT_USER_, root, 0), 0);
  RunAndWait(L"regedit.exe /s \"" + file + L"\"");   // always exits 0: the comparison decides
  Snapshot after;
  Walk(*real, root, after);
  real->DeleteTree(HKEY_CURRENT_USER_, root, 0);
  FileSystem().DeleteFile(file);
  SetRegistry(previous);

  EXPECT_EQ(after.size(), before.size());
  for (const auto& [path, v] : before) {
    auto it = after.find(path);
    if (it == after.end()) { ADD_FAILURE() << "missing after import: " << Narrow(path); continue; }
    EXPECT_EQ(std::get<0>(it->second), std::get<0>(v)) << Narrow(path);
    EXPECT_TRUE(std::get<1>(it->second) == std::get<1>(v)) << "bytes differ: " << Narrow(path);
  }
}

}  // namespace
}  // namespace hw::test
