// The reader on every hive of the shared corpora: healthy hives give the key
// and value counts other tools confirmed, damaged ones a clear error.
#include <gtest/gtest.h>

#include <map>

#include "common/HiveCorpus.h"
#include "registry/RegTypes.h"
#include "registry/hive/HiveWalk.h"
#include "shell/Text.h"

namespace hw::hive {
namespace {

// One expected result. A row either has counts or a message; in failing rows the two zeros are
// never compared.
struct Outcome {
  const char* file;
  std::uint64_t keys, values;   // when `error` is null
  const char* error;            // part of the message
};

// Every corpus file, so a new one without an entry fails below.
const Outcome kOutcomes[] = {
    {"EricZimmerman-Registry/Acronis_0x52_Usrclass.dat", 205, 855, nullptr},
    {"EricZimmerman-Registry/BCD", 66, 46, nullptr},
    {"EricZimmerman-Registry/NTUSER1.DAT", 595, 878, nullptr},
    {"EricZimmerman-Registry/NotAHive", 0, 0, "no \"regf\" signature"},
    {"EricZimmerman-Registry/SAM", 68, 73, nullptr},
    {"EricZimmerman-Registry/SAMBadHBinHeader", 0, 0, "hive bin at 0x1000 has no \"hbin\""},
    {"EricZimmerman-Registry/SAM_DUPENAME", 112, 128, nullptr},
    {"EricZimmerman-Registry/SAM_RootValue", 65, 71, nullptr},
    {"EricZimmerman-Registry/SAM_hasBigEndianDWord", 92, 103, nullptr},
    {"EricZimmerman-Registry/SECURITY", 242, 242, nullptr},
    {"EricZimmerman-Registry/SECURITYNoRoot", 8, 2, nullptr},
    {"EricZimmerman-Registry/UsrClassDeletedBags.dat", 37, 231, nullptr},
    {"dfwinreg/NTUSER.DAT", 1597, 2310, nullptr},
    {"dfwinreg/NTUSER.DAT.LOG", 0, 0, "transaction log"},
    {"dfwinreg/SAM", 76, 84, nullptr},
    {"dfwinreg/SECURITY", 101, 110, nullptr},
    {"dfwinreg/SYSTEM.DAT", 0, 0, "Windows 9x"},
    {"dfwinreg/USER.DAT", 0, 0, "Windows 9x"},
    {"hivex/minimal", 1, 0, nullptr},
    {"hivex/rlenvalue_test_hive", 2, 6, nullptr},
    {"hivex/special", 4, 3, nullptr},
    {"libregf-fragments/data_block_key.1", 0, 0, "no \"regf\""},
    {"libregf-fragments/data_block_segment.1", 0, 0, "no \"regf\""},
    {"libregf-fragments/file_header.1", 0, 0, "truncated"},
    {"libregf-fragments/hive_bin.1", 0, 0, "no \"regf\""},
    {"libregf-fragments/hive_bin_header.1", 0, 0, "no \"regf\""},
    {"libregf-fragments/hive_bins_list.1", 0, 0, "truncated"},
    {"libregf-fragments/multi_string.1", 0, 0, "no \"regf\""},
    {"libregf-fragments/multi_string.2", 0, 0, "no \"regf\""},
    {"libregf-fragments/multi_string.3", 0, 0, "no \"regf\""},
    {"libregf-fragments/named_key.1", 0, 0, "no \"regf\""},
    {"libregf-fragments/security_key.1", 0, 0, "no \"regf\""},
    {"libregf-fragments/sub_key_list.1", 0, 0, "no \"regf\""},
    {"libregf-fragments/value_key.1", 0, 0, "no \"regf\""},
    {"libregf-fragments/value_key.2", 0, 0, "no \"regf\""},
    {"python-registry/REORGANIZED_VALUES_TESTS", 3, 22, nullptr},
    {"python-registry/UNICODE_TESTS", 3, 22, nullptr},
    {"python-registry/issue22.hive", 1, 10, nullptr},
    {"regipy/BCD.xz", 132, 103, nullptr},
    {"regipy/NTUSER.DAT.xz", 1812, 4094, nullptr},
    {"regipy/NTUSER_modified.DAT.xz", 1808, 4090, nullptr},
    {"regipy/SAM.xz", 65, 70, nullptr},
    {"regipy/SECURITY.xz", 100, 109, nullptr},
    {"regipy/SYSTEM.xz", 30756, 73456, nullptr},
    {"regipy/UsrClass.dat.LOG1.xz", 0, 0, "transaction log"},
    {"regipy/UsrClass.dat.LOG2.xz", 0, 0, "transaction log"},
    {"regipy/UsrClass.dat.xz", 6205, 12369, nullptr},
    {"regipy/amcache.hve.xz", 2105, 17539, nullptr},
    {"regipy/corrupted_system_hive.xz", 0, 0, "no \"hbin\" signature"},
    {"regipy/ntuser_software_partial.xz", 6396, 19990, nullptr},
    {"regipy/transactions_NTUSER.DAT.xz", 2590, 4119, nullptr},
    {"regipy/transactions_ntuser.dat.log1.xz", 0, 0, "transaction log"},
    {"regipy/transactions_ntuser.dat.log2.xz", 0, 0, "transaction log"},
    {"yarp/BadBaseBlockHive/BadBaseBlockHive", 0, 0, "checksum"},
    {"yarp/BadBaseBlockHive/BadBaseBlockHive.LOG1", 0, 0, "transaction log"},
    {"yarp/BadBaseBlockHive/BadBaseBlockHive.LOG2", 0, 0, "no \"regf\""},
    {"yarp/BadListHive", 0, 0, "another parent"},
    {"yarp/BadSubkeyHive", 0, 0, "another parent"},
    {"yarp/BigDataHive", 2, 2, nullptr},
    {"yarp/BogusKeyNamesHive", 3, 0, nullptr},
    {"yarp/CompHive", 4, 0, nullptr},
    {"yarp/DeletedDataHive", 2, 1, nullptr},
    {"yarp/DeletedTreeHive", 3, 0, nullptr},
    {"yarp/DuplicateSubkeysHive", 0, 0, "lists the sub-key \"4500\" twice"},
    {"yarp/EffectiveSizeHive", 0, 0, "checksum"},
    {"yarp/EmptyHive", 1, 0, nullptr},
    {"yarp/ExtendedASCIIHive", 2, 1, nullptr},
    {"yarp/GarbageHive", 0, 0, "checksum"},
    {"yarp/HealedHive", 4, 1, nullptr},
    {"yarp/InvalidParentHive", 0, 0, "another parent"},
    {"yarp/ManySubkeysHive", 5003, 0, nullptr},
    {"yarp/MultiSzHive", 2, 2, nullptr},
    {"yarp/NewDirtyHive1/NewDirtyHive", 5, 2, nullptr},
    {"yarp/NewDirtyHive1/NewDirtyHive.LOG1", 0, 0, "transaction log"},
    {"yarp/NewDirtyHive1/NewDirtyHive.LOG2", 0, 0, "transaction log"},
    {"yarp/NewDirtyHive1/RecoveredHive_Windows10", 5, 1, nullptr},
    {"yarp/NewFlagsHive", 3, 0, nullptr},
    {"yarp/OffHive", 1, 0, nullptr},
    {"yarp/OldDirtyHive/OldDirtyHive", 5003, 0, nullptr},
    {"yarp/OldDirtyHive/OldDirtyHive.LOG1", 0, 0, "transaction log"},
    {"yarp/OldDirtyHive/OldDirtyHive.LOG2", 0, 0, "no \"regf\""},
    {"yarp/OldDirtyHive/RecoveredHive_Windows7", 5003, 1, nullptr},
    {"yarp/PairHive", 4, 0, nullptr},
    {"yarp/SlackHive", 5003, 0, nullptr},
    {"yarp/StringValuesHive", 2, 4, nullptr},
    {"yarp/TruncatedDirtyHive", 0, 0, "truncated"},
    {"yarp/TruncatedHive", 0, 0, "truncated"},
    {"yarp/TruncatedHiveBin", 0, 0, "no \"regf\""},
    {"yarp/TruncatedNameHive", 0, 0, "key name runs past its cell"},
    {"yarp/TwoOwnersHive", 3, 0, nullptr},
    {"yarp/UnicodeHive", 3, 0, nullptr},
    {"yarp/UpcaseHive", 4, 0, nullptr},
    {"yarp/ValuesOrderHive", 1, 3, nullptr},
    {"yarp/WrongOrderHive", 0, 0, "out of order"},
};

// False means that the file could not be loaded or that the reader refused it. Only the second
// leaves a text in reader.Error(), so callers print that.
bool OpenCorpus(const std::string& name, HiveReader& reader) {
  std::vector<std::uint8_t> bytes;
  if (!test::ReadCorpusHive(name, bytes)) return false;
  return reader.Open(std::move(bytes));
}

TEST(HiveCorpus, EveryFileReadsOrFailsClearly) {
  std::map<std::string, const Outcome*> table;
  // The map keeps pointers into kOutcomes, which lives as long as the program.
  for (const Outcome& o : kOutcomes) table[o.file] = &o;
  // The loop runs over the corpus and looks each name up in the table, which is what makes a new
  // file without a row fail.
  for (const std::string& name : test::CorpusHiveNames()) {
    SCOPED_TRACE(name);
    auto it = table.find(name);
    ASSERT_NE(it, table.end()) << "corpus file without an expected outcome";
    const Outcome& want = *it->second;
    std::vector<std::uint8_t> bytes;
    if (!test::ReadCorpusHive(name, bytes)) continue;   // compressed, on a platform without xz
    HiveReader reader;
    HiveWalkStats stats;
    std::wstring error;
    // The walk runs only if opening succeeded. Some damage shows only when keys are followed, so
    // both steps together decide whether a hive is good. With no visitor the walk just checks and
    // counts.
    const bool ok = reader.Open(std::move(bytes)) && WalkHive(reader, nullptr, stats, error);
    // If Open failed, the walk never filled error, and the reason is in the reader.
    if (error.empty()) error = reader.Error();
    if (want.error) {
      EXPECT_FALSE(ok);
      // Only part of the message is compared, so the rest of its wording may change without
      // touching the table.
      EXPECT_NE(Narrow(error).find(want.error), std::string::npos) << Narrow(error);
    } else {
      // Stops here on failure, because the counts of a walk that broke off mean nothing.
      ASSERT_TRUE(ok) << Narrow(error);
      EXPECT_EQ(stats.keys, want.keys);
      EXPECT_EQ(stats.values, want.values);
    }
  }
}

// Finds a key by a backslash path below the root, comparing names as Windows does.
bool FindKey(HiveReader& r, std::wstring_view path, HiveKey& key) {
  // The search starts at the root, so an empty path finds the root itself; two of the name cases
  // below use that.
  if (!r.ReadKey(r.Header().rootCell, key)) return false;
  std::vector<std::uint32_t> cells;
  for (const std::wstring& part : Split(path, L'\\')) {
    // Leading or doubled backslashes give empty parts, which are skipped.
    if (part.empty()) continue;
    if (!r.SubKeyCells(key, cells)) return false;
    bool found = false;
    for (std::uint32_t c : cells) {
      HiveKey child;
      // A child that cannot be read is passed over and does not end the search. Names are compared
      // ignoring case, so KEY_WITH_MANY_SUBKEYS and key_with_many_subkeys reach the same key.
      if (r.ReadKey(c, child) && IEquals(child.name, part)) {
        key = child;
        found = true;
        break;
      }
    }
    // On failure key still holds the last part that was found, so callers must look at the result
    // before using it.
    if (!found) return false;
  }
  return true;
}

// A value with its own copy of the bytes, usable independently of the reader.
struct ValueText {
  std::wstring name;
  std::uint32_t type;
  std::vector<std::uint8_t> data;
};

std::vector<ValueText> Values(HiveReader& r, const HiveKey& key) {
  std::vector<ValueText> out;
  std::vector<std::uint32_t> cells;
  // EXPECT is used because ASSERT needs a function that returns void. After a failure the loop
  // goes on, and the test fails but still sees the values that could be read.
  EXPECT_TRUE(r.ValueCells(key, cells));
  for (std::uint32_t c : cells) {
    HiveValue v;
    EXPECT_TRUE(r.ReadValue(c, v)) << Narrow(r.Error());
    // v.data is only a pointer with a size, so the bytes are copied into the result.
    out.push_back({v.name, v.type, std::vector<std::uint8_t>(v.data, v.data + v.size)});
  }
  return out;
}

TEST(HiveCorpus, BaseBlockAndRootOfAWindowsUserHive) {
  HiveReader r;
  // The file is compressed, so where xz is absent the test is skipped and does not fail.
  if (!OpenCorpus("regipy/NTUSER.DAT.xz", r)) GTEST_SKIP() << "needs xz";
  const HiveHeader& h = r.Header();
  // The two sequence numbers are raised at the start and the end of a write; equal numbers mean
  // that the last write was completed.
  EXPECT_EQ(h.sequence1, 749u);
  EXPECT_EQ(h.sequence2, 749u);
  // A FILETIME, counted in units of 100 nanoseconds.
  EXPECT_EQ(h.lastWritten, 129782982453388850ull);
  EXPECT_EQ(h.major, 1u);
  EXPECT_EQ(h.minor, 3u);
  // Cell offsets count from the first hive bin, which lies at 0x1000 in the file. The bin's header
  // takes 32 bytes, so 32 is the first cell, at file position 4128.
  EXPECT_EQ(h.rootCell, 32u);
  // Bins come in blocks of 4096 bytes, and 733184 is 179 of them.
  EXPECT_EQ(h.binsSize, 733184u);
  EXPECT_EQ(h.checksum, 476614345u);
  // The base block keeps only the tail of the path, in a field of 32 UTF-16 units. These 31
  // characters and the closing null fill it, which is why the path starts in the middle of its
  // prefix.
  EXPECT_EQ(h.fileName, L"?\\C:\\Users\\vibranium\\ntuser.dat");
  HiveKey root;
  ASSERT_TRUE(r.ReadKey(h.rootCell, root));
  EXPECT_EQ(root.name, L"CMI-CreateHive{6A1C4018-979D-4291-A7DC-7AED1C75B67C}");
  EXPECT_EQ(root.subKeyCount, 11u);

  HiveKey run;
  ASSERT_TRUE(FindKey(r, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", run));
  EXPECT_EQ(run.lastWritten, 129779615948377168ull);
  auto values = Values(r, run);
  // An assertion and not an expectation, since values[0] is read next.
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values[0].name, L"Sidebar");
  EXPECT_EQ(values[0].type, regtype::ExpandSz);

  // Values by type over the whole hive.
  struct Counter : HiveVisitor {
    std::map<std::uint32_t, int> byType;
    void EnterKey(const HiveKey&, unsigned) override {}
    void Value(const HiveKey&, const HiveValue& v) override { ++byType[v.type]; }
    // Only the types are counted, so the visitor tells the walk that it has no use for the bytes.
    bool WantsData() const override { return false; }
  } counter;
  HiveWalkStats stats;
  std::wstring error;
  ASSERT_TRUE(WalkHive(r, &counter, stats, error));
  // The counts add up to 4094, the number of values kOutcomes lists for the same file, so a value
  // of an unexpected type would show in either test.
  const std::map<std::uint32_t, int> expected{{regtype::Sz, 1636},     {regtype::Dword, 1336},
                                              {regtype::Binary, 531},  {regtype::MultiSz, 303},
                                              {regtype::None, 141},    {regtype::ExpandSz, 93},
                                              {regtype::Qword, 54}};
  EXPECT_EQ(counter.byType, expected);
}

TEST(HiveCorpus, BigDataFromSegmentsAndAnIndexOfSubKeyLists) {
  HiveReader big;
  ASSERT_TRUE(OpenCorpus("yarp/BigDataHive", big)) << Narrow(big.Error());
  HiveKey key;
  // key is reused for the second hive below; it is filled anew there before it is read.
  ASSERT_TRUE(FindKey(big, L"key_with_bigdata", key));
  std::map<std::wstring, std::vector<std::uint8_t>> data;
  for (auto& v : Values(big, key)) data[v.name] = v.data;
  // A segment of big data holds 16344 bytes, so 16345 is the smallest size that needs a second
  // one. The empty name is the key's default value.
  EXPECT_EQ(data[L""], std::vector<std::uint8_t>(16345, '1'));
  // 81725 bytes take five full segments (81720) and 5 bytes in a sixth, so a wrong length at any
  // joint or at the end would show.
  EXPECT_EQ(data[L"v"], std::vector<std::uint8_t>(81725, '2'));

  HiveReader many;
  ASSERT_TRUE(OpenCorpus("yarp/ManySubkeysHive", many));
  ASSERT_TRUE(FindKey(many, L"KEY_WITH_MANY_SUBKEYS", key));
  std::vector<std::uint32_t> cells;
  ASSERT_TRUE(many.SubKeyCells(key, cells));
  // The count must cover the sub-keys of all the lists under the index, not just those of the
  // first list.
  EXPECT_EQ(cells.size(), 5000u);
  // Looks up one of the many sub-keys by name, which shows that the collected cells lead to
  // readable keys.
  ASSERT_TRUE(FindKey(many, L"key_with_many_subkeys\\4999", key));
}

TEST(HiveCorpus, NamesInEveryEncoding) {
  struct Case {
    const char* file;
    const wchar_t* key;
    // The case does not say which of the two it is, so the loop below searches both.
    const wchar_t* name;   // a sub-key or value of `key` that must be there
  };
  const Case cases[] = {
      {"yarp/UnicodeHive", L"\u041f\u0440\u0438\u0432\u0435\u0442", L"\u041a\u043b\u044e\u0447"},
      {"yarp/ExtendedASCIIHive", L"\u00ebigenaardig", L"\u00ebigenaardig"},
      {"yarp/BogusKeyNamesHive", L"", L"testnew\r\nne"},
      {"hivex/special", L"", L"weird\u2122"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    HiveReader r;
    ASSERT_TRUE(OpenCorpus(c.file, r)) << Narrow(r.Error());
    HiveKey key;
    ASSERT_TRUE(FindKey(r, c.key, key));
    bool found = false;
    std::vector<std::uint32_t> cells;
    ASSERT_TRUE(r.SubKeyCells(key, cells));
    for (std::uint32_t cell : cells) {
      HiveKey child;
      ASSERT_TRUE(r.ReadKey(cell, child));
      // Compared exactly, unlike in FindKey: a character decoded with the wrong code page must not
      // pass.
      found |= child.name == c.name;
    }
    // The result is gathered over sub-keys and values together; a match in either is enough.
    for (auto& v : Values(r, key)) found |= v.name == c.name;
    EXPECT_TRUE(found);
  }
  // Names with an embedded NUL keep it.
  HiveReader r;
  ASSERT_TRUE(OpenCorpus("hivex/special", r));
  HiveKey key;
  // The length is given because a wide literal would otherwise end at the NUL: four letters, the
  // NUL and three letters make 8.
  EXPECT_TRUE(FindKey(r, std::wstring(L"zero\0key", 8), key));
}

TEST(HiveCorpus, SecurityDescriptorOfTheRoot) {
  HiveReader r;
  ASSERT_TRUE(OpenCorpus("yarp/UnicodeHive", r));
  HiveKey root;
  ASSERT_TRUE(r.ReadKey(r.Header().rootCell, root));
  std::vector<std::uint8_t> sd;
  // The key holds only the cell of its security record; ReadSecurity follows it and returns the
  // descriptor's bytes.
  ASSERT_TRUE(r.ReadSecurity(root.security, sd)) << Narrow(r.Error());
  // Only the size is checked: it must be that of the descriptor itself, without the fields of the
  // record around it.
  EXPECT_EQ(sd.size(), 144u);
}

}  // namespace
}  // namespace hw::hive
