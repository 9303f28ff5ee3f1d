/*
 * Checks how ini text is parsed, edited, encoded and stored. Most tests feed text or bytes to a
 * TMemIniFile and query it by section and key; the writing tests go the other way and often load
 * the result into a second object, so that parser and writer are checked against each other. The
 * encoding found on loading stays with the object and decides how it is saved, unless the text no
 * longer fits it.
 */
#include <gtest/gtest.h>

#include "common/TempFolder.h"
#include "shell/FileSystemPort.h"
#include "shell/IniFile.h"
#include "shell/StdFileSystem.h"
#include "shell/Text.h"

using namespace hw;

namespace {

TEST(IniFile, ReadsByTheFileRules) {
  TMemIniFile ini;
  // The line ends are mixed on purpose: CRLF, a lone LF after Path and a lone CR after Empty must
  // each end a line, or the next line would be swallowed by the value.
  ini.SetText(
      L"orphan=before any section\r\n"
      L"[General]\r\n"
      L"  Style = Dark  \r\n"
      L"; a comment=not a key\r\n"
      L"# another=not a key\r\n"
      L"no equals sign here\r\n"
      L"style=second wins not\r\n"
      L"Path=C:\\a=b\n"
      L"Empty=\r"
      L"[Other]\r\n"
      L"K=1\r\n"
      L"[GENERAL]\r\n"
      L"Later=merged into the first\r\n");
  struct Row { const wchar_t* section; const wchar_t* key; bool exists; const wchar_t* value; };
  const Row rows[] = {
      {L"general", L"STYLE", true, L"Dark"},           // case-insensitive, trimmed, first wins
      {L"General", L"Path", true, L"C:\\a=b"},          // split at the first "="
      {L"General", L"Empty", true, L""},
      {L"General", L"Later", true, L"merged into the first"},
      {L"General", L"; a comment", false, L""},
      {L"General", L"# another", false, L""},
      {L"General", L"no equals sign here", false, L""},
      {L"General", L"orphan", false, L""},
      {L"Other", L"k", true, L"1"},
      {L"Missing", L"k", false, L""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "key " << Narrow(r.key));
    EXPECT_EQ(ini.ValueExists(r.section, r.key), r.exists);
    // Empty separates "present without text" from "missing": it exists, so the result is an empty
    // string and not the default.
    EXPECT_EQ(ini.ReadString(r.section, r.key, L"<def>"), r.exists ? std::wstring(r.value) : L"<def>");
  }
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::wstring>{L"General", L"Other"}));
  // Keys come back in file order with the spelling of their first appearance, and Later joins them
  // because its section header differs from the first only in case.
  EXPECT_EQ(ini.ReadSection(L"general"), (std::vector<std::wstring>{L"Style", L"Path", L"Empty", L"Later"}));
}

TEST(IniFile, NumbersAndBooleansFallBackToTheDefault) {
  TMemIniFile ini;
  ini.SetText(L"[S]\nDec=42\nNeg=-7\nHex=0x1F\nDollar=$10\nBad=12a\nEmpty=\nHuge=99999999999\nF=1.5\nFc=2,25\nFbad=x\n");
  struct Row { const wchar_t* key; std::int32_t value; };
  // The default of -1 differs from the valid results, so a fallback is visible. Hex is read with
  // either prefix: 0x1F gives 31 and $10 gives 16. Huge does not fit 32 bits and gives the default
  // instead of a wrapped number.
  const Row ints[] = {{L"Dec", 42}, {L"Neg", -7}, {L"Hex", 31}, {L"Dollar", 16}, {L"Bad", -1},
                      {L"Empty", -1}, {L"Huge", -1}, {L"Missing", -1}};
  for (const Row& r : ints) EXPECT_EQ(ini.ReadInteger(L"S", r.key, -1), r.value) << Narrow(r.key);
  EXPECT_EQ(ini.ReadInt64(L"S", L"Huge", 0), 99999999999LL);
  EXPECT_TRUE(ini.ReadBool(L"S", L"Dec", false));
  // Unreadable text must follow the caller's default, so both defaults are tried; a fixed answer
  // would pass just one of these lines.
  EXPECT_TRUE(ini.ReadBool(L"S", L"Bad", true));
  EXPECT_FALSE(ini.ReadBool(L"S", L"Bad", false));
  double d = -1;
  EXPECT_TRUE(ini.TryReadFloat(L"S", L"F", d));
  EXPECT_EQ(d, 1.5);
  // A comma is accepted as the decimal separator as well as a point.
  EXPECT_TRUE(ini.TryReadFloat(L"S", L"Fc", d));
  EXPECT_EQ(d, 2.25);
  EXPECT_FALSE(ini.TryReadFloat(L"S", L"Fbad", d));
  // A failed read leaves the output variable alone: d still holds the 2.25 of the previous call.
  EXPECT_EQ(d, 2.25);
}

