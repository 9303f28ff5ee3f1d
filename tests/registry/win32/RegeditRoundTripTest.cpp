// What the writer exports, the system registry editor imports back byte
// for byte: a table of hard values on the real registry under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>

#include "common/HardValues.h"
#include "common/RegFixture.h"
#include "common/RegSnapshot.h"
#include "registry/RegFileWriter.h"
#include "registry/win32/Win32Registry.h"
#include "shell/FileSystemPort.h"
#include "shell/win32/Win32System.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

// Exports a tree, deletes it, imports the file and compares snapshots taken before and after, so
// both sides are read by the same code.
TEST(RegeditRoundTrip, HardValuesComeBackIdentical) {
  auto real = std::make_shared<Win32Registry>();
  auto previous = RegistryShared();
  SetRegistry(real);
  // The clock remainder keeps separate runs apart: a count of 123456789012 gives
  // Software\HwRoundTrip56789012.
  const std::wstring root =
      L"Software\\HwRoundTrip" + std::to_wstring(std::chrono::steady_clock::now().time_since_epoch().count() % 100000000);
  SetHardValues(*real, HKEY_CURRENT_USER_, root + L"\\Values", HardValues(false));
  RegHandle h = 0;
  // A key without values has nothing but its own header to carry it through the file.
  ASSERT_EQ(real->CreateKey(HKEY_CURRENT_USER_, root + L"\\Empty key", regaccess::AllAccess, h), 0);
  real->CloseKey(h);
  CreateDeepTree(*real, HKEY_CURRENT_USER_, root + L"\\Deep");

  RegSnapshot before;
  TakeSnapshot(*real, HKEY_CURRENT_USER_, root, before);
  TRegExportDocument doc;
  doc.ExportKey(HKEY_CURRENT_USER_, root, nullptr);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring file = std::wstring(temp) + L"hw-roundtrip.reg";
  ASSERT_TRUE(doc.WriteTo(file));

  // The tree must be gone before the import, or leftover keys would match the first snapshot even
  // if nothing was imported.
  ASSERT_EQ(real->DeleteTree(HKEY_CURRENT_USER_, root, 0), 0);
  Win32System().RunHidden(L"regedit.exe /s \"" + file + L"\"", 0, 120000);   // always exits 0: the comparison decides
  RegSnapshot after;
  TakeSnapshot(*real, HKEY_CURRENT_USER_, root, after);
  // Cleanup comes before the comparison, so a mismatch leaves no keys or file behind.
  real->DeleteTree(HKEY_CURRENT_USER_, root, 0);
  FileSystem().DeleteFile(file);
  SetRegistry(previous);

  EXPECT_EQ(SnapshotDifferences(before, after), "");
}

}  // namespace
}  // namespace hw::test
