// Full backups on the real registry and the real registry editor under
// Wine: the whole prefix is exported, packed, changed and restored.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <memory>

#include "backup/BackThread.h"
#include "backup/FullBackup.h"
#include "shell/Config.h"
#include "registry/RegFileWriter.h"
#include "cleaner/RestoreBackup.h"
#include "backup/win32/Win32RestorePoints.h"
#include "backup/FrmRestorePresenter.h"
#include "common/HardValues.h"
#include "common/RegSnapshot.h"
#include "registry/win32/Win32Registry.h"
#include "shell/FileSystemPort.h"
#include "shell/RecordingMessenger.h"
#include "shell/SystemFlags.h"
#include "shell/Text.h"
#include "shell/win32/Win32System.h"
#include "shell/zip/ZipReader.h"
#include "shell/zip/ZipWriter.h"

namespace hw::test {
namespace {

class FullBackupWine : public testing::Test {
 protected:
  void SetUp() override {
    previousReg = RegistryShared();
    SetRegistry(real);
    auto sys = std::make_shared<Win32System>();
    SetSystem(sys);
    SetFlags(ComputeFlags(*sys));
    SetFileSystem(nullptr);
    SetMessenger(messenger);
    const auto stamp = std::to_wstring(std::chrono::steady_clock::now().time_since_epoch().count() % 100000000);
    root = L"Software\\HwFullBackup" + stamp;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    dir = std::wstring(temp) + L"hw-full-backup-" + stamp + L"\\";
    FileSystem().CreateDirectories(dir);
  }
  void TearDown() override {
    real->DeleteTree(HKEY_CURRENT_USER_, root, 0);
    real->DeleteTree(HKEY_CURRENT_USER_, L"Software\\HwPlanted", 0);
    for (const FileEntry& e : FileSystem().List(dir)) FileSystem().DeleteFile(dir + e.name);
    RemoveDirectoryW(dir.c_str());
    SetMessenger(nullptr);
    SetConfig(nullptr);
    SetRestorePoints(std::make_shared<FakeRestorePoints>());
    SetRegistry(previousReg);
  }
  void SetString(const std::wstring& key, const std::wstring& name, const std::wstring& text) {
    RegHandle h = 0;
    ASSERT_EQ(real->CreateKey(HKEY_CURRENT_USER_, key, regaccess::AllAccess, h), 0);
    const Bytes data = ToUtf16Le(text, true);
    real->SetValue(h, name, regtype::Sz, data.data(), static_cast<std::uint32_t>(data.size()));
    real->CloseKey(h);
  }

