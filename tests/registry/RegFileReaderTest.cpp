// The registration-file reader: what each line form imports, line-numbered
// errors for bad input, and the public corpora.
#include <gtest/gtest.h>

#include "common/RegFixture.h"
#include "registry/RegFileReader.h"

#include <cwchar>
#include "shell/Codec.h"
#include "shell/FakeSystem.h"
#include "shell/FileSystemPort.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

// Feeds registration text to the reader and checks either the registry it leaves behind or the
// list of operations it parsed. DecodeRegFile turns bytes into text, ParseRegText turns text into
// operations, and the Import functions and LoadRegFile also apply them and count what was set,
// deleted or refused. A bad line costs its own value and an error with its line number, while a
// bad header stops the whole import. Most tests build a fresh MemoryRegistryScope for each text,
// so that no value of an earlier case can be mistaken for a new one.
struct ValueCase {
  const char* label;
  // Just the value line; the test puts the header and a key line in front of it.
  std::wstring line;
  std::uint32_t type;
  std::vector<std::uint8_t> data;
};

// An escape the format does not know keeps its backslash, so \n stays two characters. A short
// dword is padded on the left: 1a is 26. The continued value joins to 25,00,54,00,00,00, which is
// "%T" with its NUL, and hex(1) data is stored whole even past an inner NUL.
TEST(RegFileReader, ValueLineForms) {
  const std::vector<ValueCase> cases = {
      {"string with escapes", LR"("s"="C:\\x \"y\"")", regtype::Sz, Sz(L"C:\\x \"y\"")},
      {"empty string", LR"("s"="")", regtype::Sz, Sz(L"")},
      {"unknown escape kept", LR"("s"="a\nb")", regtype::Sz, Sz(L"a\\nb")},
      {"dword", L"\"d\"=dword:0000001A", regtype::Dword, Dword(26)},
      {"short dword", L"\"d\"=dword:1a", regtype::Dword, Dword(26)},
      {"dword max", L"\"d\"=dword:FFFFFFFF", regtype::Dword, Dword(0xFFFFFFFF)},
      {"hex", L"\"b\"=hex:01,ff,10", regtype::Binary, {1, 255, 16}},
      {"empty hex", L"\"b\"=hex:", regtype::Binary, {}},
      {"hex with type", L"\"q\"=hex(b):01,00,00,00,00,00,00,00", regtype::Qword, Qword(1)},
      {"odd type", L"\"o\"=hex(abcd):09", 0xABCD, {9}},
      {"continued hex", L"\"c\"=hex(2):25,00,\\\n  54,00,\\\n  00,00", regtype::ExpandSz, Sz(L"%T")},
      {"spaces around =", L"\"sp\" = \"v\"", regtype::Sz, Sz(L"v")},
      {"quote in name", LR"("a\"b"="v")", regtype::Sz, Sz(L"v")},
      {"default value", L"@=\"d\"", regtype::Sz, Sz(L"d")},
      {"hex(1) kept byte for byte", L"\"r\"=hex(1):61,00,00,00,62,00,00,00", regtype::Sz, {0x61, 0, 0, 0, 0x62, 0, 0, 0}},
      {"non-ASCII", L"\"n\"=\"\u00e9\u4e2d\"", regtype::Sz, Sz(L"\u00e9\u4e2d")},
  };
  for (const auto& c : cases) {
    // A new registry for each case leaves exactly one value in the key, so index 0 below is the
    // value under test.
    MemoryRegistryScope scope;
    const RegImportResult r = ImportRegText(scope.reg(), L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\T]\r\n" + c.line + L"\r\n");
    ASSERT_TRUE(r.Ok()) << c.label << ": " << Narrow(r.Describe());
    RegHandle h = 0;
    ASSERT_EQ(scope.reg().OpenKey(HKEY_CURRENT_USER_, L"T", regaccess::Read, h), 0);
    std::wstring name;
    // The name is read back by index because it differs between cases and may be empty, as for the
    // default value.
    ASSERT_EQ(scope.reg().EnumValue(h, 0, name), 0) << c.label;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    ASSERT_EQ(scope.reg().ReadValue(h, name, type, data), 0) << c.label;
    EXPECT_EQ(type, c.type) << c.label;
    EXPECT_EQ(data, c.data) << c.label;
    scope.reg().CloseKey(h);
  }
}

