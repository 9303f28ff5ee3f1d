// The ZIP container on its own: round trips, the refusals that keep a
// damaged or hostile archive from writing anything, and the temporary-name
// rule of the writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "common/TempFolder.h"
#include "shell/StdFileSystem.h"
#include "shell/zip/ZipReader.h"
#include "shell/zip/ZipWriter.h"

namespace {

using hw::zip::TZipReader;
using hw::zip::TZipWriter;
namespace fs = std::filesystem;

std::string AsString(const hw::Bytes& b) { return std::string(b.begin(), b.end()); }
hw::Bytes AsBytes(const std::string& s) { return hw::Bytes(s.begin(), s.end()); }

// The fixed seed gives the same bytes on each run, so a failing case can be repeated. Such bytes
// hardly compress, which keeps the deflated data about as long as the input.
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// A well-formed archive with one entry "abcd" (deflated) whose bytes a case then damages.
std::string OneEntryArchive(const hwtest::TempFolder& dir, const std::string& content) {
  // The name has four characters because the damage cases overwrite it in place with other
  // four-character names. EXPECT is used here since ASSERT cannot leave a function that returns a
  // value.
  TZipWriter w(dir / L"base.zip");
  EXPECT_TRUE(w.AddBytes(L"abcd", content)) << w.Error();
  EXPECT_TRUE(w.Commit()) << w.Error();
  return AsString(dir.Read(L"base.zip"));
}

// Writes `v` in the little-endian order of ZIP fields: 50000 is 0xC350 and becomes the bytes 50 C3
// 00 00. The string must already reach to at + 4.
void Patch32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Finds the signature that starts a central directory header, or npos. It takes the first match in
// the whole archive, so the compressed data before it must not contain the same four bytes.
std::size_t CentralAt(const std::string& s) { return s.find("PK\x01\x02"); }

TEST(ZipContainer, RoundTripKeepsEveryEntryByteExact) {
  hwtest::TempFolder dir;
  const std::vector<std::pair<std::wstring, std::string>> entries = {
      {L"empty.txt", ""},
      {L"text.reg", std::string(5000, 'x') + "tail"},
      {L"folder\\random.bin", RandomBytes(300000, 7)},   // larger than one buffer, incompressible
      {L"n\u00e4me-\u4e2d.txt", "utf-8 name"},
  };
  // The random entry also lies on disk, so that one entry goes in through AddFile while the others
  // use AddBytes.
  dir.Write(L"source.bin", AsBytes(entries[2].second));
  {
    TZipWriter w(dir / L"a.zip");
    for (const auto& [name, data] : entries) {
      if (name == L"folder\\random.bin") ASSERT_TRUE(w.AddFile(name, dir / L"source.bin")) << w.Error();
      else ASSERT_TRUE(w.AddBytes(name, data)) << w.Error();
    }
    ASSERT_TRUE(w.Commit()) << w.Error();
  }
  TZipReader r;
  ASSERT_TRUE(r.Open(dir / L"a.zip")) << r.Error();
  // Stops the test on a wrong count, because the entries are indexed by number below.
  ASSERT_EQ(r.Entries().size(), entries.size());
  // The name went in with a backslash and is read back with the slash that ZIP uses, while the
  // extracted file is found in a real subfolder.
  EXPECT_EQ(r.Entries()[2].name, L"folder/random.bin");
  EXPECT_EQ(r.Entries()[3].name, entries[3].first);
  dir.MakeFolder(L"out");
  ASSERT_TRUE(r.ExtractAll(dir / L"out")) << r.Error();
  EXPECT_EQ(AsString(dir.Read(L"out\\empty.txt")), "");
  EXPECT_EQ(AsString(dir.Read(L"out\\text.reg")), entries[1].second);
  EXPECT_EQ(AsString(dir.Read(L"out\\folder\\random.bin")), entries[2].second);
  std::string named;
  // Reads the entry straight into memory, the other way out of the archive besides ExtractAll.
  ASSERT_TRUE(r.ReadEntry(r.Entries()[3], named));
  EXPECT_EQ(named, "utf-8 name");
  EXPECT_TRUE(fs::exists(hw::HostPath(dir / (L"out\\" + entries[3].first))));
}

TEST(ZipContainer, FolderTreeRoundTrip) {
  hwtest::TempFolder dir;
  dir.Write(L"tree\\Hivewarden.exe", AsBytes("program"));
  dir.Write(L"tree\\Languages\\English.ini", AsBytes(RandomBytes(70000, 5)));
  // An empty folder has no file whose path could imply it, so it needs an entry of its own to
  // survive the round trip.
  dir.MakeFolder(L"tree\\Backup");
  {
    TZipWriter w(dir / L"portable.zip");
    ASSERT_TRUE(w.AddFolder(dir / L"tree", L"Hivewarden/")) << w.Error();
    ASSERT_TRUE(w.Commit()) << w.Error();
  }
  TZipReader r;
  ASSERT_TRUE(r.Open(dir / L"portable.zip")) << r.Error();
  std::vector<std::wstring> names;
  for (const auto& e : r.Entries()) names.push_back(e.name);
  // The comparison covers the order as well. Backup is listed with a trailing slash, while
  // Languages has no entry because the path of English.ini already brings it back.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Hivewarden/Backup/", L"Hivewarden/Hivewarden.exe",
                                              L"Hivewarden/Languages/English.ini"}));
  dir.MakeFolder(L"out");
  // An empty target is refused, and the same reader must still extract properly on the next line.
  EXPECT_FALSE(r.ExtractAll(L""));
  ASSERT_TRUE(r.ExtractAll(dir / L"out")) << r.Error();
  EXPECT_EQ(dir.Read(L"out\\Hivewarden\\Languages\\English.ini"), dir.Read(L"tree\\Languages\\English.ini"));
  EXPECT_TRUE(fs::is_directory(hw::HostPath(dir / L"out\\Hivewarden\\Backup")));
}