  std::shared_ptr<Win32Registry> real = std::make_shared<Win32Registry>();
  std::shared_ptr<RegistryPort> previousReg;
  std::shared_ptr<RecordingMessenger> messenger = std::make_shared<RecordingMessenger>();
  std::wstring root, dir;
};

TEST_F(FullBackupWine, ChangedAndDeletedValuesComeBackByteExact) {
  SetHardValues(*real, HKEY_CURRENT_USER_, root + L"\\Values", HardValues(true));
  SetString(root + L"\\Plain", L"Changed", L"original");
  SetString(root + L"\\Plain", L"Deleted", L"still here");
  RegSnapshot before;
  TakeSnapshot(*real, HKEY_CURRENT_USER_, root, before);

  const TFullBackupResult made = MakeFullBackup(dir, L"wine-full", {});
  ASSERT_TRUE(made.ok) << Narrow(made.error);
  EXPECT_EQ(made.archive, dir + L"wine-full.rbk");
  EXPECT_GT(made.exportBytes, 1000000u);   // the whole prefix, not one key
  zip::TZipReader zip;
  ASSERT_TRUE(zip.Open(made.archive)) << Narrow(zip.Error());
  ASSERT_EQ(zip.Entries().size(), 1u);
  EXPECT_EQ(zip.Entries()[0].name, L"FullReg.rbk");
  EXPECT_EQ(zip.Entries()[0].size, made.exportBytes);

  SetString(root + L"\\Added", L"New", L"x");
  SetString(root + L"\\Plain", L"Changed", L"changed");
  RegHandle h = 0;
  ASSERT_EQ(real->OpenKey(HKEY_CURRENT_USER_, root + L"\\Plain", regaccess::AllAccess, h), 0);
  ASSERT_EQ(real->DeleteValue(h, L"Deleted"), 0);
  real->CloseKey(h);

  const TFullBackupResult restored = RestoreFullBackup(made.archive, {});
  ASSERT_TRUE(restored.ok) << Narrow(restored.error);
  RegSnapshot after;
  TakeSnapshot(*real, HKEY_CURRENT_USER_, root, after);
  // The editor's import adds and changes but never deletes.
  EXPECT_EQ(after.erase(root + L"\\Added\\New"), 1u);
  EXPECT_EQ(after.erase(root + L"\\Added\\<key>"), 1u);
  // The editor's export ends a string at its first NUL; what follows cannot
  // come back from any export of it.
  before.erase(root + L"\\Values\\embedded NUL");
  after.erase(root + L"\\Values\\embedded NUL");
  // A 64-bit process under Wine reads an unterminated string terminated; a
  // 32-bit one reads the bytes as stored, and Wine's editor then exports
  // them without their last character (measured): like the embedded NUL,
  // such a value cannot come back from that editor's export.
  const std::wstring unterminated = root + L"\\Values\\unterminated";
  if (before.count(unterminated)) {
    const std::vector<std::uint8_t>& held = std::get<1>(before[unterminated]);
    if (held.size() >= 2 && (held[held.size() - 2] != 0 || held.back() != 0)) {
      before.erase(unterminated);
      after.erase(unterminated);
    }
  }
  EXPECT_EQ(SnapshotDifferences(before, after), "");
}

TEST_F(FullBackupWine, CancelDuringTheExportLeavesNoArchive) {
  ASSERT_TRUE(StartBackThread(dir, L"cancelled", true, 0));
  TerminateBackThread();   // the export is running (or about to): it finishes, nothing follows
  ASSERT_TRUE(WaitBackThread(300000));
  EXPECT_TRUE(BackThreadState().result.cancelled);
  ForgetBackThread();
  EXPECT_FALSE(FileSystem().Exists(dir + L"cancelled.rbk"));
  EXPECT_FALSE(FileSystem().Exists(dir + L"cancelled.rbk.part"));
  EXPECT_TRUE(messenger->Notices(kMsgBackupEnd).empty());
}

// Every archive below would create HKCU\Software\HwPlanted if anything of it
// were imported, as would a left-over export in the temporary folder.
TEST_F(FullBackupWine, DamagedArchivesAreRefusedAndImportNothing) {
  const std::string planted =
      ToUtf8(L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\HwPlanted]\r\n\"v\"=\"1\"\r\n");
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  FileSystem().WriteFile(std::wstring(temp) + L"FullReg.rbk", Bytes(planted.begin(), planted.end()));

  auto pack = [&](const std::wstring& name, std::vector<std::pair<std::wstring, std::string>> entries) {
    zip::TZipWriter w(dir + name);
    for (auto& [n, d] : entries) EXPECT_TRUE(w.AddBytes(n, d));
    EXPECT_TRUE(w.Commit());
    Bytes b;
    FileSystem().ReadFile(dir + name, b);
    return std::string(b.begin(), b.end());
  };
  auto write = [&](const std::wstring& name, const std::string& s) {
    FileSystem().WriteFile(dir + name, Bytes(s.begin(), s.end()));
    return dir + name;
  };
  const std::string good = pack(L"good.rbk", {{L"FullReg.rbk", planted + std::string(4000, ';') + "\r\n"}});
  std::string flipped = good;
  flipped[good.size() / 3] ^= 0x01;
  std::string parent = pack(L"parent.rbk", {{L"zz/x", planted}});
  for (std::size_t at = parent.find("zz/x"); at != std::string::npos; at = parent.find("zz/x", at))
    parent.replace(at, 4, "..\\x");
  pack(L"two.rbk", {{L"FullReg.rbk", planted}, {L"second.reg", planted}});