// Deleting something that is not there is no error and is not counted: two key deletions and two
// value deletions give a count of one each. A key line may end in a backslash, and the short root
// HKCU is understood.
TEST(RegFileReader, DeletionsAndKeys) {
  MemoryRegistryScope scope(L"[HKEY_CURRENT_USER\\A\\B\\C]\n\"keep\"=\"1\"\n\"drop\"=\"2\"\n[HKEY_CURRENT_USER\\Z]\n");
  const RegImportResult r = ImportRegText(scope.reg(), LR"(Windows Registry Editor Version 5.00
[-HKEY_CURRENT_USER\Z]
[-HKEY_CURRENT_USER\NeverThere]
[HKEY_CURRENT_USER\A\B\C\]
"drop"=-
"absent"=-
[HKCU\Short\Root]
)");
  EXPECT_TRUE(r.Ok()) << Narrow(r.Describe());
  EXPECT_EQ(r.keysDeleted, 1u);
  EXPECT_EQ(r.valuesDeleted, 1u);
  RegHandle h = 0;
  EXPECT_EQ(scope.reg().OpenKey(HKEY_CURRENT_USER_, L"Z", regaccess::Read, h), 2);
  ASSERT_EQ(scope.reg().OpenKey(HKEY_CURRENT_USER_, L"A\\B\\C", regaccess::Read, h), 0);
  std::uint32_t size = 0;
  // The value not named for deletion must survive when its key is opened again by the text.
  EXPECT_EQ(scope.reg().QueryValue(h, L"keep", nullptr, nullptr, &size), 0);
  // Error 2 means the value is gone, while the key itself could still be opened.
  EXPECT_EQ(scope.reg().QueryValue(h, L"drop", nullptr, nullptr, &size), 2);
  scope.reg().CloseKey(h);
  EXPECT_EQ(scope.reg().OpenKey(HKEY_CURRENT_USER_, L"Short\\Root", regaccess::Read, h), 0);
  scope.reg().CloseKey(h);
}

struct BadCase {
  const char* label;
  std::wstring body;          // after the header line
  std::size_t errorLine;      // 1-based line of the first error
  std::size_t goodValues;     // values still imported
};

TEST(RegFileReader, BadLinesAreReportedAndSkippedWhole) {
  const std::vector<BadCase> cases = {
      {"truncated hex", L"[HKEY_CURRENT_USER\\T]\n\"a\"=hex:01,0\n\"b\"=hex:01,2z\n", 4, 1},
      {"nine-digit dword", L"[HKEY_CURRENT_USER\\T]\n\"a\"=dword:0ffffffff\n\"b\"=dword:1\n", 3, 1},
      {"dword not hex", L"[HKEY_CURRENT_USER\\T]\n\"a\"=dword:xyz\n", 3, 0},
      {"missing closing quote", L"[HKEY_CURRENT_USER\\T]\n\"a\"=\"open\n\"b\"=\"2\"\n", 3, 1},
      {"NUL in quoted string", std::wstring(L"[HKEY_CURRENT_USER\\T]\n\"a\"=\"x") + L'\0' + L"y\"\n\"b\"=\"2\"\n", 3, 1},
      {"value before any key", L"\"a\"=\"1\"\n[HKEY_CURRENT_USER\\T]\n\"b\"=\"2\"\n", 2, 1},
      {"unknown root", L"[HKEY_NOWHERE\\T]\n\"a\"=\"1\"\n[HKEY_CURRENT_USER\\T]\n\"b\"=\"2\"\n", 2, 1},
      {"garbage line", L"[HKEY_CURRENT_USER\\T]\nthis is not a value\n\"b\"=\"2\"\n", 3, 1},
      {"bad hex type", L"[HKEY_CURRENT_USER\\T]\n\"a\"=hex(zz):01\n\"b\"=\"2\"\n", 3, 1},
      {"text after string", L"[HKEY_CURRENT_USER\\T]\n\"a\"=\"1\" junk\n\"b\"=\"2\"\n", 3, 1},
  };
  for (const auto& c : cases) {
    MemoryRegistryScope scope;
    const RegImportResult r = ImportRegText(scope.reg(), L"Windows Registry Editor Version 5.00\n" + c.body);
    // Fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(r.errors.empty()) << c.label;
    EXPECT_EQ(r.errors.front().line, c.errorLine) << c.label << ": " << Narrow(r.Describe());
    // Shows that reading goes on after the error and that the bad value was not stored in part.
    EXPECT_EQ(r.valuesSet, c.goodValues) << c.label;
  }
}