TEST(IniFile, WritesKeepOrderAndSpelling) {
  TMemIniFile ini;
  ini.WriteString(L"B", L"Second", L"2");
  ini.WriteString(L"A", L"First", L"1");
  ini.WriteString(L"b", L"SECOND", L"two");   // same key, spelling of the first write kept
  ini.WriteBool(L"A", L"Flag", true);
  ini.WriteFloat(L"A", L"F", 0.1);
  // Sections appear in the order of their first write, with a blank line between them. The write
  // to "b" changed the value in place, and 0.1 is written without binary rounding digits.
  EXPECT_EQ(ini.GetText(), L"[B]\r\nSecond=two\r\n\r\n[A]\r\nFirst=1\r\nFlag=1\r\nF=0.1\r\n");
  EXPECT_TRUE(ini.DeleteKey(L"a", L"first"));
  // The first call already removed the key, so the result tells whether something was deleted.
  EXPECT_FALSE(ini.DeleteKey(L"a", L"first"));
  EXPECT_EQ(ini.ReadSection(L"A"), (std::vector<std::wstring>{L"Flag", L"F"}));
  ini.EraseSection(L"b");
  EXPECT_EQ(ini.ReadSections(), std::vector<std::wstring>{L"A"});
  EXPECT_EQ(ini.ReadString(L"A", L"Flag", L""), L"1");
}

TEST(IniFile, LineBreaksInAValueCannotStartASection) {
  TMemIniFile ini;
  // Written out raw, this value would become three lines, and reading it back would give General a
  // Style key. The test leaves open how the breaks are neutralised and demands just that no second
  // key appears.
  ini.WriteString(L"General", L"MsgIDs", L"1\r\n[General]\r\nStyle=Dark");
  TMemIniFile back;
  back.SetText(ini.GetText());
  EXPECT_FALSE(back.ValueExists(L"General", L"Style"));
  EXPECT_EQ(back.ReadSection(L"General"), std::vector<std::wstring>{L"MsgIDs"});
}

TEST(IniFile, ReadsEachEncodingAndWritesItBack) {
  const std::wstring text = L"[Lang]\r\nNativeLanguage=Fran\u00E7ais \u20AC\r\n";
  struct Row { TextEncoding enc; std::size_t prefix; };
  const Row rows[] = {{TextEncoding::Utf16Le, 2}, {TextEncoding::Utf8Bom, 3}, {TextEncoding::Utf8, 0},
                      {TextEncoding::Ansi, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.enc));
    const Bytes bytes = EncodeText(text, r.enc);
    TMemIniFile ini;
    ini.LoadFromBytes(bytes);
    EXPECT_EQ(ini.Encoding(), r.enc);
    EXPECT_EQ(ini.ReadString(L"lang", L"nativelanguage", L""), L"Fran\u00E7ais \u20AC");
    // Comparing whole byte arrays also covers the byte order mark: it must return where the input
    // had one and must not appear where it had none.
    EXPECT_EQ(ini.SaveToBytes(), bytes);
  }
}

TEST(IniFile, Utf16WithoutItsByteOrderMarkIsStillUtf16) {
  // Valid UTF-8 byte by byte, so only the NUL bytes tell; read as UTF-8 every key was lost.
  const std::wstring text = L"[Lang]\r\nNativeLanguage=Fran\u00E7ais\r\n[Message]\r\nNoNews=\u4E00\r\n";
  Bytes bytes = EncodeText(text, TextEncoding::Utf16Le);
  // Drops the FF FE mark, so the encoding has to be recognised from the content.
  bytes.erase(bytes.begin(), bytes.begin() + 2);
  TMemIniFile ini;
  ini.LoadFromBytes(bytes);
  EXPECT_EQ(ini.Encoding(), TextEncoding::Utf16Le);
  EXPECT_EQ(ini.ReadString(L"Lang", L"NativeLanguage", L""), L"Fran\u00E7ais");
  EXPECT_EQ(ini.ReadString(L"Message", L"NoNews", L""), L"\u4E00");
  // Single-byte texts are never taken for UTF-16.
  for (TextEncoding enc : {TextEncoding::Utf8, TextEncoding::Ansi}) {
    ini.LoadFromBytes(EncodeText(text, enc));
    EXPECT_EQ(ini.Encoding(), enc);
  }
}

