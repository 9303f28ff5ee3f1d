// TOrvaRegistry: path rules, the read-only cascade, value rendering, reads
// of the wrong type, and the write error.
#include <gtest/gtest.h>

#include "common/RegFixture.h"
#include "registry/OrvaRegistry.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

constexpr wchar_t kValues[] = LR"(
[HKEY_CURRENT_USER\Software\Sample\Values]
"Dword10"=dword:0000000a
"DwordNeg"=dword:ffffffff
"Bin"=hex:01,ff
"BinEmpty"=hex:
"Qword1"=hex(b):01,00,00,00,00,00,00,00
"Str"="C:\\Tools\\x.exe"
"StrNul"=hex(1):61,00,00,00,62,00,00,00
"StrOdd"=hex(1):61,00,62
"StrPair"=hex(1):3d,d8,00,de,3a,00,00,00
"StrHighByte"=hex(1):00,3a,00,00
"StrLone"=hex(1):3d,d8,41,00,00,dc,3d,d8
"Expand"=hex(2):25,00,54,00,00,00
"Multi"=hex(7):61,00,00,00,62,00,00,00,00,00
"BigEndian"=hex(5):00,00,00,01
"Odd"=hex(abcd):09
"Dword2"=hex(4):01,02
"None"=hex(0):
@="default"
)";

// plain is the text for display, and prefixed is the form that also carries the type, as in a
// registration file.
struct RenderCase {
  const wchar_t* name;
  const wchar_t* plain;
  const wchar_t* prefixed;
};

TEST(OrvaRegistry, RendersValuesAsText) {
  MemoryRegistryScope scope(kValues);
  const RenderCase cases[] = {
      {L"Dword10", L"10", L"dword:0000000A"},
      {L"DwordNeg", L"-1", L"dword:FFFFFFFF"},
      {L"Bin", L"01,FF", L"hex(3):01,FF"},
      {L"BinEmpty", L"", L"hex(3):"},
      {L"Qword1", L"1", L"hex(b):01,00,00,00,00,00,00,00"},
      {L"Str", L"C:\\Tools\\x.exe", L"C:\\Tools\\x.exe"},
      {L"StrNul", L"a", L"a"},
      // A last odd byte is no unit; a surrogate pair is one character; a
      // unit whose low byte is zero does not end the text.
      {L"StrOdd", L"a", L"a"},
      {L"StrPair", L"\U0001F600:", L"\U0001F600:"},
      {L"StrHighByte", L"\u3A00", L"\u3A00"},
      // Surrogates without their other half stay as they are.
      {L"StrLone", L"\xD83D" L"A\xDC00\xD83D", L"\xD83D" L"A\xDC00\xD83D"},
      {L"Expand", L"%T", L"hex(2):25,00,54,00,00,00"},
      {L"Multi", L"61,00,00,00,62,00,00,00,00,00", L"hex(7):61,00,00,00,62,00,00,00,00,00"},
      {L"BigEndian", L"16777216", L"hex(5):00,00,00,01"},
      {L"Odd", L"09", L"hex(abcd):09"},
      // Two bytes cannot travel as dword: without changing them.
      {L"Dword2", L"513", L"hex(4):01,02"},
      {L"None", L"", L"hex(0):"},
      {L"", L"default", L"default"},
      {L"Missing", L"", L""},
  };
  TOrvaRegistry reg;
  ASSERT_TRUE(reg.OpenKey(L"Software\\Sample\\Values", false));
  for (const auto& c : cases) {
    EXPECT_EQ(reg.GetDataAsString(c.name, false), c.plain) << Narrow(c.name);
    EXPECT_EQ(reg.GetDataAsString(c.name, true), c.prefixed) << Narrow(c.name);
  }
}