// Empty text, blank lines, an unsupported version and a missing header are all refused, though the
// last two hold a valid key line.
TEST(RegFileReader, BadHeaderImportsNothing) {
  for (const wchar_t* text : {L"", L"\n\n", L"Windows Registry Editor Version 4.00\n[HKEY_CURRENT_USER\\T]\n",
                              L"[HKEY_CURRENT_USER\\T]\n\"a\"=\"1\"\n"}) {
    MemoryRegistryScope scope;
    const RegImportResult r = ImportRegText(scope.reg(), text);
    EXPECT_FALSE(r.headerOk);
    EXPECT_FALSE(r.errors.empty());
    RegHandle h = 0;
    // Error 2 shows that the key was not created, so nothing was applied before the header was
    // judged.
    EXPECT_EQ(scope.reg().OpenKey(HKEY_CURRENT_USER_, L"T", regaccess::Read, h), 2);
  }
}

// The same reader takes UTF-16 text and REGEDIT4 files, in which a character of string data is one
// byte.
TEST(RegFileReader, EncodingsAndRegedit4) {
  MemoryRegistryScope scope;
  // UTF-16LE with byte-order mark, CR LF.
  const Bytes utf16 = EncodeText(L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\U]\r\n\"n\"=\"\u00e9\"\r\n",
                                 TextEncoding::Utf16Le);
  EXPECT_TRUE(ImportRegBytes(scope.reg(), utf16).Ok());
  // REGEDIT4 in the ANSI code page: expandable data bytes are ANSI text.
  const std::string ansi = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\R4]\r\n\"s\"=\"caf\xe9\"\r\n\"e\"=hex(2):25,54,25,00\r\n";
  const RegImportResult r = ImportRegBytes(scope.reg(), Bytes(ansi.begin(), ansi.end()));
  ASSERT_TRUE(r.Ok()) << Narrow(r.Describe());
  // Tells the two formats apart: REGEDIT4 is not a Unicode file.
  EXPECT_FALSE(r.unicode);
  RegHandle h = 0;
  ASSERT_EQ(scope.reg().OpenKey(HKEY_CURRENT_USER_, L"R4", regaccess::Read, h), 0);
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  ASSERT_EQ(scope.reg().ReadValue(h, L"s", type, data), 0);
  EXPECT_EQ(data, Sz(L"caf\u00e9"));
  ASSERT_EQ(scope.reg().ReadValue(h, L"e", type, data), 0);
  // In this format 25,54,25,00 is three characters and a NUL. Read as UTF-16 the four bytes would
  // be two unrelated characters.
  EXPECT_EQ(data, Sz(L"%T%"));
  scope.reg().CloseKey(h);
}