// The archive written into the folder it packs: neither the archive nor
// its growing temporary file may be read into itself.
TEST(ZipContainer, FolderHoldingTheArchiveLeavesItsOwnFilesOut) {
  hwtest::TempFolder dir;
  dir.Write(L"tree\\Hivewarden.exe", AsBytes("program"));
  dir.Write(L"tree\\notes.txt", AsBytes("skip me"));
  {
    TZipWriter w(dir / L"tree\\portable.zip");
    ASSERT_TRUE(w.AddBytes(L"first.txt", "started before the folder"));   // the temporary file exists now
    // The last argument names files to leave out, here notes.txt. The archive's own files are not
    // named, so the writer has to recognise them itself.
    ASSERT_TRUE(w.AddFolder(dir / L"tree", L"", {}, {dir / L"tree\\notes.txt"})) << w.Error();
    ASSERT_TRUE(w.Commit()) << w.Error();
  }
  TZipReader r;
  ASSERT_TRUE(r.Open(dir / L"tree\\portable.zip")) << r.Error();
  std::vector<std::wstring> names;
  for (const auto& e : r.Entries()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"first.txt", L"Hivewarden.exe"}));
}

TEST(ZipContainer, EntryNamesThatLeaveTheFolderAreRefused) {
  for (const wchar_t* bad : {L"", L"..\\x", L"../x", L"a/../../x", L"/etc/x", L"\\x", L"C:x", L"C:\\x",
                             L"a/./b", L"...\\x", L"x:stream", L"a\x01"}) {
    // Covers steps to a parent folder, rooted and drive paths, names of dots alone, a colon inside
    // a name and a control character. fs::path is there to turn the wide name into text for the
    // message.
    EXPECT_FALSE(hw::zip::IsSafeEntryName(bad)) << "accepted: " << fs::path(bad).string();
  }
  // Dots are harmless as part of a longer name, and a trailing slash marks a folder entry.
  for (const wchar_t* good : {L"FullReg.rbk", L"a/b/c.txt", L"a\\b", L"..x", L"x..", L".hidden", L"dir/"})
    EXPECT_TRUE(hw::zip::IsSafeEntryName(good)) << "refused: " << fs::path(good).string();
  hwtest::TempFolder dir;
  TZipWriter w(dir / L"w.zip");
  // The writer applies the rule as well, so such a name cannot get into an archive it makes.
  EXPECT_FALSE(w.AddBytes(L"..\\x", "data"));
}

