// The registration-file writer: value lines, key order, the pending
// document and the file's bytes; and that what it writes reads back the same.
#include <gtest/gtest.h>

#include "common/RegFixture.h"
#include "registry/RegFileWriter.h"
#include "shell/FileSystemPort.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

// Checks the text made from typed registry values at three levels: one value line, the line list
// of a document, and the bytes of the saved file. The export calls take a root handle and a path
// but no registry object, so a test that exports keys installs its in-memory registry first. The
// last test closes the circle: it imports the written lines into a second registry and compares
// type and data there with what was first stored.
struct LineCase {
  const char* label;
  std::wstring name;
  std::uint32_t type;
  std::vector<std::uint8_t> data;
  std::wstring line;
};

// Each row is one value and the exact line it must give, with no registry involved. A false second
// argument to Sz leaves out the closing NUL: "ab" then gives only 61,00,62,00.
TEST(RegFileWriter, ValueLines) {
  // The raw literals show the line as it stands in the file, so a single backslash in a name or
  // string comes out as two. A dword is padded to eight upper-case digits, 26 giving 0000001A,
  // while other numbers go out byte by byte with the lowest first. Data bytes use upper-case
  // digits, but the type number inside hex(...) is lower case, as in hex(abcd).
  const std::vector<LineCase> cases = {
      {"backslash in name", L"a\\b", regtype::Sz, Sz(L"x"), LR"("a\\b"="x")"},
      {"quote in name", L"a\"b", regtype::Sz, Sz(L"x"), LR"("a\"b"="x")"},
      {"string escapes", L"s", regtype::Sz, Sz(L"C:\\x \"y\""), LR"("s"="C:\\x \"y\"")"},
      {"default value", L"", regtype::Sz, Sz(L"d"), LR"(@="d")"},
      {"empty string", L"e", regtype::Sz, Sz(L""), LR"("e"="")"},
      {"dword max", L"d", regtype::Dword, Dword(4294967295u), L"\"d\"=dword:FFFFFFFF"},
      {"dword 26", L"d", regtype::Dword, Dword(26), L"\"d\"=dword:0000001A"},
      {"empty binary", L"b", regtype::Binary, {}, L"\"b\"=hex(3):"},
      {"qword 1", L"q", regtype::Qword, Qword(1), L"\"q\"=hex(b):01,00,00,00,00,00,00,00"},
      {"expand", L"x", regtype::ExpandSz, Sz(L"%T%"), L"\"x\"=hex(2):25,00,54,00,25,00,00,00"},
      {"none", L"n", regtype::None, {}, L"\"n\"=hex(0):"},
      {"odd type", L"o", 0xABCD, {1}, L"\"o\"=hex(abcd):01"},
      // Bytes the quoted form would change travel as hex(1).
      {"sz unterminated", L"u", regtype::Sz, Sz(L"ab", false), L"\"u\"=hex(1):61,00,62,00"},
      {"sz embedded NUL", L"z", regtype::Sz, Sz(std::wstring(L"a\0b", 3)), L"\"z\"=hex(1):61,00,00,00,62,00,00,00"},
      {"sz zero bytes", L"0", regtype::Sz, {}, L"\"0\"=hex(1):"},
      {"sz odd size", L"y", regtype::Sz, {0x61, 0, 0}, L"\"y\"=hex(1):61,00,00"},
      {"sz line break", L"l", regtype::Sz, Sz(L"a\r\nb"), L"\"l\"=hex(1):61,00,0D,00,0A,00,62,00,00,00"},
      {"dword of two bytes", L"w", regtype::Dword, {1, 2}, L"\"w\"=hex(4):01,02"},
  };
  // Data travels as pointer and length. For the rows with empty data the pointer may be null, so
  // the length alone has to decide that there is nothing to read.
  for (const auto& c : cases)
    EXPECT_EQ(RegValueLine(c.name, c.type, c.data.data(), c.data.size()), c.line) << c.label;
}

// B stands before A, and A itself is named only through A\Deep, so the export order and the
// section for a key without values can be told from the input. The hex digits are lower case here
// and must come out in upper case.
constexpr wchar_t kTree[] = LR"(
[HKEY_CURRENT_USER\Software\Sample\Settings]
@="C:\\Tools\\sample.exe"
"Count"=dword:0000001a
"Dir"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00
[HKEY_CURRENT_USER\Software\Sample\Settings\B]
"v"="b"
[HKEY_CURRENT_USER\Software\Sample\Settings\A\Deep]
"v"="deep"
)";