// The operations a parse yields, one a line: "[key]", "[-key]", "name=type:bytes", "name=-".
std::vector<std::wstring> OpsText(const RegFileParse& p) {
  std::vector<std::wstring> out;
  for (const RegFileOp& op : p.ops) {
    switch (op.kind) {
      // The key is printed without its root, so HKEY_CURRENT_USER\K shows as [K].
      case RegFileOp::CreateKey: out.push_back(L"[" + op.key + L"]"); break;
      case RegFileOp::DeleteKey: out.push_back(L"[-" + op.key + L"]"); break;
      case RegFileOp::DeleteValue: out.push_back(op.name + L"=-"); break;
      case RegFileOp::SetValue: {
        std::wstring bytes;
        for (std::size_t i = 0; i < op.data.size(); ++i) {
          wchar_t b[4];
          // Two digits and the NUL need three places, so four are enough for a byte.
          swprintf(b, 4, L"%02x", op.data[i]);
          bytes += (i ? L"," : L"") + std::wstring(b);
        }
        // The type is printed in decimal, so plain hex data shows as 3 and an expandable string as
        // 2.
        out.push_back(op.name + L"=" + std::to_wstring(op.type) + L":" + bytes);
        break;
      }
    }
  }
  return out;
}

// Where files go beyond what the writer produces, the reader reads them as
// the system editor imports them.
TEST(RegFileReader, AgreesWithTheSystemEditor) {
  // ops leaves out the opening [K], which is the same for all cases.
  struct Case {
    const char* rule;
    std::wstring body;                 // after the header and "[HKEY_CURRENT_USER\K]"
    std::vector<std::wstring> ops;     // after "[K]"
  };
  const Case cases[] = {
      {"a comment may follow the continuation", L"\"x\"=hex:56,00,\\;comment\n  57,00\n", {L"x=3:56,00,57,00"}},
      {"a backslash not after a comma drops the value", L"\"x\"=hex:56,00\\\n\"y\"=dword:1\n", {L"y=4:01,00,00,00"}},
      {"a continuation line starting with a comma drops the value", L"\"x\"=hex:56,\\\n,57\n\"y\"=dword:1\n",
       {L"y=4:01,00,00,00"}},
      {"a continuation line holding only a backslash drops the value", L"\"x\"=hex:56,\\\n\\\n\"y\"=dword:1\n",
       {L"y=4:01,00,00,00"}},
      {"a broken value never swallows the key line after it",
       L"\"x\"=hex(2):4c,69\\\n[HKEY_CURRENT_USER\\K\\Sub]\n\"y\"=dword:1\n", {L"[K\\Sub]", L"y=4:01,00,00,00"}},
      {"a value going on into a key line is dropped, the key line kept",
       L"\"x\"=hex:4c,\\\n[HKEY_CURRENT_USER\\K\\Sub]\n", {L"[K\\Sub]"}},
      {"blank and comment lines inside a continuation are skipped", L"\"x\"=hex:01,\\\n\n   \n; note\n  02\n",
       {L"x=3:01,02"}},
      {"a backslash at the end of the file ends the value", L"\"x\"=hex:01,02,\\", {L"x=3:01,02"}},
      {"hex(1) without its NUL gains one", L"\"x\"=hex(1):41,00\n", {L"x=1:41,00,00,00"}},
      {"hex(2) without its NUL gains one", L"\"x\"=hex(2):41,00\n", {L"x=2:41,00,00,00"}},
      {"hex(7) without its NUL gains one", L"\"x\"=hex(7):41,00,00,00,42,00\n", {L"x=7:41,00,00,00,42,00,00,00"}},
      {"empty string data gains a NUL", L"\"x\"=hex(1):\n", {L"x=1:00,00"}},
      {"string data of an odd size is kept as it is", L"\"x\"=hex(1):79\n", {L"x=1:79"}},
      {"terminated string data stays as it is", L"\"x\"=hex(2):41,00,00,00\n", {L"x=2:41,00,00,00"}},
      {"binary data gains nothing", L"\"x\"=hex:41,00\n", {L"x=3:41,00"}},
      {"\\0 in a string is invalid", L"\"x\"=\"\\0\"\n\"y\"=\"\\\\0\"\n", {L"y=1:5c,00,30,00,00,00"}},
      {"a deletion may carry a comment", L"\"x\"=- ;comment\n", {L"x=-"}},
  };
  for (const Case& c : cases) {
    // Parsing alone is tested here; no registry is touched.
    const RegFileParse p =
        ParseRegText(L"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n" + c.body);
    std::vector<std::wstring> expected{L"[K]"};
    expected.insert(expected.end(), c.ops.begin(), c.ops.end());
    // Whole lists are compared, so an operation left over from a dropped value would fail the case
    // too.
    EXPECT_EQ(OpsText(p), expected) << c.rule;
  }
  // The same rules in an ANSI file: string data is ANSI text made UTF-16, then terminated.
  const RegFileParse ansi = ParseRegText(L"REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"x\"=hex(2):41,42\n\"y\"=hex(7):41,00,42\n");
  // 41,42 is widened to 41,00,42,00 before the NUL is added. Doing it the other way round would
  // leave an ending of the wrong size.
  EXPECT_EQ(OpsText(ansi), (std::vector<std::wstring>{L"[K]", L"x=2:41,00,42,00,00,00", L"y=7:41,00,00,00,42,00,00,00"}));
}

