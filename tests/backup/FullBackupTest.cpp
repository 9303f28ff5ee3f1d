// Full registry backups: names and folders, the round trip through the
// archive, cancel, and the archives a restore must refuse.
#include <gtest/gtest.h>

#include <filesystem>

#include "backup/BackThread.h"
#include "common/BackupFixture.h"
#include "backup/FullBackup.h"
#include "registry/RegEditCommand.h"
#include "common/RegSnapshot.h"
#include "registry/RegHelpers.h"
#include "shell/StdFileSystem.h"
#include "shell/zip/ZipReader.h"
#include "shell/zip/ZipWriter.h"

namespace hw::test {
namespace {

namespace fs = std::filesystem;

// Checks full backups from the file name up to the restored values. MakeFullBackup has the
// registry exported and packs the result as a single entry, and RestoreFullBackup checks an
// archive, unpacks it to a private folder and imports it from there. The same work also runs on a
// background thread that reports through window messages and can be cancelled. The fixture's fakes
// stand in for the registry and the editor, and its record of imported files shows whether a
// restore got as far as importing.
TEST(FullBackupNames, ArchivePathBaseNameAndCommand) {
  struct Case { const wchar_t* dir; const wchar_t* name; const wchar_t* expected; };
  // The extension is added unless the name already ends in it, in upper or lower case. In
  // "mine.rbk.txt" it is not at the end, so a second one follows.
  for (const Case& c : {Case{L"C:\\b", L"PC01 2021-3-5 14-2-7-45", L"C:\\b\\PC01 2021-3-5 14-2-7-45.rbk"},
                        Case{L"C:\\b\\", L"mine.RBK", L"C:\\b\\mine.RBK"},
                        Case{L"C:\\b\\", L"mine.Rbk", L"C:\\b\\mine.Rbk"},
                        Case{L"C:\\b\\", L"mine.rbk.txt", L"C:\\b\\mine.rbk.txt.rbk"},
                        Case{L"C:\\b\\", L"", L"C:\\b\\.rbk"}})
    EXPECT_EQ(FullBackupArchivePath(c.dir, c.name), c.expected);

  // The numbers are written without leading zeros: month 3 and day 5 give "3-5". An empty computer
  // name also drops the blank after it.
  const DateTimeParts t{2021, 3, 5, 14, 2, 7, 45};
  EXPECT_EQ(FullBackupBaseName(L"PC01", t), L"PC01 2021-3-5 14-2-7-45");
  EXPECT_EQ(FullBackupBaseName(L"", t), L"2021-3-5 14-2-7-45");

  EXPECT_EQ(RegEditFileCommand(L"/e", L"C:\\t\\FullReg.rbk"), L"\"C:\\Windows\\regedit.exe\" /e \"C:\\t\\FullReg.rbk\"");
  // A quote inside the path would end the quoted argument early and turn the rest into further
  // switches, so the result is an empty command.
  EXPECT_EQ(RegEditFileCommand(L"/s", L"C:\\a\" /e \"C:\\x"), L"");
  EXPECT_EQ(RegEditFileCommand(L"/s", L""), L"");
}

class FullBackup : public BackupTest {
 protected:
  std::wstring Backup(const std::wstring& name = L"full") {
    // The third argument is left empty, so the backup runs on the calling thread without
    // callbacks.
    const TFullBackupResult r = MakeFullBackup(BackupDir(), name, {});
    EXPECT_TRUE(r.ok) << fs::path(r.error).string();
    return r.archive;
  }
  // Snapshot entries are keyed by key path and value name, with "<key>" as the entry for the key
  // itself.
  RegSnapshot Hkcu() {
    RegSnapshot s;
    TakeSnapshot(Registry(), HKEY_CURRENT_USER_, L"Software", s);
    return s;
  }
};

TEST_F(FullBackup, FolderRule) {
  temp.MakeFolder(L"chosen");
  EXPECT_EQ(FullBackupFolder(temp / L"chosen", L"C:\\prog"), temp / L"chosen\\");
  const std::wstring fallback = temp / L"appdata\\Hivewarden\\backup\\";
  EXPECT_EQ(FullBackupFolder(L"", L"C:\\prog"), fallback);
  EXPECT_TRUE(FileSystem().IsDirectory(fallback));
  // A chosen folder that does not exist is passed over for the fallback.
  EXPECT_EQ(FullBackupFolder(temp / L"missing", L"C:\\prog"), fallback);
  // Without a data folder the last resort is a backup folder beside the program.
  fake->specialFolders.clear();
  EXPECT_EQ(FullBackupFolder(L"", L"C:\\prog"), L"C:\\prog\\backup\\");
}

TEST_F(FullBackup, RestoreBringsChangedAndDeletedValuesBackByteExact) {
  registry->Load(
      L"[HKEY_CURRENT_USER\\Software\\Fixture\\Deep]\n"
      L"\"Bin\"=hex:00,01,fe,ff\n\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
      L"\"Dword\"=dword:00000010\n\"Gone\"=\"soon\"\n");
  const RegSnapshot before = Hkcu();
  const std::wstring archive = Backup();

  zip::TZipReader zip;
  ASSERT_TRUE(zip.Open(archive));
  // Restoring insists on exactly one entry with this name, so the writing side must keep to it.
  ASSERT_EQ(zip.Entries().size(), 1u);
  EXPECT_EQ(zip.Entries()[0].name, L"FullReg.rbk");

  // Bin and Dword change, Gone is deleted by "=-", Multi stays as it was, and a new key is added
  // that the backup does not know.
  registry->Load(
      L"[HKEY_CURRENT_USER\\Software\\Fixture\\Deep]\n\"Bin\"=hex:ff\n\"Dword\"=dword:00000001\n\"Gone\"=-\n"
      L"[HKEY_CURRENT_USER\\Software\\Fixture\\Added]\n\"New\"=\"x\"\n");
  const TFullBackupResult r = RestoreFullBackup(archive, {});
  ASSERT_TRUE(r.ok) << fs::path(r.error).string();
  ASSERT_EQ(imported.size(), 1u);
  // Imported from a private folder of its own, which is gone afterwards.
  EXPECT_NE(imported[0].find(L"Hivewarden-restore-"), std::wstring::npos);
  EXPECT_FALSE(fs::exists(HostPath(ExtractFilePath(imported[0]))));

  RegSnapshot after = Hkcu();
  // The editor's import adds and changes but never deletes: the added key stays.
  EXPECT_EQ(after.erase(L"Software\\Fixture\\Added\\New"), 1u);
  EXPECT_EQ(after.erase(L"Software\\Fixture\\Added\\<key>"), 1u);
  EXPECT_EQ(SnapshotDifferences(before, after), "");
}

TEST_F(FullBackup, WorkerReportsStatusAndEndsWithItsMessage) {
  ASSERT_TRUE(StartBackThread(BackupDir(), L"worker", true, 77));
  ASSERT_TRUE(WaitBackThread(30000));
  const TBackThreadState s = BackThreadState();
  EXPECT_TRUE(s.finished);
  EXPECT_TRUE(s.result.ok) << fs::path(s.result.error).string();
  EXPECT_EQ(s.progress, 100);
  EXPECT_EQ(s.StatusLine(), L"Compressing...");
  EXPECT_TRUE(FileSystem().Exists(BackupDir() + L"worker.rbk"));
  const auto all = messenger->Messages();
  ASSERT_FALSE(all.empty());
  // Status messages are sent, so the worker waits until the window has handled them; the end
  // message is posted and does not hold the thread up.
  EXPECT_EQ(all.front().message, kMsgBackupStatus);
  EXPECT_EQ(all.front().wParam, kBackupStatusRefresh);
  EXPECT_TRUE(all.front().sent);
  EXPECT_EQ(all.back().message, kMsgBackupEnd);
  EXPECT_EQ(all.back().wParam, 0u);
  EXPECT_FALSE(all.back().sent);
  // The worker's state outlives the test body, so it is dropped here before another test starts a
  // worker.
  ForgetBackThread();
}

TEST_F(FullBackup, CancelDuringTheExportLeavesNoArchiveAndNoEndMessage) {
  // The hook runs while the export is under way, so the cancel arrives before there is anything to
  // pack.
  duringExport = [] { TerminateBackThread(); };
  ASSERT_TRUE(StartBackThread(BackupDir(), L"cancelled", true, 77));
  ASSERT_TRUE(WaitBackThread(30000));
  EXPECT_TRUE(BackThreadState().result.cancelled);
  EXPECT_FALSE(FileSystem().Exists(BackupDir() + L"cancelled.rbk"));
  // Neither the finished name nor the ".part" name may be left behind.
  EXPECT_FALSE(FileSystem().Exists(BackupDir() + L"cancelled.rbk.part"));
  EXPECT_TRUE(messenger->Notices(kMsgBackupEnd).empty());
  ForgetBackThread();
}

// Each archive is refused before anything is imported, even with an old
// export of a hostile registry lying in the temporary folder.
TEST_F(FullBackup, DamagedArchivesAreRefusedAndImportNothing) {
  temp.WriteText(L"tmp\\FullReg.rbk", L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Planted]\r\n",
                 TextEncoding::Utf16Le);
  const std::wstring good = Backup(L"good");
  const std::string bytes = [&] {
    Bytes b;
    FileSystem().ReadFile(good, b);
    return std::string(b.begin(), b.end());
  }();
  auto write = [&](const std::wstring& name, const std::string& data) {
    FileSystem().WriteFile(BackupDir() + name, Bytes(data.begin(), data.end()));
    return BackupDir() + name;
  };
  // Built with the real writer, so these archives are sound as ZIP files and must be refused for
  // their entries.
  auto archiveOf = [&](const std::wstring& name, std::vector<std::pair<std::wstring, std::string>> entries) {
    zip::TZipWriter w(BackupDir() + name);
    for (auto& [n, d] : entries) EXPECT_TRUE(w.AddBytes(n, d));
    EXPECT_TRUE(w.Commit());
    return BackupDir() + name;
  };
  const std::string regText = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Planted]\r\n";
  std::string flipped = bytes;
  // A ZIP local header takes 30 bytes and the entry name 11, so without an extra field byte 60
  // lies in the packed data: the archive opens but its content no longer checks out.
  flipped[60] ^= 0x40;
  struct Case { const char* what; std::wstring file; const wchar_t* expect; };
  const std::vector<Case> cases = {
      {"flipped byte", write(L"flipped.rbk", flipped), L"damaged"},
      {"truncated", write(L"truncated.rbk", bytes.substr(0, bytes.size() / 2)), L"not a ZIP archive"},
      {"second entry", archiveOf(L"two.rbk", {{L"FullReg.rbk", regText}, {L"other.reg", regText}}), L"exactly one entry"},
      {"other name", archiveOf(L"other.rbk", {{L"Other.reg", regText}}), L"exactly one entry"},
      {"parent name",
       [&] {
         archiveOf(L"tmp.rbk", {{L"zz/x", regText}});
         Bytes b;
         FileSystem().ReadFile(BackupDir() + L"tmp.rbk", b);
         std::string s(b.begin(), b.end());
         // The name stands in both the local header and the directory, so each occurrence is
         // replaced. The new name also has four characters, which keeps the stored lengths and
         // offsets valid.
         for (std::size_t at = s.find("zz/x"); at != std::string::npos; at = s.find("zz/x", at)) s.replace(at, 4, "..\\x");
         return write(L"parent.rbk", s);
       }(),
       L"leave the target folder"},
      {"not a registration file", archiveOf(L"text.rbk", {{L"FullReg.rbk", "just text"}}), L"registration file"},
      {"missing", BackupDir() + L"absent.rbk", L"Cannot open"},
  };
  for (const Case& c : cases) {
    const TFullBackupResult r = RestoreFullBackup(c.file, {});
    EXPECT_FALSE(r.ok) << c.what;
    // Matching a part of the message shows that each archive fails for its own reason and not for
    // an earlier one.
    EXPECT_NE(r.error.find(c.expect), std::wstring::npos) << c.what << ": " << fs::path(r.error).string();
  }
  EXPECT_TRUE(imported.empty());
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER_, L"Software\\Planted"));
}

}  // namespace
}  // namespace hw::test