// A read of the wrong type or of a missing value gives an empty or zero result and does not throw.
TEST(OrvaRegistry, TypedReads) {
  MemoryRegistryScope scope(kValues);
  TOrvaRegistry reg;
  ASSERT_TRUE(reg.OpenKey(L"Software\\Sample\\Values", false));
  EXPECT_EQ(reg.GetDataType(L"Qword1"), regtype::Qword);
  // The Ex form reports a qword as a dword, so code that needs the real width has to use
  // GetDataType.
  EXPECT_EQ(reg.GetDataTypeEx(L"Qword1"), regtype::Dword);
  EXPECT_EQ(reg.GetDataType(L"Missing"), 0u);
  EXPECT_EQ(reg.ReadString(L"Multi"), L"");
  // An expandable string is returned with its percent signs, unexpanded.
  EXPECT_EQ(reg.ReadString(L"Expand"), L"%T");
  EXPECT_EQ(reg.ReadString(L"Dword10"), L"");
  EXPECT_EQ(reg.ReadInteger(L"Dword10"), 10);
  EXPECT_EQ(reg.ReadInteger(L"BigEndian"), 0x01000000);   // read as stored, no byte swap
  // Holds a marker value: a failed read must leave the caller's variable alone.
  std::int32_t keep = 77;
  EXPECT_FALSE(reg.ReadInteger(L"Str", keep));
  EXPECT_EQ(keep, 77);
  EXPECT_EQ(reg.ReadInteger64(L"Qword1"), 1);
  // A dword is widened without its sign, giving 4294967295, although the text form of the same
  // value is -1.
  EXPECT_EQ(reg.ReadInteger64(L"DwordNeg"), 0xFFFFFFFFll);
  EXPECT_EQ(reg.ReadInteger64(L"Missing"), 0);
  // Any nonzero number would do for true, here 10; a string counts as false.
  EXPECT_TRUE(reg.ReadBool(L"Dword10"));
  EXPECT_FALSE(reg.ReadBool(L"Str"));
  std::uint8_t small[1] = {0xEE};
  // The return value is the stored size, 2, even though one byte of room was given, so a caller
  // can tell that the buffer was too small.
  EXPECT_EQ(reg.ReadBinaryData(L"Bin", small, 1), 2);
  EXPECT_EQ(small[0], 0xEE);   // too small: untouched
  std::uint8_t big[4] = {};
  EXPECT_EQ(reg.ReadBinaryData(L"Bin", big, 4), 2);
  EXPECT_EQ(big[1], 0xFF);
  EXPECT_EQ(reg.ReadBinaryData(L"Missing", big, 4), 0);
}

// A leading backslash starts from the root key; without one the path continues from the key that
// is open.
TEST(OrvaRegistry, PathRulesForAbsoluteAndRelativeOpens) {
  MemoryRegistryScope scope(L"[HKEY_CURRENT_USER\\Software\\X]\n[HKEY_CURRENT_USER\\A\\B\\Sub]\n");
  TOrvaRegistry reg;
  ASSERT_TRUE(reg.OpenKey(L"Software", false));
  // "Software" is open here, so a relative reading would look for Software\Software\X and fail.
  ASSERT_TRUE(reg.OpenKey(L"\\Software\\X", false));
  EXPECT_EQ(reg.CurrentPath(), L"Software\\X");
  ASSERT_TRUE(reg.OpenKey(L"\\A\\B", false));
  EXPECT_EQ(reg.CurrentPath(), L"A\\B");
  ASSERT_TRUE(reg.OpenKey(L"Sub", false));
  EXPECT_EQ(reg.CurrentPath(), L"A\\B\\Sub");
  EXPECT_FALSE(reg.OpenKey(L"Nope", false));
  // Error 2 is the system's code for something not found.
  EXPECT_EQ(reg.LastError(), 2);
  EXPECT_FALSE(reg.LastErrorMsg().empty());
  EXPECT_EQ(reg.CurrentPath(), L"A\\B\\Sub");   // a failed open keeps the open key
  reg.CloseKey();
  EXPECT_EQ(reg.CurrentKey(), 0u);
  EXPECT_EQ(reg.CurrentPath(), L"");
  // With true a missing key is created, together with the level above it.
  EXPECT_TRUE(reg.OpenKey(L"Made\\Here", true));
  EXPECT_EQ(reg.RootKeyName(), L"HKEY_CURRENT_USER");
}

// When full access is refused, OpenKeyReadOnly steps down to reading values alone, while
// OpenKeyReadOnlyCheck reports the refusal.
TEST(OrvaRegistry, ReadOnlyOpenFallsBackToQueryOnly) {
  MemoryRegistryScope scope(L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Locked]\n\"v\"=\"x\"\n");
  // The key grants value queries and nothing else, so a wider request fails with error 5, access
  // denied.
  scope.reg().SetAllowedAccess(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Locked", regaccess::QueryValue);
  TOrvaRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE_);
  reg.SetAccess(regaccess::AllAccess | regaccess::Wow64_64Key);
  EXPECT_FALSE(reg.OpenKeyReadOnlyCheck(L"SOFTWARE\\Locked"));
  EXPECT_EQ(reg.LastError(), 5);
  ASSERT_TRUE(reg.OpenKeyReadOnly(L"SOFTWARE\\Locked"));
  // The rights shrink but the 64-bit view flag stays; losing it could lead to a different key on a
  // 64-bit system.
  EXPECT_EQ(reg.Access(), regaccess::QueryValue | regaccess::Wow64_64Key);
  EXPECT_EQ(reg.ReadString(L"v"), L"x");
  EXPECT_FALSE(reg.OpenKeyReadOnly(L"\\SOFTWARE\\Missing"));
  // Lower rights cannot help with a missing key, so the error stays "not found".
  EXPECT_EQ(reg.LastError(), 2);
}

