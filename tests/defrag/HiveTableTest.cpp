// The defragmenter's table rules: which hive-list entries count, device
// paths to drive paths, key-entry splitting, file names and acceptance.
#include <gtest/gtest.h>

#include "defrag/HiveTable.h"
#include "shell/Text.h"

namespace hw {
namespace {

// Feeds literal inputs to the rules that decide the hive table and checks each result alone, with
// no registry, disk or shared state. The functions are the steps one hive goes through: its list
// entry is filtered, its device path turned into a drive path, its key entry split for opening,
// its copy and backup named, and the finished copy accepted or dropped. Most checks run over rows
// of a table with EXPECT, so one wrong row does not hide the others.
TEST(HiveTable, HiveListFilter) {
  struct Case {
    const wchar_t* name;
    const wchar_t* file;
    bool kept;
  };
  const Case cases[] = {
      {L"\\REGISTRY\\MACHINE\\SOFTWARE", L"\\Device\\HarddiskVolume2\\Windows\\System32\\config\\SOFTWARE", true},
      {L"\\registry\\machine\\sam", L"\\Device\\X\\SAM", true},
      {L"\\REGISTRY\\USER\\S-1-5-21-1-2-3-1001", L"\\Device\\X\\NTUSER.DAT", true},
      {L"\\REGISTRY\\MACHINE\\SYSTEM", L"\\Device\\X\\SYSTEM", false},
      {L"\\REGISTRY\\MACHINE\\COMPONENTS", L"\\Device\\X\\COMPONENTS", false},
      {L"\\REGISTRY\\MACHINE\\DRIVERS", L"\\Device\\X\\DRIVERS", false},
      {L"\\REGISTRY\\MACHINE\\HARDWARE", L"", false},   // no file: a volatile hive
      {L"\\REGISTRY\\A\\{guid}", L"\\Device\\X\\app.dat", false},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepHiveListEntry({c.name, c.file}), c.kept) << Narrow(c.name);
}

TEST(HiveTable, DevicePathsBecomeDrivePaths) {
  const std::vector<std::pair<std::wstring, std::wstring>> drives = {
      {L"C:", L"\\Device\\HarddiskVolume2"}, {L"D:", L"\\Device\\HarddiskVolume22"}};
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  };
  // The two device names share a prefix, so list order decides: in \Device\HarddiskVolume22\x the
  // name of C: is found first and replaced, which leaves the second 2 in C:2\x.
  const Case cases[] = {
      {L"\\Device\\HarddiskVolume2\\Windows\\System32\\config\\SAM", L"C:\\Windows\\System32\\config\\SAM"},
      {L"\\device\\harddiskvolume2\\x", L"C:\\x"},
      // The first drive whose device name occurs wins, as the system lists drives.
      {L"\\Device\\HarddiskVolume22\\x", L"C:2\\x"},
      {L"\\Device\\HarddiskVolume9\\x", L"\\Device\\HarddiskVolume9\\x"},   // no letter: stays, file test fails
  };
  for (const Case& c : cases) EXPECT_EQ(DevicePathToDrivePath(c.in, drives), c.out);
}

TEST(HiveTable, KeyEntrySplitsIntoRootAndSubKey) {
  // The ASSERT guards the dereferences below, because a root other than MACHINE or USER gives an
  // empty result, as the last check shows.
  auto m = SplitKeyEntry(L"\\REGISTRY\\MACHINE\\SOFTWARE");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->root, HKEY_LOCAL_MACHINE_);
  EXPECT_EQ(m->subKey, L"SOFTWARE");
  auto u = SplitKeyEntry(L"\\Registry\\User\\S-1-5-21-1_Classes");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->root, HKEY_USERS_);
  EXPECT_EQ(u->subKey, L"S-1-5-21-1_Classes");
  EXPECT_FALSE(SplitKeyEntry(L"\\REGISTRY\\A\\x"));
}

TEST(HiveTable, CopyAndBackupNames) {
  // Only a dot in the last path component starts an extension: SOFTWARE has none and gets .rhk
  // appended, and the dot in the folder a.b is left alone.
  EXPECT_EQ(ChangeExtension(L"C:\\Windows\\System32\\config\\SOFTWARE", L".rhk"), L"C:\\Windows\\System32\\config\\SOFTWARE.rhk");
  EXPECT_EQ(ChangeExtension(L"C:\\Users\\a\\NTUSER.DAT", L".rhk"), L"C:\\Users\\a\\NTUSER.rhk");
  EXPECT_EQ(ChangeExtension(L"C:\\Users\\a.b\\UsrClass", L".bak"), L"C:\\Users\\a.b\\UsrClass.bak");
  EXPECT_EQ(ChangeExtension(L"C:\\Users\\a\\x.rhk", L".bak"), L"C:\\Users\\a\\x.bak");
}

TEST(HiveTable, AcceptanceRules) {
  struct Case {
    const wchar_t* entry;
    std::int32_t hiveSize, compactSize;
    bool kept;
  };
  // The large row guards the arithmetic: 100000000 times 100 no longer fits in 32 bits, so a
  // percentage worked out in that width would go wrong.
  const Case cases[] = {
      {L"\\REGISTRY\\MACHINE\\SECURITY", 1000, 900, false},
      {L"\\REGISTRY\\MACHINE\\SOFTWARE", 1000, 700, true},    // exactly 30 % smaller
      {L"\\REGISTRY\\MACHINE\\SOFTWARE", 1000, 690, false},   // 31 %
      {L"\\REGISTRY\\MACHINE\\SOFTWARE", 0, 0, false},
      {L"\\REGISTRY\\MACHINE\\SOFTWARE", 100000000, 70000000, true},
      {L"\\REGISTRY\\MACHINE\\SAM", 1000, 100, true},          // other hives keep any copy
      {L"\\REGISTRY\\USER\\S-1-5-21-1", 1000, 100, true},
  };
  for (const Case& c : cases) {
    THiveInfo h{c.entry, L"C:\\f", c.hiveSize, L"C:\\f.rhk", c.compactSize};
    ApplyAcceptanceRules(h);
    SCOPED_TRACE(Narrow(c.entry) + " " + std::to_string(c.compactSize));
    // A refused copy loses its file name and its size becomes 0. In the 0, 0 row the size is 0
    // either way, so only the empty name shows the refusal.
    EXPECT_EQ(!h.CompactFile.empty(), c.kept);
    EXPECT_EQ(h.CompactSize, c.kept ? c.compactSize : 0);
  }
  // A hive whose copy failed keeps -1 and no file; only the SOFTWARE size rule touches it.
  THiveInfo failed{L"\\REGISTRY\\USER\\S-1", L"C:\\f", 1000, L"", -1};
  ApplyAcceptanceRules(failed);
  EXPECT_EQ(failed.CompactSize, -1);
}

}  // namespace
}  // namespace hw
