// The restore centre's rules on the real system under Wine: a registration
// file written from the real registry with its problem count, a full
// backup made by the real registry editor, Wine's restore points, and the
// preview and import of the registration file.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <memory>

#include "backup/FrmRestorePresenter.h"
#include "backup/FullBackup.h"
#include "backup/win32/Win32RestorePoints.h"
#include "cleaner/RestoreBackup.h"
#include "registry/RegFileWriter.h"
#include "registry/win32/Win32Registry.h"
#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/SystemFlags.h"
#include "shell/Text.h"
#include "shell/win32/Win32System.h"

namespace hw::test {
namespace {

// Runs backup, removal, presenter and import in one pass, since each stage needs what the one
// before it left in the registry or the folder.
TEST(RestoreCentreWine, ListsBothKindsPreviewsAndImports) {
  auto real = std::make_shared<Win32Registry>();
  auto previousReg = RegistryShared();
  SetRegistry(real);
  auto sys = std::make_shared<Win32System>();
  SetSystem(sys);
  SetFlags(ComputeFlags(*sys));
  SetFileSystem(nullptr);
  SetRestorePoints(std::make_shared<Win32RestorePoints>());
  // Up to eight digits of the clock make the key and folder names differ between runs, so what an
  // aborted run left behind does not mix in.
  const auto stamp = std::to_wstring(std::chrono::steady_clock::now().time_since_epoch().count() % 100000000);
  const std::wstring key = L"Software\\HwCentre" + stamp;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring dir = std::wstring(temp) + L"hw-centre-" + stamp + L"\\";
  FileSystem().CreateDirectories(dir);
  TConfigEnvironment env;
  env.ProgramFolder = dir;
  env.AppDataFolder = dir;
  SetConfig(std::make_shared<TConfig>(env));

  RegHandle h = 0;
  ASSERT_EQ(real->CreateKey(HKEY_CURRENT_USER_, key + L"\\Sub", regaccess::AllAccess, h), 0);
  const Bytes data = ToUtf16Le(L"C:\\missing.exe", true);
  real->SetValue(h, L"Exe", regtype::Sz, data.data(), static_cast<std::uint32_t>(data.size()));
  real->CloseKey(h);
  TRegExportDocument doc;   // what the cleaner writes before it removes the key
  doc.ExportKey(HKEY_CURRENT_USER_, key, nullptr);
  const std::wstring regFile = dir + L"2026-12-14 10-00-00.reg";
  ASSERT_TRUE(doc.WriteTo(regFile));
  // The count is stored under the file's name without its extension, and comes back as the third
  // cell of that file's row.
  Config().MemCfgFile.WriteInteger(L"RestoreData", L"2026-12-14 10-00-00", 4);
  ASSERT_TRUE(MakeFullBackup(dir, L"full", {}).ok);
  // The key goes only after both backups have read it; otherwise the final check could pass
  // without any import.
  real->DeleteTree(HKEY_CURRENT_USER_, key, 0);

  TFrmRestorePresenter p;
  p.path = dir;
  p.FormShow(dir);
  std::vector<TRestorePointInfo> points;
  ListSysRestorePoints(points);
  p.OnRestorePointsListed(points);
  // The reference stays bound to the presenter's state, so the checks below see what each later
  // call changed.
  const TFrmRestoreState& s = p.State();
  ASSERT_EQ(s.lstreg.size(), 2u);
  EXPECT_EQ(s.lstreg[0].cells[1], L"Manual bakup");   // the newer
  EXPECT_EQ(s.lstreg[1].cells[1], L"Automatic backup");
  EXPECT_EQ(s.lstreg[1].cells[2], L"4");

  // Row 1 is the registration file; row 0 is the full backup, which must not be imported here.
  p.OnSelect({1});
  p.OnRestoreClicked();
  EXPECT_EQ(s.preview.keys, 2u);
  EXPECT_EQ(s.preview.values, 1u);
  ASSERT_GE(s.preview.lines.size(), 3u);
  EXPECT_EQ(s.preview.lines[0], L"HKEY_CURRENT_USER\\" + key);
  EXPECT_EQ(s.preview.lines[2], L"    \"Exe\"=\"C:\\\\missing.exe\"");
  // The answer only sets the action and its file. The test does the import itself and then reports
  // back, which closes the form.
  p.OnDialogAnswer(true);
  ASSERT_EQ(s.action, TRestoreAction::ImportRegFile);
  const TRestoreResult restored = RestoreRegBackup(s.actionFile);
  EXPECT_TRUE(restored.ok) << Narrow(restored.error);
  p.OnRegFileImported();
  EXPECT_TRUE(s.closed);
  ASSERT_EQ(real->OpenKey(HKEY_CURRENT_USER_, key + L"\\Sub", regaccess::Read, h), 0);
  real->CloseKey(h);

  real->DeleteTree(HKEY_CURRENT_USER_, key, 0);
  // RemoveDirectoryW takes only an empty folder, so the files go first.
  for (const FileEntry& e : FileSystem().List(dir)) FileSystem().DeleteFile(dir + e.name);
  RemoveDirectoryW(dir.c_str());
  SetConfig(nullptr);
  SetRestorePoints(std::make_shared<FakeRestorePoints>());
  SetRegistry(previousReg);
}

}  // namespace
}  // namespace hw::test
