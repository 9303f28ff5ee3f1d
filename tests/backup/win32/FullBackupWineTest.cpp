// Full backups on the real registry and the real registry editor under
// Wine: the whole prefix is exported, packed, changed and restored.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <memory>

#include "backup/BackThread.h"
#include "backup/FullBackup.h"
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

}  // namespace
}  // namespace hw::test
