// Written hives read back whole, and the digest that guards a hive swap
// notices every kind of change.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "common/RegFixture.h"
#include "registry/hive/HiveDigest.h"
#include "registry/hive/HiveWalk.h"
#include "registry/hive/HiveWriter.h"
#include "shell/Text.h"

namespace hw::hive {
namespace {

// Loads one registry text into a memory registry, reads it back as a TreeKey, and sets WriteHive,
// HiveReader and the two digest functions against each other on it. Each test builds its own
// Loaded, so edits to the tree or to the file bytes stay within that test. The totals expected
// below, 6 keys and 9 values, are tallies of this text: an entry added here changes them.
const wchar_t* kFixture = LR"([HKEY_CURRENT_USER\Software\Fixture]
@="default"
"Text"="C:\\Program Files\\App\\app.exe"
"Tiny"=hex:01,02
"Number"=dword:0000002a
"Large"=hex(b):01,02,03,04,05,06,07,08
"List"=hex(7):61,00,00,00,62,00,00,00,00,00
"Wide ключ"="é中"

[HKEY_CURRENT_USER\Software\Fixture\Zeta]

[HKEY_CURRENT_USER\Software\Fixture\alpha\Deep\Deeper]
"Empty"=hex:

[HKEY_CURRENT_USER\Software\Fixture\Été]
"Big"=hex(3):)";

// The destructor body runs before the members are destroyed, so the key is closed while the
// registry in scope still exists.
struct Loaded {
  test::MemoryRegistryScope scope;
  TreeKey tree;
  RegHandle key = 0;
  Loaded() {
    // The fixture text stops right after "hex(3):", so what is appended here becomes the data of
    // "Big": "5a" first, then ",5a" each time, 17000 bytes in all.
    std::wstring text = kFixture;
    // One value larger than a big-data segment, to cross the size where layouts change.
    for (int i = 0; i < 17000; ++i) text += (i ? L",5a" : L"5a");
    text += L"\n";
    scope.Load(text);
    EXPECT_EQ(scope.reg().OpenKey(HKEY_CURRENT_USER_, L"Software\\Fixture", regaccess::Read, key), 0);
    RegStatus st;
    EXPECT_TRUE(ReadTree(scope.reg(), key, tree, st));
    // ReadTree works from an open handle, not a path, so the root's name is set by hand before a
    // hive is written from the tree.
    tree.name = L"Fixture";
  }
  ~Loaded() { scope.reg().CloseKey(key); }
};

TEST(HiveWriter, WrittenTreeReadsBackWithTheSameDigest) {
  Loaded l;
  std::vector<std::uint8_t> file = WriteHive(l.tree, 132000000000000000ull);
  HiveReader r;
  ASSERT_TRUE(r.Open(file)) << Narrow(r.Error());
  TreeDigest fromFile;
  std::wstring error;
  ASSERT_TRUE(DigestOfHive(r, fromFile, error)) << Narrow(error);
  const TreeDigest fromTree = DigestOfTree(l.tree);
  EXPECT_EQ(fromFile, fromTree);
  // Root, Zeta, alpha, Deep, Deeper and Été: alpha and Deep have no block of their own and exist
  // only as parts of Deeper's path.
  EXPECT_EQ(fromTree.keys, 6u);
  EXPECT_EQ(fromTree.values, 9u);
  EXPECT_EQ(r.Header().lastWritten, 132000000000000000ull);
}

TEST(HiveWriter, DigestSeesEveryChange) {
  Loaded l;
  const TreeDigest original = DigestOfTree(l.tree);
  using Edit = void (*)(TreeKey&);
  struct Case {
    const char* label;
    Edit edit;
  };
  // The edits go by position. values[1] must hold at least four bytes for data[3] and must not be
  // ExpandSz already, and the "TEXT" edit tests case alone only while that value is "Text".
  const Case cases[] = {
      {"one data byte", [](TreeKey& t) { t.values[1].data[3] ^= 1; }},
      {"a value's type", [](TreeKey& t) { t.values[1].type = regtype::ExpandSz; }},
      {"a value's name", [](TreeKey& t) { t.values[1].name = L"Texts"; }},
      {"a value's name case", [](TreeKey& t) { t.values[1].name = L"TEXT"; }},
      {"a value gone", [](TreeKey& t) { t.values.pop_back(); }},
      {"a value moved to another key", [](TreeKey& t) {
         t.children[0].values.push_back(t.values.back());
         t.values.pop_back();
       }},
      {"a key renamed", [](TreeKey& t) { t.children.back().name = L"Zeta2"; }},
      {"an empty key added", [](TreeKey& t) { TreeKey k;
         k.name = L"New";
         t.children.push_back(k); }},
      {"data truncated", [](TreeKey& t) { t.values[1].data.pop_back(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each edit gets a fresh copy, so a difference comes from that one edit and not from those
    // before it.
    TreeKey changed = l.tree;
    c.edit(changed);
    EXPECT_NE(DigestOfTree(changed), original);
  }
  // Listing order and the case of key names do not matter.
  TreeKey reordered = l.tree;
  std::swap(reordered.values[0], reordered.values[2]);
  std::swap(reordered.children[0], reordered.children[1]);
  // Only a key name changes case here; the table above demands that a value name's case does
  // change the digest.
  reordered.children[0].name = ToUpper(reordered.children[0].name);
  EXPECT_EQ(DigestOfTree(reordered), original);
}

TEST(HiveWriter, DigestLeavesOutLinkKeysWithTheirSubtree) {
  Loaded l;
  std::vector<std::uint8_t> file = WriteHive(l.tree);
  HiveReader r;
  ASSERT_TRUE(r.Open(file));
  // Mark "alpha" (which holds Deep\Deeper) as a symbolic link in the file.
  HiveKey root, child;
  ASSERT_TRUE(r.ReadKey(r.Header().rootCell, root));
  std::vector<std::uint32_t> cells;
  ASSERT_TRUE(r.SubKeyCells(root, cells));
  // Stays kNoCell if the name is not found, so the test stops before it patches a wrong byte.
  std::uint32_t alpha = kNoCell;
  for (std::uint32_t c : cells)
    if (r.ReadKey(c, child) && child.name == L"alpha") alpha = c;
  ASSERT_NE(alpha, kNoCell);
  // Cell offsets count from the end of the base block. Adding 4 skips the cell's size field and 2
  // more the "nk" signature, which lands on the low byte of the key's flags; the OR keeps the
  // other flags.
  file[kBaseBlockSize + alpha + 4 + 2] |= std::uint8_t(kKeySymLink);
  HiveReader linked;
  ASSERT_TRUE(linked.Open(file));
  TreeDigest d;
  std::wstring error;
  ASSERT_TRUE(DigestOfHive(linked, d, error)) << Narrow(error);
  EXPECT_EQ(d.keys, 3u);     // root, Zeta, Été: alpha, Deep and Deeper left out
  EXPECT_EQ(d.values, 8u);   // Deeper's "Empty" left out
}

#if !defined(_WIN32)
// An independent reader accepts what the writer makes.
TEST(HiveWriter, HivexReadsTheWrittenFile) {
  if (std::system("command -v hivexregedit >/dev/null 2>&1") != 0) GTEST_SKIP() << "hivexregedit missing";
  Loaded l;
  const std::vector<std::uint8_t> file = WriteHive(l.tree);
  // mkstemp writes the final name into this array, so it cannot be a constant string.
  char name[] = "/tmp/hw-written-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, file.data(), file.size()), ssize_t(file.size()));
  close(fd);
  // Each exported key starts with a line in brackets, so grep's count of lines beginning with "["
  // is the number of keys the other reader found.
  const std::string cmd = std::string("hivexregedit --export --prefix P '") + name +
                          "' '\\' 2>&1 | grep -c '^\\[' ";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[32] = {};
  ASSERT_NE(fgets(buf, sizeof buf, p), nullptr);
  pclose(p);
  unlink(name);
  EXPECT_EQ(std::atoi(buf), 6);
}
#endif

}  // namespace
}  // namespace hw::hive