// The REGEDIT4 header decides the encoding before any guess from the bytes, since valid UTF-8 may
// just as well be ANSI text.
TEST(RegFileReader, Regedit4WithoutByteOrderMarkIsAnsiEvenWhenItIsValidUtf8) {
  // "\xc3\xa9" is "é" in UTF-8 but two characters in the ANSI code page.
  const std::string ansi = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"s\"=\"\xc3\xa9\"\r\n";
  EXPECT_EQ(DecodeRegFile(Bytes(ansi.begin(), ansi.end())), FromAnsi(ansi));
  // Checks for the first of the two characters, so the test does not rest on FromAnsi alone.
  EXPECT_NE(DecodeRegFile(Bytes(ansi.begin(), ansi.end())).find(L"\u00c3"), std::wstring::npos);
  // With a byte-order mark the mark decides; a version 5 file without one is still guessed.
  const std::string utf8 = "\xef\xbb\xbfREGEDIT4\r\n\"s\"=\"\xc3\xa9\"\r\n";
  // The mark outweighs the REGEDIT4 header, and the two bytes become one character.
  EXPECT_NE(DecodeRegFile(Bytes(utf8.begin(), utf8.end())).find(L"\u00e9"), std::wstring::npos);
  const std::string v5 = "Windows Registry Editor Version 5.00\r\n\"s\"=\"\xc3\xa9\"\r\n";
  // A version 5 file without a mark has no fixed encoding, and these bytes are recognised as
  // UTF-8.
  EXPECT_NE(DecodeRegFile(Bytes(v5.begin(), v5.end())).find(L"\u00e9"), std::wstring::npos);
}

// Checks that the conversion goes through the system port and not through a fixed table, both for
// quoted text and for hex string data.
TEST(RegFileReader, Regedit4IsReadInTheSystemsAnsiCodePage) {
  // A Cyrillic system: byte 0xC4 is "Д" there, not "Ä" as in Windows-1252.
  auto fake = std::make_shared<FakeSystem>();
  // Maps bytes from 0xC0 up to the Cyrillic letters from U+0410: 0xC4 is 4 further on, U+0414.
  // Lower bytes keep their value.
  fake->fromAnsi = [](std::string_view bytes) {
    std::wstring out;
    for (unsigned char c : bytes) out += c >= 0xC0 ? static_cast<wchar_t>(0x0410 + (c - 0xC0)) : static_cast<wchar_t>(c);
    return out;
  };
  SetSystem(fake);
  const std::string file = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"s\"=\"\xc4\"\r\n\"e\"=hex(2):c4,00\r\n";
  // Decoding and parsing must both happen while this system is set, as the hex(2) bytes are
  // converted during the parse.
  const RegFileParse p = ParseRegText(DecodeRegFile(Bytes(file.begin(), file.end())));
  // Put back before the assertions, so that a failure cannot leave the Cyrillic system to later
  // tests.
  SetSystem(std::make_shared<FakeSystem>());
  ASSERT_EQ(p.ops.size(), 3u);
  // Operation 0 is the key line. The quoted letter and the hex byte must end up as the same data.
  EXPECT_EQ(p.ops[1].data, ToUtf16Le(L"\u0414", true));
  EXPECT_EQ(p.ops[2].data, ToUtf16Le(L"\u0414", true));
}