  for (const std::wstring& file : {write(L"flipped.rbk", flipped), write(L"truncated.rbk", good.substr(0, good.size() - 40)),
                                   dir + L"two.rbk", write(L"parent.rbk", parent)}) {
    const TFullBackupResult r = RestoreFullBackup(file, {});
    EXPECT_FALSE(r.ok) << Narrow(file);
    EXPECT_FALSE(r.error.empty()) << Narrow(file);
  }
  RegHandle h = 0;
  EXPECT_EQ(real->OpenKey(HKEY_CURRENT_USER_, L"Software\\HwPlanted", regaccess::Read, h), regstatus::FileNotFound);
  FileSystem().DeleteFile(std::wstring(temp) + L"FullReg.rbk");
}

// The restore centre on the real system: a registration file written from
// the real registry with its problem count, a full backup made by the real
// editor, Wine's restore points, and the preview and import of the file.
TEST_F(FullBackupWine, RestoreCentreListsBothKindsPreviewsAndImports) {
  SetRestorePoints(std::make_shared<Win32RestorePoints>());
  TConfigEnvironment env;
  env.ProgramFolder = dir;
  env.AppDataFolder = dir;
  SetConfig(std::make_shared<TConfig>(env));

  RegHandle h = 0;
  ASSERT_EQ(real->CreateKey(HKEY_CURRENT_USER_, root + L"\\Sub", regaccess::AllAccess, h), 0);
  const Bytes data = ToUtf16Le(L"C:\\missing.exe", true);
  real->SetValue(h, L"Exe", regtype::Sz, data.data(), static_cast<std::uint32_t>(data.size()));
  real->CloseKey(h);
  TRegExportDocument doc;   // what the cleaner writes before it removes the key
  doc.ExportKey(HKEY_CURRENT_USER_, root, nullptr);
  const std::wstring regFile = dir + L"2026-12-14 10-00-00.reg";
  ASSERT_TRUE(doc.WriteTo(regFile));
  Config().MemCfgFile.WriteInteger(L"RestoreData", L"2026-12-14 10-00-00", 4);
  ASSERT_TRUE(MakeFullBackup(dir, L"full", {}).ok);
  real->DeleteTree(HKEY_CURRENT_USER_, root, 0);

  TFrmRestorePresenter p;
  p.path = dir;
  p.FormShow(dir);
  std::vector<TRestorePointInfo> points;
  ListSysRestorePoints(points);
  p.OnRestorePointsListed(points);
  const TFrmRestoreState& s = p.State();
  ASSERT_EQ(s.lstreg.size(), 2u);
  EXPECT_EQ(s.lstreg[0].cells[1], L"Manual bakup");   // the newer
  EXPECT_EQ(s.lstreg[1].cells[1], L"Automatic backup");
  EXPECT_EQ(s.lstreg[1].cells[2], L"4");

  p.OnSelect({1});
  p.OnRestoreClicked();
  EXPECT_EQ(s.preview.keys, 2u);
  EXPECT_EQ(s.preview.values, 1u);
  ASSERT_GE(s.preview.lines.size(), 3u);
  EXPECT_EQ(s.preview.lines[0], L"HKEY_CURRENT_USER\\" + root);
  EXPECT_EQ(s.preview.lines[2], L"    \"Exe\"=\"C:\\\\missing.exe\"");
  p.OnDialogAnswer(true);
  ASSERT_EQ(s.action, TRestoreAction::ImportRegFile);
  const TRestoreResult restored = RestoreRegBackup(s.actionFile);
  EXPECT_TRUE(restored.ok) << Narrow(restored.error);
  p.OnRegFileImported();
  EXPECT_TRUE(s.closed);
  ASSERT_EQ(real->OpenKey(HKEY_CURRENT_USER_, root + L"\\Sub", regaccess::Read, h), 0);
  real->CloseKey(h);

}

}  // namespace
}  // namespace hw::test