TEST(RegFileWriter, WholeKeyIsDepthFirstValuesBeforeSubKeys) {
  MemoryRegistryScope scope(kTree);
  TRegExportDocument doc;
  // The trailing backslash must not reach the section line. A null name list asks for all values
  // and for the sub-keys too.
  doc.ExportKey(HKEY_CURRENT_USER_, L"Software\\Sample\\Settings\\", nullptr);
  // A comes before B although the tree text names B first, and Deep follows its parent before B
  // has its turn. A holds no values but still gets its section line. One empty line stands before
  // each section, and none closes the document.
  const std::vector<std::wstring> expected = {
      L"Windows Registry Editor Version 5.00",
      L"",
      L"[HKEY_CURRENT_USER\\Software\\Sample\\Settings]",
      L"@=\"C:\\\\Tools\\\\sample.exe\"",
      L"\"Count\"=dword:0000001A",
      L"\"Dir\"=hex(2):25,00,54,00,45,00,4D,00,50,00,25,00,00,00",
      L"",
      L"[HKEY_CURRENT_USER\\Software\\Sample\\Settings\\A]",
      L"",
      L"[HKEY_CURRENT_USER\\Software\\Sample\\Settings\\A\\Deep]",
      L"\"v\"=\"deep\"",
      L"",
      L"[HKEY_CURRENT_USER\\Software\\Sample\\Settings\\B]",
      L"\"v\"=\"b\"",
  };
  EXPECT_EQ(doc.Lines(), expected);
}

TEST(RegFileWriter, ListedValuesOnlyInListOrder) {
  MemoryRegistryScope scope(kTree);
  TRegExportDocument doc;
  // The empty name stands for the default value, and "Gone" does not exist in the key.
  const std::vector<std::wstring> names = {L"Dir", L"", L"Gone"};
  doc.ExportKey(HKEY_CURRENT_USER_, L"Software\\Sample\\Settings", &names);
  // A second export goes into the same document, which keeps its single header line.
  doc.ExportKey(HKEY_CURRENT_USER_, L"Software\\Missing", nullptr);
  // With a list the values follow the list, so Dir comes before the default value, Count is left
  // out and no sub-key is visited. A listed name that is not there still gives a line, with
  // nothing after the equals sign, and a missing key still gives its section line.
  const std::vector<std::wstring> expected = {
      L"Windows Registry Editor Version 5.00",
      L"",
      L"[HKEY_CURRENT_USER\\Software\\Sample\\Settings]",
      L"\"Dir\"=hex(2):25,00,54,00,45,00,4D,00,50,00,25,00,00,00",
      L"@=\"C:\\\\Tools\\\\sample.exe\"",
      L"\"Gone\"=",
      L"",
      L"[HKEY_CURRENT_USER\\Software\\Missing]",
  };
  EXPECT_EQ(doc.Lines(), expected);
}

TEST(RegFileWriter, PendingDocumentWritesOnceAsUtf16WithCrLf) {
  MemoryRegistryScope scope(kTree);
  const std::wstring dir = Widen(testing::TempDir());
  const std::wstring file = dir + L"hw-export-test.reg";
  // A file left by an earlier run would make the checks for its absence fail.
  FileSystem().DeleteFile(file);
  EXPECT_TRUE(ExportRegKey(HKEY_CURRENT_USER_, L"", nullptr, file, false));   // nothing pending
  EXPECT_FALSE(FileSystem().Exists(file));
  const std::vector<std::wstring> names = {L"Count"};
  // A true last argument only adds the key to the pending document: the call succeeds and the disk
  // stays untouched, as the next check shows.
  EXPECT_TRUE(ExportRegKey(HKEY_CURRENT_USER_, L"Software\\Sample\\Settings", &names, file, true));
  EXPECT_FALSE(FileSystem().Exists(file));
  // Root 0 with an empty path adds no key; the false last argument makes this the call that writes
  // what was collected.
  EXPECT_TRUE(ExportRegKey(0, L"", nullptr, file, false));
  Bytes bytes;
  ASSERT_TRUE(FileSystem().ReadFile(file, bytes));
  // The comparison covers the whole file, so a second header, a missing CR or a last line without
  // its line end would all show up here.
  const Bytes expected = EncodeText(L"Windows Registry Editor Version 5.00\r\n\r\n"
                                    L"[HKEY_CURRENT_USER\\Software\\Sample\\Settings]\r\n"
                                    L"\"Count\"=dword:0000001A\r\n",
                                    TextEncoding::Utf16Le);
  EXPECT_EQ(bytes, expected);
  EXPECT_TRUE(ExportRegKey(0, L"", nullptr, file, false));   // the document was discarded
  FileSystem().DeleteFile(file);
  // A folder that does not exist fails, and says so.
  std::uint32_t err = 0;
  // Collecting succeeds even for a path that cannot be written, because the path is first needed
  // when the document is written. A caller therefore has to check the result of the writing call.
  EXPECT_TRUE(ExportRegKey(HKEY_CURRENT_USER_, L"Software\\Sample", nullptr, dir + L"no-such-dir/x.reg", true));
  EXPECT_FALSE(ExportRegKey(0, L"", nullptr, dir + L"no-such-dir/x.reg", false, &err));
  EXPECT_NE(err, 0u);
}

