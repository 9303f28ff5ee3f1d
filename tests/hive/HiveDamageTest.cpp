// Damage made on purpose to a small written hive: each kind gives its clear
// error (and no crash, no runaway memory) where it is met.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "registry/hive/HiveDigest.h"
#include "registry/hive/HiveWalk.h"
#include "registry/hive/HiveWriter.h"
#include "shell/Text.h"

namespace hw::hive {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Root with "a" (one value whose data is a block to rebuild as another cell) and "b".
Bytes Fixture() {
  TreeKey root;
  root.name = L"root";
  TreeKey a, b;
  a.name = L"a";
  b.name = L"b";
  TreeValue v;
  v.name = L"spare";
  v.type = 3;
  v.data.assign(4096, 0);
  std::copy_n("SPARESPARE", 10, v.data.begin());
  a.values.push_back(v);
  a.children.push_back(TreeKey{});
  a.children.back().name = L"deep";
  root.children = {a, b};
  return WriteHive(root);
}

std::size_t Find(const Bytes& f, const char* marker) {
  const std::string m(marker);
  auto it = std::search(f.begin(), f.end(), m.begin(), m.end());
  EXPECT_NE(it, f.end());
  return std::size_t(it - f.begin());
}

// File offset of a key node's payload, by name.
std::size_t KeyAt(const Bytes& f, const wchar_t* path) {
  HiveReader r;
  EXPECT_TRUE(r.Open(f));
  HiveKey k;
  r.ReadKey(r.Header().rootCell, k);
  std::vector<std::uint32_t> cells;
  for (const std::wstring& part : Split(path, L'\\')) {
    if (part.empty()) continue;
    r.SubKeyCells(k, cells);
    for (std::uint32_t c : cells) {
      HiveKey child;
      if (r.ReadKey(c, child) && child.name == part) {
        k = child;
        break;
      }
    }
  }
  return kBaseBlockSize + k.cell + 4;
}

void Resum(Bytes& f) { Put32(&f[kChecksumOffset], BaseBlockChecksum(f.data())); }

TEST(HiveDamage, EachKindIsNamed) {
  struct Case {
    const char* label;
    std::function<void(Bytes&)> damage;
    const char* error;
  };
  const Case cases[] = {
      {"base block changed without its checksum", [](Bytes& f) { f[100] ^= 1; }, "checksum"},
      {"bins size past the end of the file",
       [](Bytes& f) {
         Put32(&f[40], 0x100000);
         Resum(f);
       },
       "truncated"},
      {"root cell in the middle of a cell",
       [](Bytes& f) {
         Put32(&f[36], Le32(&f[36]) + 8);
         Resum(f);
       },
       "root key unreadable"},
      {"cell size that breaks the chain", [](Bytes& f) { Put32(&f[kBaseBlockSize + 32], 0xFFFFFFF9u); },
       "bad size"},
      {"key name longer than its cell", [](Bytes& f) { Put16(&f[KeyAt(f, L"b") + 72], 0x2000); },
       "key name runs past its cell"},
      {"sub-key count above the list", [](Bytes& f) { Put32(&f[KeyAt(f, L"") + 20], 3); }, "counts 3 sub-keys"},
      {"sub-key count above what the hive can hold", [](Bytes& f) { Put32(&f[KeyAt(f, L"") + 20], 0x7FFFFFFF); },
       "more sub-keys than the hive can hold"},
      {"a key listing its parent's list (a loop)",
       [](Bytes& f) {
         const std::size_t root = KeyAt(f, L""), deep = KeyAt(f, L"a\\deep");
         Put32(&f[deep + 20], 2);
         Put32(&f[deep + 28], Le32(&f[root + 28]));
       },
       "reached twice"},
      {"an index repeating one list past the key's count",
       [](Bytes& f) {
         // The spare value's data becomes an "ri" naming the root's list 500 times.
         const std::size_t spare = Find(f, "SPARESPARE");
         const std::size_t root = KeyAt(f, L"");
         const std::uint32_t list = Le32(&f[root + 28]);
         f[spare] = 'r';
         f[spare + 1] = 'i';
         Put16(&f[spare + 2], 500);
         for (int i = 0; i < 500; ++i) Put32(&f[spare + 4 + 4 * i], list);
         Put32(&f[root + 28], std::uint32_t(spare - 4 - kBaseBlockSize));
       },
       "more keys than their key counts"},
      {"value data offset into a bin header",
       [](Bytes& f) {
         const std::size_t spare = Find(f, "SPARESPARE");
         const std::uint32_t cell = std::uint32_t(spare - 4 - kBaseBlockSize);
         // The value record names the data cell; point it at offset 0.
         for (std::size_t i = kBaseBlockSize; i + 4 <= f.size(); i += 4)
           if (Le32(&f[i]) == cell && f[i - 8] == 'v' && f[i - 7] == 'k') Put32(&f[i], 0);
       },
       "points to no allocated cell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes f = Fixture();
    c.damage(f);
    HiveReader r;
    TreeDigest digest;   // reads every value's data too
    std::wstring error;
    const bool ok = r.Open(f) && DigestOfHive(r, digest, error);
    EXPECT_FALSE(ok);
    if (error.empty()) error = r.Error();
    EXPECT_NE(Narrow(error).find(c.error), std::string::npos) << Narrow(error);
  }
  // The undamaged fixture is sound.
  HiveReader r;
  HiveWalkStats stats;
  std::wstring error;
  ASSERT_TRUE(r.Open(Fixture()));
  EXPECT_TRUE(WalkHive(r, nullptr, stats, error)) << Narrow(error);
  EXPECT_EQ(stats.keys, 4u);
}

}  // namespace
}  // namespace hw::hive
