// Writes the running registry's SOFTWARE and SYSTEM as hive files through the
// real API, for the offline-scan comparison (tests/hwcli/wine-hive-scan.sh),
// which names the folder in HW_DUMP_HIVES. Without it, the same dump goes to
// a temporary folder and must read back whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

#include "registry/MemoryRegistry.h"
#include "registry/hive/HiveDigest.h"
#include "registry/hive/HiveWriter.h"
#include "registry/win32/Win32Registry.h"
#include "shell/FileSystemPort.h"
#include "shell/Text.h"

namespace hw::hive {
namespace {

TEST(LiveHiveDump, MachineHivesWrittenAsHiveFiles) {
  Win32Registry reg;
  std::wstring folder;
  if (const wchar_t* dir = _wgetenv(L"HW_DUMP_HIVES")) {
    folder = dir;
  } else {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder = temp;
  }
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  for (const wchar_t* name : {L"SOFTWARE", L"SYSTEM"}) {
    SCOPED_TRACE(Narrow(name));
    RegHandle key = 0;
    ASSERT_EQ(reg.OpenKey(HKEY_LOCAL_MACHINE_, name, regaccess::Read, key), 0);
    TreeKey tree;
    RegStatus st = 0;
    // Wine answers 6 for every value of Perflib\009: what cannot be read is left out of the dump.
    std::size_t skipped = 0;
    ASSERT_TRUE(ReadTree(reg, key, tree, st, &skipped));
    reg.CloseKey(key);
    EXPECT_LT(skipped, 10u);
    tree.name = name;
    const Bytes bytes = WriteHive(tree);
    const std::wstring file = folder + name + L".hwdump";
    ASSERT_TRUE(FileSystem().WriteFile(file, bytes));
    HiveReader r;
    ASSERT_TRUE(r.Open(bytes)) << Narrow(r.Error());
    TreeDigest d;
    std::wstring error;
    ASSERT_TRUE(DigestOfHive(r, d, error)) << Narrow(error);
    EXPECT_EQ(d, DigestOfTree(tree));
    if (!_wgetenv(L"HW_DUMP_HIVES")) FileSystem().DeleteFile(file);
  }
}

}  // namespace
}  // namespace hw::hive