TEST(RegFileWriter, WhatItWritesReadsBackIdentically) {
  MemoryRegistryScope scope;
  MemoryRegistry& r = scope.reg();
  RegHandle h = 0;
  // The key names hold a bracket, an equals sign, quotes and a non-ASCII letter, which a reader
  // could mistake for the end of the section line or for a value line.
  ASSERT_EQ(r.CreateKey(HKEY_CURRENT_USER_, L"RT\\k[1]=\"x\"\\\u00e9", regaccess::AllAccess, h), 0);
  struct V { std::wstring name; std::uint32_t type; std::vector<std::uint8_t> data; };
  // The multi-string passes four characters and Sz adds the closing NUL, so its data ends in two
  // NULs. The 70000-byte value makes a line of 209999 characters after the colon, two digits for
  // each byte and a comma between them. The qword has its top and bottom bits set, so lost high
  // bits or a wrong byte order would show.
  const std::vector<V> values = {
      {L"", regtype::Sz, Sz(L"")},
      {L"a\\b\"c=[d]", regtype::Sz, Sz(L"v\\\"=[]")},
      {L"unterminated", regtype::Sz, Sz(L"abc", false)},
      {L"nul inside", regtype::Sz, Sz(std::wstring(L"a\0b", 3))},
      {L"zero", regtype::Sz, {}},
      {L"expand", regtype::ExpandSz, Sz(L"%x%")},
      {L"multi", regtype::MultiSz, Sz(std::wstring(L"a\0b\0", 4))},
      {L"bin empty", regtype::Binary, {}},
      {L"bin big", regtype::Binary, std::vector<std::uint8_t>(70000, 0xA5)},
      {L"d0", regtype::Dword, Dword(0)},
      {L"dmax", regtype::Dword, Dword(0xFFFFFFFF)},
      {L"q", regtype::Qword, Qword(0x8000000000000001ull)},
      {L"be", regtype::DwordBigEndian, {1, 2, 3, 4}},
      {L"none", regtype::None, {}},
      {L"odd", 0xABCD, {7}},
      {L"\u4e2d\u6587", regtype::Sz, Sz(L"\u00fc\u00df")},
  };
  for (const auto& v : values) r.SetValue(h, v.name, v.type, v.data.data(), static_cast<std::uint32_t>(v.data.size()));
  r.CloseKey(h);
  TRegExportDocument doc;
  doc.ExportKey(HKEY_CURRENT_USER_, L"RT", nullptr);
  std::wstring text;
  for (const auto& l : doc.Lines()) text += l + L"\r\n";

  // The copy is a registry of its own and is passed to the import directly, so no value can be
  // found in it that the text did not carry.
  MemoryRegistry copy;
  const RegImportResult imported = ImportRegText(copy, text);
  ASSERT_TRUE(imported.Ok()) << Narrow(imported.Describe());
  ASSERT_EQ(copy.OpenKey(HKEY_CURRENT_USER_, L"RT\\k[1]=\"x\"\\\u00e9", regaccess::Read, h), 0);
  for (const auto& v : values) {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    ASSERT_EQ(copy.ReadValue(h, v.name, type, data), 0) << Narrow(v.name);
    EXPECT_EQ(type, v.type) << Narrow(v.name);
    // String data without its NUL gains one on import, as the system editor stores it.
    std::vector<std::uint8_t> expected = v.data;
    const std::size_t n = expected.size();
    // Only string data of even length without a closing NUL is adjusted. "abc" without its NUL is
    // 6 bytes and is expected back as 8; empty data comes back as two zero bytes. The test for n
    // >= 2 comes first because n - 2 would wrap around for an empty vector.
    if (v.type == regtype::Sz && n % 2 == 0 && !(n >= 2 && expected[n - 2] == 0 && expected[n - 1] == 0))
      expected.insert(expected.end(), {0, 0});
    EXPECT_EQ(data, expected) << Narrow(v.name);
  }
  copy.CloseKey(h);
}

}  // namespace
}  // namespace hw::test