TEST(OrvaRegistry, WritesStoreTypesAndFailuresRaise) {
  MemoryRegistryScope scope(L"[HKEY_CURRENT_USER\\Software\\W]\n");
  TOrvaRegistry reg;
  ASSERT_TRUE(reg.OpenKey(L"Software\\W", false));
  reg.WriteString(L"s", L"abc");
  reg.WriteInteger(L"d", -2);
  reg.WriteInt64(L"q", 1);
  const std::uint8_t b[] = {1, 2};
  reg.WriteBinaryData(L"b", b, 2);
  TRegDataInfoEx info;
  ASSERT_TRUE(reg.GetDataInfo(L"s", info));
  EXPECT_EQ(info.RegData, regtype::Sz);
  EXPECT_EQ(info.DataSize, 8);   // (3 + 1) x 2, with the terminating NUL
  // -2 is stored as its 32-bit pattern, FFFFFFFE.
  EXPECT_EQ(reg.GetDataAsString(L"d", true), L"dword:FFFFFFFE");
  EXPECT_EQ(reg.GetDataType(L"q"), regtype::Qword);
  EXPECT_TRUE(reg.DeleteValue(L"b"));
  // The value is already gone, so the second deletion returns false and does not throw.
  EXPECT_FALSE(reg.DeleteValue(L"b"));

  TOrvaRegistry ro;
  // Access is set before the open because the key is opened with it.
  ro.SetAccess(regaccess::Read);
  ASSERT_TRUE(ro.OpenKey(L"Software\\W", false));
  // Written as try and catch so that the message can be compared as well as the type.
  try {
    ro.WriteString(L"name", L"x");
    FAIL() << "a refused write must raise";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), L"Failed to set data for 'name'");
  }
}

TEST(OrvaRegistry, EnumeratesNamesAndKeyInfo) {
  // Both pairs are listed backwards on purpose: the keys come back sorted, the values in the order
  // they were stored.
  MemoryRegistryScope scope(L"[HKEY_CURRENT_USER\\K\\b]\n[HKEY_CURRENT_USER\\K\\A]\n[HKEY_CURRENT_USER\\K]\n\"v2\"=\"\"\n\"v1\"=\"\"\n");
  TOrvaRegistry reg;
  ASSERT_TRUE(reg.OpenKey(L"K", false));
  std::vector<std::wstring> keys, values;
  ASSERT_TRUE(reg.GetKeyNames(keys));
  ASSERT_TRUE(reg.GetValueNames(values));
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"A", L"b"}));
  EXPECT_EQ(values, (std::vector<std::wstring>{L"v2", L"v1"}));
  // With no key open the call fails and also clears the list, which still held the names from
  // above.
  TOrvaRegistry none;
  EXPECT_FALSE(none.GetKeyNames(keys));
  EXPECT_TRUE(keys.empty());
}

// bytes is compared when throws is false; otherwise it is ignored.
struct HexCase {
  const wchar_t* text;
  std::vector<std::uint8_t> bytes;
  bool throws;
};

// "0A,FF,1" gives 10 and 255 and drops the lone 1, but a wrong character throws even after good
// pairs, as in "0A,G1".
TEST(HexTextToBytes, ParsesCommaSeparatedPairs) {
  const HexCase cases[] = {
      {L"0A,FF,10", {10, 255, 16}, false},
      {L"", {}, false},
      {L"0a", {10}, false},
      {L"0A,F", {10}, false},   // a lone digit at the end is not a pair
      {L"0A,FF,1", {10, 255}, false},
      {L"zz", {}, true},
      {L"0A,G1", {}, true},
  };
  for (const auto& c : cases) {
    if (c.throws) {
      EXPECT_THROW(HexTextToBytes(c.text), std::invalid_argument) << Narrow(c.text);
    } else {
      EXPECT_EQ(HexTextToBytes(c.text), c.bytes) << Narrow(c.text);
    }
  }
}

}  // namespace
}  // namespace hw::test
