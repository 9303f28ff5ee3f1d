// Exclusion files picked by the user: only registry paths come in, each
// once; binary, huge and broken files are read up to the cap and reported,
// never trusted.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "common/TempFolder.h"
#include "scanner/ExclusionImport.h"
#include "shell/FileSystemPort.h"
#include "shell/StdFileSystem.h"

using namespace hw;

namespace {

TEST(ExclusionImport, WhichLinesAreRegistryPaths) {
  const struct {
    const wchar_t* line;
    bool ok;
  } cases[] = {
      {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", true},
      {L"hkey_current_user\\Software\\A b c", true},            // any case, inner blanks
      {L"HKEY_CLASSES_ROOT\\*\\shellex\\Foo?", true},           // patterns keep their wildcards
      {L"HKEY_USERS", true},                                    // a root alone
      {L"HKEY_CURRENT_CONFIG\\System\\", true},                 // one trailing backslash
      {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\\u00c9diteur\\\u7a0b\u5e8f", true},
      {L"HKLM\\SOFTWARE\\Vendor", false},                       // short names never match a reported path
      {L"HKEY_PERFORMANCE_DATA\\x", false},                     // nothing is scanned there
      {L"HKEY_LOCAL_MACHINEX\\SOFTWARE", false},
      {L"SOFTWARE\\Vendor", false},
      {L"Vendor", false},
      {L"", false},
      {L"HKEY_LOCAL_MACHINE\\\\SOFTWARE", false},               // an empty key name
      {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\\\", false},
      {L"HKEY_LOCAL_MACHINE\\SOFT\tWARE", false},               // control characters
      {L"HKEY_LOCAL_MACHINE\\SOFT\x7fWARE", false},
      {L"HKEY_LOCAL_MACHINE\\SOFT\x85WARE", false},
      {L"HKEY_LOCAL_MACHINE\\SOFT\uFFFDWARE", false},           // undecodable bytes
      {L"HKEY_LOCAL_MACHINE\\a=b", false},                      // the exclusion file cannot hold "="
  };
  for (const auto& c : cases) EXPECT_EQ(IsImportableExclusion(c.line), c.ok) << testing::PrintToString(std::wstring(c.line));
  std::wstring nul = L"HKEY_LOCAL_MACHINE\\A";
  nul += L'\0';
  nul += L"B";
  EXPECT_FALSE(IsImportableExclusion(nul));
  EXPECT_TRUE(IsImportableExclusion(L"HKEY_USERS\\" + std::wstring(kExclusionMaxLength - 11, L'k')));
  EXPECT_FALSE(IsImportableExclusion(L"HKEY_USERS\\" + std::wstring(kExclusionMaxLength - 10, L'k')));
}

TEST(ExclusionImport, LinesAreSortedIntoAddedSkippedAndDuplicates) {
  const std::vector<std::wstring> existing = {L"HKEY_CURRENT_USER\\Software\\Old", L"  loose keyword "};
  const auto r = ImportExclusionText(
      L"HKEY_LOCAL_MACHINE\\SOFTWARE\\A\r\n"
      L"\r\n"
      L"   \t \r\n"                                  // blank lines are not counted
      L"  HKEY_LOCAL_MACHINE\\SOFTWARE\\B  \r\n"     // trimmed
      L"hkey_local_machine\\software\\a\r\n"         // repeated in the file, other case
      L"HKEY_CURRENT_USER\\Software\\Old \n"         // already listed
      L"not a path\n"
      L"HKLM\\x\n"
      L"HKEY_USERS\\S-1-5-21\\Last",                 // no final line break
      existing);
  EXPECT_EQ(r.Added, (std::vector<std::wstring>{L"HKEY_LOCAL_MACHINE\\SOFTWARE\\A", L"HKEY_LOCAL_MACHINE\\SOFTWARE\\B",
                                                 L"HKEY_USERS\\S-1-5-21\\Last"}));
  EXPECT_EQ(r.Skipped, 2);
  EXPECT_EQ(r.Duplicates, 2);
}

TEST(ExclusionImport, KeywordWildcardsAndSameness) {
  const struct {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"a**b?*", L"a*b*"}, {L"a**b", L"a*b"}, {L"*?x", L"*x"}, {L"x?*", L"x*"}, {L"a?b", L"a?b"}, {L" a ", L" a "},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeExclusionWildcards(c.in), c.out) << testing::PrintToString(std::wstring(c.in));
  EXPECT_TRUE(SameExclusion(L"  Foo\\Bar ", L"foo\\bar"));
  EXPECT_FALSE(SameExclusion(L"Foo\\Bar", L"Foo\\Baz"));
}

class ExclusionFiles : public testing::Test {
 protected:
  void SetUp() override { SetFileSystem(std::make_shared<StdFileSystem>()); }
  hwtest::TempFolder dir;
};

TEST_F(ExclusionFiles, EncodingsFromTheByteOrderMark) {
  const std::wstring text = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\\u00c9diteur\r\nHKEY_CURRENT_USER\\x\r\n";
  for (TextEncoding enc : {TextEncoding::Utf16Le, TextEncoding::Utf8Bom, TextEncoding::Utf8}) {
    dir.WriteText(L"in.txt", text, enc);
    const auto r = ImportExclusionFile(dir / L"in.txt", {});
    EXPECT_EQ(r.Added, (std::vector<std::wstring>{L"HKEY_LOCAL_MACHINE\\SOFTWARE\\\u00c9diteur", L"HKEY_CURRENT_USER\\x"}))
        << static_cast<int>(enc);
    EXPECT_FALSE(r.Truncated);
  }
}

TEST_F(ExclusionFiles, ExportedListComesBackWhole) {
  const std::vector<std::wstring> entries = {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\\u7a0b\u5e8f", L"", L"HKEY_USERS\\a*b"};
  ASSERT_TRUE(ExportExclusionFile(dir / L"out.txt", entries));
  const auto r = ImportExclusionFile(dir / L"out.txt", {});
  EXPECT_EQ(r.Added, (std::vector<std::wstring>{entries[0], entries[2]}));   // empty entries are not written
  EXPECT_EQ(r.Skipped, 0);
  // Keywords that are not paths leave with the rest but are not taken back.
  ASSERT_TRUE(ExportExclusionFile(dir / L"out.txt", {L"mykeyword"}));
  EXPECT_EQ(ImportExclusionFile(dir / L"out.txt", {}).Skipped, 1);
}

TEST_F(ExclusionFiles, UnwritableExportTarget) {
  std::uint32_t error = 0;
  EXPECT_FALSE(ExportExclusionFile(dir / L"no\\such\\folder\\out.txt", {L"HKEY_USERS\\a"}, &error));
  EXPECT_NE(error, 0u);
}

TEST_F(ExclusionFiles, MissingFileOrFolderIsAReadFailure) {
  for (const wchar_t* name : {L"missing.txt", L""}) {
    const auto r = ImportExclusionFile(dir / name, {});
    EXPECT_TRUE(r.ReadFailed) << testing::PrintToString(std::wstring(name));
    EXPECT_NE(r.Error, 0u);
    EXPECT_TRUE(r.Added.empty());
  }
}

TEST_F(ExclusionFiles, BinaryFileAddsNothing) {
  std::mt19937 rng(7);
  Bytes noise(200000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  // A root name inside the noise must not make a line of garbage a path.
  const std::string planted = "\nHKEY_LOCAL_MACHINE\\SOFT\x01WARE\n";
  noise.insert(noise.begin() + 5000, planted.begin(), planted.end());
  for (const Bytes& data : {noise, Bytes(4096, 0), Bytes{0xFF, 0xFE, 0x00}, Bytes{0xEF, 0xBB, 0xBF}}) {
    dir.Write(L"bin.dat", data);
    const auto r = ImportExclusionFile(dir / L"bin.dat", {});
    EXPECT_FALSE(r.ReadFailed);
    EXPECT_TRUE(r.Added.empty());
  }
}

TEST_F(ExclusionFiles, HugeFileIsReadUpToTheCap) {
  // Lines of equal length, well past the cap, in two encodings; the cut
  // falls inside a line, which must not come in half.
  std::string utf8;
  int n = 0;
  while (utf8.size() < 3 * kExclusionImportCap) {
    char line[64];
    std::snprintf(line, sizeof line, "HKEY_CURRENT_USER\\Software\\K%011d\r\n", n++);
    utf8 += line;
  }
  const std::wstring text(utf8.begin(), utf8.end());
  const std::size_t lineLen = std::string("HKEY_CURRENT_USER\\Software\\K00000000000\r\n").size();
  for (TextEncoding enc : {TextEncoding::Utf8, TextEncoding::Utf16Le}) {
    dir.WriteText(L"big.txt", text, enc);
    const auto r = ImportExclusionFile(dir / L"big.txt", {});
    EXPECT_TRUE(r.Truncated);
    EXPECT_EQ(r.BytesRead, kExclusionImportCap);
    EXPECT_GT(r.FileSize, 3 * kExclusionImportCap);
    const std::size_t charBytes = enc == TextEncoding::Utf8 ? 1 : 2;
    const std::size_t whole = (kExclusionImportCap - (enc == TextEncoding::Utf8 ? 0 : 2)) / charBytes / lineLen;
    EXPECT_EQ(r.Added.size(), whole) << static_cast<int>(enc);
    EXPECT_EQ(r.Skipped, 0);
    ASSERT_FALSE(r.Added.empty());
    EXPECT_EQ(r.Added.back().size(), lineLen - 2);
  }
}

TEST_F(ExclusionFiles, CutInsideAMultiByteCharacterKeepsTheEncoding) {
  // UTF-8 without a mark whose cap falls inside a three-byte character:
  // the text must still be read as UTF-8, not as the ANSI code page.
  std::string line = "HKEY_CURRENT_USER\\\xe7\xa8\x8b\r\n";   // 23 bytes
  std::string data;
  while (data.size() <= kExclusionImportCap + 64) data += line;
  ASSERT_NE(kExclusionImportCap % line.size(), 0u);
  dir.Write(L"cut.txt", Bytes(data.begin(), data.end()));
  const auto r = ImportExclusionFile(dir / L"cut.txt", {});
  ASSERT_EQ(r.Added.size(), 1u);   // the same line again and again
  EXPECT_EQ(r.Added[0], L"HKEY_CURRENT_USER\\\u7a0b");
  EXPECT_EQ(r.Skipped, 0);
  EXPECT_GT(r.Duplicates, 40000);
}

}  // namespace