// Each case damages a good archive; the reader must refuse it (on open or on
// extraction) and leave no file behind in the target folder.
TEST(ZipContainer, DamagedOrHostileArchivesAreRefusedAndWriteNothing) {
  hwtest::TempFolder dir;
  // The random part keeps the deflated data longer than the offsets 100 and 500 used below; the
  // run of letters alone would shrink to far less. The 22000 bytes also lie between the false
  // sizes 10 and 50000.
  const std::string content = RandomBytes(2000, 3) + std::string(20000, 'r');
  const std::string good = OneEntryArchive(dir, content);
  const std::size_t cd = CentralAt(good);
  ASSERT_NE(cd, std::string::npos);
  const std::size_t dataAt = 30 + 4;   // local header + "abcd"
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const wchar_t* expect;   // part of the error text
  };
  // Offsets from `cd` are fields of the central header: 8 flags, 10 method, 16 CRC, 24 unpacked
  // size, 42 position of the local header, 46 name. Replacements keep the length, so the positions
  // after them stay valid.
  const std::vector<Case> cases = {
      {"flipped data byte", [&](std::string& s) { s[dataAt + 500] ^= 0x10; }, L"damaged"},
      {"flipped CRC", [&](std::string& s) { s[cd + 16] ^= 0x01; }, L"CRC"},
      {"truncated in the data", [&](std::string& s) { s.resize(dataAt + 100); }, L"not a ZIP archive"},
      {"truncated end record", [&](std::string& s) { s.resize(s.size() - 5); }, L"not a ZIP archive"},
      {"parent entry name",
       [&](std::string& s) {
         // Changes the name in the local header, at 30, and in the central one, so that the two
         // agree and the refusal comes from the name itself. The next case alters the central name
         // alone.
         s.replace(30, 4, "..\\x");
         s.replace(cd + 46, 4, "..\\x");
       },
       L"leave the target folder"},
      {"absolute entry name", [&](std::string& s) { s.replace(cd + 46, 4, "/tmp"); }, L"leave the target folder"},
      {"declared size over 4 GB (ZIP64)", [&](std::string& s) { Patch32(s, cd + 24, 0xFFFFFFFF); }, L"ZIP64"},
      {"declared size larger than the data", [&](std::string& s) { Patch32(s, cd + 24, 50000); }, L"shorter"},
      {"declared size smaller than the data", [&](std::string& s) { Patch32(s, cd + 24, 10); }, L"damaged"},
      {"data offset beyond the file", [&](std::string& s) { Patch32(s, cd + 42, 0x7FFFFFFF); }, L"outside"},
      {"encrypted flag", [&](std::string& s) { s[cd + 8] |= 1; }, L"encrypted"},
      {"unknown method", [&](std::string& s) { s[cd + 10] = 14; }, L"method 14"},
      {"not an archive", [&](std::string& s) { s = "Windows Registry Editor Version 5.00\r\n"; }, L"not a ZIP"},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    dir.Write(L"bad.zip", AsBytes(bytes));
    dir.MakeFolder(L"out");
    TZipReader r;
    // Some damage shows on opening and some when the data is unpacked. Both steps report through
    // the same reader, so its error text is checked once for either.
    bool ok = r.Open(dir / L"bad.zip");
    if (ok) ok = r.ExtractAll(dir / L"out");
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(r.Error().find(c.expect), std::wstring::npos) << c.what << ": " << fs::path(r.Error()).string();
    EXPECT_TRUE(fs::is_empty(fs::path(dir / L"out"))) << c.what << " left a file";
    // The next case must start from an empty folder, or a file left by this one would be blamed on
    // it.
    fs::remove_all(fs::path(dir / L"out"));
  }
}

TEST(ZipContainer, CancelOrFailureLeavesNoArchiveAndKeepsAnOlderOne) {
  hwtest::TempFolder dir;
  // Random bytes and a length of 400000 make the copy long enough for a third progress call before
  // it ends.
  dir.Write(L"src.bin", AsBytes(RandomBytes(400000, 11)));
  dir.Write(L"old.zip", AsBytes("older archive"));
  std::wstring error;
  bool cancelled = false;
  int calls = 0;
  const bool ok = hw::zip::ZipOneFile(
      dir / L"old.zip", L"FullReg.rbk", dir / L"src.bin",
      [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, 400000u);
        EXPECT_LE(done, total);
        // Answers true to the first two calls and false to the third, which cancels halfway
        // through the copy.
        return ++calls < 3;
      },
      error, &cancelled);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(cancelled);
  // The older archive must survive untouched, and the .part file that took the new data must be
  // gone.
  EXPECT_EQ(AsString(dir.Read(L"old.zip")), "older archive");
  EXPECT_FALSE(dir.Exists(L"old.zip.part"));

  // A failure instead of a cancel: the source does not exist, and neither the archive nor its
  // .part file may remain.
  EXPECT_FALSE(hw::zip::ZipOneFile(dir / L"new.zip", L"x", dir / L"missing.bin", {}, error));
  EXPECT_FALSE(dir.Exists(L"new.zip"));
  EXPECT_FALSE(dir.Exists(L"new.zip.part"));
}

TEST(ZipContainer, SourceOf4GBOrMoreIsRefusedBeforeAnythingIsWritten) {
  hwtest::TempFolder dir;
  dir.Write(L"huge.bin", {});
  std::error_code ec;
  // 0x100000000 is 4294967296, one more than a 32-bit size field can hold.
  fs::resize_file(fs::path(dir / L"huge.bin"), 0x100000000ull, ec);   // sparse: no disk used
  if (ec) GTEST_SKIP() << "cannot make a sparse 4 GB file here";
  std::wstring error;
  int calls = 0;
  // The callback answers true on any call, so a false result cannot come from a cancel. No call at
  // all shows that the size was checked before copying began.
  EXPECT_FALSE(hw::zip::ZipOneFile(dir / L"h.zip", L"FullReg.rbk", dir / L"huge.bin",
                                   [&](std::uint64_t, std::uint64_t) { return ++calls > 0; }, error));
  EXPECT_NE(error.find(L"4 GB"), std::wstring::npos);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(dir.Exists(L"h.zip"));
}

}  // namespace