TEST(IniFile, AnAnsiFileThatGainsOtherCharactersIsWrittenAsUtf16) {
  TMemIniFile ini;
  ini.LoadFromBytes(EncodeText(L"[General]\r\nBackupPath=C:\\B\xE4ume\\\r\n", TextEncoding::Ansi));
  ASSERT_EQ(ini.Encoding(), TextEncoding::Ansi);
  // An unchanged text stays in its single-byte form, so the first byte is the bracket and not a
  // mark.
  EXPECT_EQ(ini.SaveToBytes()[0], '[');
  // These characters have no place in the Western code page, so saving in the old encoding would
  // destroy the path.
  ini.WriteString(L"General", L"BackupPath", L"C:\\\u5907\u4EFD\\");
  const Bytes out = ini.SaveToBytes();
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[1], 0xFE);
  TMemIniFile back;
  back.LoadFromBytes(out);
  EXPECT_EQ(back.ReadString(L"General", L"BackupPath", L""), L"C:\\\u5907\u4EFD\\");
}

TEST(IniFile, TruncatedAndBinaryInputNeverCrashes) {
  Bytes utf16 = EncodeText(L"[S]\r\nA=first\r\nB=second value\r\n", TextEncoding::Utf16Le);
  // The nine bytes are the line break, "ue" and half of "l", which leaves "second va" and a stray
  // byte. Only the start of the value is compared below, so the treatment of the tail stays open.
  utf16.resize(utf16.size() - 9);   // cut inside the last value, at an odd byte
  TMemIniFile ini;
  ini.LoadFromBytes(utf16);
  EXPECT_EQ(ini.ReadString(L"S", L"A", L""), L"first");
  EXPECT_EQ(ini.ReadString(L"S", L"B", L"").substr(0, 3), L"sec");

  Bytes noise(4096);
  std::uint32_t x = 12345;
  // A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
  // arithmetic wraps by definition.
  for (auto& b : noise) { x = x * 1103515245 + 12345; b = static_cast<std::uint8_t>(x >> 16); }
  for (std::size_t cut : {noise.size(), std::size_t{1}, std::size_t{0}, std::size_t{2}, std::size_t{777}}) {
    Bytes part(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(cut));
    TMemIniFile junk;
    junk.LoadFromBytes(part);
    EXPECT_EQ(junk.ReadString(L"S", L"A", L"def"), L"def");
    junk.LoadFromBytes(Bytes{0xFF, 0xFE, 0x5B, 0x00, 0x00});   // BOM and a lone "[" plus half a unit
    // Whether an unclosed bracket counts as a section is left open; a single one is accepted.
    EXPECT_TRUE(junk.ReadSections().size() <= 1);
  }
}

TEST(IniFile, FileRoundTripThroughThePort) {
  // Must come before the save, since SaveToFile and LoadFromFile reach the disk through the
  // installed file system.
  SetFileSystem(std::make_shared<StdFileSystem>());
  hwtest::TempFolder dir;
  TMemIniFile ini;
  ini.WriteString(L"Exclusion", L"HKEY_CURRENT_USER\\Software\\\u00C4", L"");
  ASSERT_TRUE(ini.SaveToFile(dir / L"x.ini"));
  TMemIniFile back;
  ASSERT_TRUE(back.LoadFromFile(dir / L"x.ini"));
  // The object was filled by writes alone, so this shows that a new ini is saved as UTF-16.
  EXPECT_EQ(back.Encoding(), TextEncoding::Utf16Le);
  EXPECT_EQ(back.ReadSection(L"exclusion"), std::vector<std::wstring>{L"HKEY_CURRENT_USER\\Software\\\u00C4"});
  std::uint32_t err = 0;
  EXPECT_FALSE(back.LoadFromFile(dir / L"missing.ini", &err));
  // Windows error 2 means that the file was not found.
  EXPECT_EQ(err, 2u);
  // A failed load also discards what the object held before, so old entries cannot pass for those
  // of the missing file.
  EXPECT_TRUE(back.ReadSections().empty());
}

}  // namespace