// Very long lines must be read to the end, both when they are good and when they are bad.
TEST(RegFileReader, TenMegabyteLine) {
  MemoryRegistryScope scope;
  std::wstring text = L"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Big]\n\"b\"=hex:";
  // A byte takes three characters, two digits and a comma, so this is 3495253 bytes for a line of
  // about ten megabytes.
  const std::size_t bytes = 10 * 1024 * 1024 / 3;
  text.reserve(text.size() + bytes * 3);
  // The last pair gets no comma, so the list ends cleanly.
  for (std::size_t i = 0; i < bytes; ++i) text += i + 1 < bytes ? L"ab," : L"ab";
  // Ten megabytes of digits with no comma are not a list of pairs, so the value is refused as a
  // whole.
  text += L"\n\"bad\"=hex:" + std::wstring(10 * 1024 * 1024, L'9') + L"\n";
  const RegImportResult r = ImportRegText(scope.reg(), text);
  EXPECT_EQ(r.valuesSet, 1u);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].line, 4u);
}

// Real files by other authors, with the expected number of errors where it is known.
TEST(RegFileReader, PublicCorpora) {
  struct Case { const wchar_t* file; bool headerOk; std::size_t errors; };
  const Case cases[] = {
      {L"regfiles/wine/orig.reg", true, 0},
      {L"regfiles/debloat-windows-10/lower-ram-usage.reg", true, 1},   // dword:0ffffffff has nine digits
      {L"regfiles/virt-v2v/remove-guestor.reg", false, 1},             // no header line
  };
  for (const auto& c : cases) {
    MemoryRegistryScope scope;
    // Goes through the file system port, so reading and decoding are covered along with the
    // import.
    const RegImportResult r = LoadRegFile(scope.reg(), CorporaPath(c.file));
    EXPECT_EQ(r.headerOk, c.headerOk) << Narrow(c.file) << Narrow(r.Describe());
    EXPECT_EQ(r.errors.size(), c.errors) << Narrow(c.file) << "\n" << Narrow(r.Describe());
  }
  // Every file of the debloat sets loads without a crash and with a header.
  for (const wchar_t* folder : {L"regfiles/win11debloat/Regfiles", L"regfiles/debloat-windows-10"}) {
    for (const auto& e : FileSystem().List(CorporaPath(folder), L"*.reg")) {
      MemoryRegistryScope scope;
      Bytes bytes;
      ASSERT_TRUE(FileSystem().ReadFile(CorporaPath(std::wstring(folder) + L"/" + e.name), bytes));
      // Parsed once without a registry to look at the operations; the import below then starts
      // again from the same bytes.
      const RegFileParse parse = ParseRegText(DecodeText(bytes));
      EXPECT_TRUE(parse.headerOk) << Narrow(e.name);
      EXPECT_FALSE(parse.ops.empty()) << Narrow(e.name);
      // Errors are not compared here, as the sets hold bad lines such as the nine-digit dword
      // above; the header must still be accepted.
      const RegImportResult r = ImportRegBytes(scope.reg(), bytes);
      EXPECT_TRUE(r.headerOk) << Narrow(e.name);
    }
  }
  MemoryRegistryScope scope;
  const RegImportResult missing = LoadRegFile(scope.reg(), CorporaPath(L"regfiles/none.reg"));
  ASSERT_EQ(missing.errors.size(), 1u);
  // Lines are counted from 1, so 0 marks an error of the file itself, here one that does not
  // exist.
  EXPECT_EQ(missing.errors[0].line, 0u);
}

}  // namespace
}  // namespace hw::test
