/*
 * Supplies registry values that are awkward to export and import, and writes them through the
 * RegistryPort the caller passes. HardValues builds the list, SetHardValues stores such a list
 * under one key, and CreateDeepTree makes a long chain of nested keys.
 */
#include "common/HardValues.h"

#include <gtest/gtest.h>

#include "common/RegFixture.h"
#include "shell/Text.h"

namespace hw::test {

std::vector<HardValue> HardValues(bool unterminated) {
  // Strings with inner NULs carry an explicit length, since a plain literal would end at the first
  // one: "one", NUL, "two", NUL is 8 characters.
  std::vector<HardValue> v = {
      {L"", regtype::Sz, Sz(L"default")},
      {L"back\\slash \"quote\" =eq [br]", regtype::Sz, Sz(L"C:\\x \"y\" = [z]")},
      {L"non-ASCII \u00e9\u00fc\u4e2d", regtype::Sz, Sz(L"\u00e9\u00df\u4e2d\u6587")},
      {L"embedded NUL", regtype::Sz, Sz(std::wstring(L"a\0b", 3))},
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
  // Index 4 is the place right after the embedded NUL entry.
  if (unterminated) v.insert(v.begin() + 4, HardValue{L"unterminated", regtype::Sz, Sz(L"abc", false)});
  return v;
}

void SetHardValues(RegistryPort& r, RegHandle root, const std::wstring& path, const std::vector<HardValue>& values) {
  RegHandle h = 0;
  // A failure here leaves this helper only; the calling test runs on.
  ASSERT_EQ(r.CreateKey(root, path, regaccess::AllAccess, h), 0) << Narrow(path);
  for (const auto& v : values)
    EXPECT_EQ(r.SetValue(h, v.name, v.type, v.data.data(), static_cast<std::uint32_t>(v.data.size())), 0)
        << Narrow(v.name);
  r.CloseKey(h);
}

void CreateDeepTree(RegistryPort& r, RegHandle root, const std::wstring& path) {
  std::wstring deep = path;
  // Yields path\L1\L2 and so on down to L20; only that deepest key gets a value.
  for (int i = 1; i <= 20; ++i) deep += L"\\L" + std::to_wstring(i);
  RegHandle h = 0;
  ASSERT_EQ(r.CreateKey(root, deep, regaccess::AllAccess, h), 0);
  const auto leaf = Sz(L"leaf");
  r.SetValue(h, L"at20", regtype::Sz, leaf.data(), static_cast<std::uint32_t>(leaf.size()));
  r.CloseKey(h);
}

}  // namespace hw::test
