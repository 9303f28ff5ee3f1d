// Entries found through the merged classes root are backed up, removed and
// checked at the real keys behind it: the user's classes, the machine's, or
// both, and put back byte for byte where they were.
#include <gtest/gtest.h>

#include "cleaner/CleanFixture.h"
#include "cleaner/RestoreBackup.h"
#include "common/RegSnapshot.h"

namespace hw::test {
namespace {

const RegHandle CR = HKEY_CLASSES_ROOT_;
const RegHandle CU = HKEY_CURRENT_USER_;
const RegHandle LM = HKEY_LOCAL_MACHINE_;

// UserOnly and MachineOnly live in one hive each. Both has its own values in each hive, and U and
// M tell the two copies apart. Split is named only through its subkeys, so its parent key exists
// in both hives without a value of its own.
constexpr wchar_t kClasses[] = LR"([HKEY_CURRENT_USER\Software\Classes\UserOnly]
@="u"
[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\MachineOnly]
@="m"
[HKEY_CURRENT_USER\Software\Classes\Both]
@="user"
"U"=hex(2):25,00,00,00
[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Both]
@="machine"
"M"=dword:00000002
[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Both\MachineSub]
"b"=hex:01,02
[HKEY_CURRENT_USER\Software\Classes\Split\UserSub]
"a"="1"
[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Split\MachineSub]
"b"="2"
)";

// These open the key lines expected in a backup; a case adds the rest of the path and the closing
// bracket.
constexpr wchar_t kUserClasses[] = L"[HKEY_CURRENT_USER\\Software\\Classes\\";
constexpr wchar_t kMachineClasses[] = L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\";

class ClassesRootClean : public CleanFixture {
 public:
  void SetUp() override {
    CleanFixture::SetUp();
    Load(kClasses);
  }
  // Both classes trees, each under its own root.
  RegSnapshot Classes() {
    // Both calls add to one snapshot. Reading the real roots and not the merged one makes a key
    // that moved from one hive to the other show up as a difference.
    RegSnapshot s;
    TakeSnapshot(reg(), CU, L"Software\\Classes", s);
    TakeSnapshot(reg(), LM, L"SOFTWARE\\Classes", s);
    return s;
  }
  // A registry editor that imports the file it is given into the memory registry.
  void EditorImports(std::function<std::wstring(std::wstring)> rewrite = nullptr) {
    // The file is the last quoted argument, so it lies between the last quote of the command and
    // the one before it. The rewrite is captured by copy because the handler runs later, when
    // RestoreRegBackup starts the editor.
    sys->onRun = [this, rewrite](std::wstring_view cmd) -> std::int64_t {
      const std::size_t close = cmd.rfind(L'"');
      const std::size_t open = cmd.rfind(L'"', close - 1);
      Bytes b;
      StdFileSystem().ReadFile(cmd.substr(open + 1, close - open - 1), b);
      std::wstring text = DecodeRegFile(b);
      if (rewrite) text = rewrite(text);
      ImportRegText(reg(), text);
      return 0;
    };
  }
  TRegCleaner cleaner;
};

// Each case cleans one entry, compares the key lines of the backup, checks the removal, then
// restores and compares both hives with the state before.
TEST_F(ClassesRootClean, BackupAndRemovalUseTheRealKeysAndTheRoundTripIsExact) {
  struct Case {
    const char* name;
    TResultData entry;
    std::vector<std::wstring> keys;   // the backup's key lines
  };
  const Case cases[] = {
      {"a key only in the user's classes", Entry(CR, L"UserOnly", L"", ttRegKey),
       {std::wstring(kUserClasses) + L"UserOnly]"}},
      {"a key only in the machine's classes", Entry(CR, L"MachineOnly\\", L"", ttRegKey),
       {std::wstring(kMachineClasses) + L"MachineOnly]"}},
      {"a key in both loses both copies", Entry(CR, L"Both", L"", ttRegKey),
       {std::wstring(kMachineClasses) + L"Both]", std::wstring(kMachineClasses) + L"Both\\MachineSub]",
        std::wstring(kUserClasses) + L"Both]"}},
      {"a subtree split across both hives", Entry(CR, L"Split", L"", ttRegKey),
       {std::wstring(kMachineClasses) + L"Split]", std::wstring(kMachineClasses) + L"Split\\MachineSub]",
        std::wstring(kUserClasses) + L"Split]", std::wstring(kUserClasses) + L"Split\\UserSub]"}},
      {"a value of a key in both is the user's", Entry(CR, L"Both", L"U", ttRegValue),
       {std::wstring(kUserClasses) + L"Both]"}},
      {"a value of a machine key", Entry(CR, L"MachineOnly", L"", ttRegValue),
       {std::wstring(kMachineClasses) + L"MachineOnly]"}},
  };
  for (const Case& c : cases) {
    // Every case starts from freshly loaded classes, so a failed round trip cannot spoil the next
    // one.
    Reset(kClasses);
    const RegSnapshot before = Classes();
    std::vector<TResultData> e = {c.entry};
    Setup(cleaner, e);
    cleaner.Execute();
    ASSERT_EQ(cleaner.BackupError(), L"") << c.name;
    EXPECT_EQ(BackupKeys(), c.keys) << c.name;
    EXPECT_EQ(cleaner.DelInfo().FailRemove, 0) << c.name;
    const TRegData& d = c.entry.RegData;
    // The merged root shows a key while either hive still has it, so a key counts as gone only
    // when both copies are.
    const bool gone = d.RemoveType == ttRegKey ? !KeyExists(CR, TrimKeyPath(d.key)) : !ValueExists(CR, d.key, d.value);
    EXPECT_TRUE(gone) << c.name;
    // A value taken from the user's copy leaves the machine's copy whole.
    EXPECT_TRUE(d.RemoveType == ttRegKey || ValueExists(LM, L"SOFTWARE\\Classes\\Both", L"M")) << c.name;

    // The handler must be in place before the restore, which runs the editor through the fake
    // system.
    EditorImports();
    const TRestoreResult r = RestoreRegBackup(BackupFile());
    EXPECT_TRUE(r.ok) << c.name << ": " << Narrow(r.error);
    EXPECT_EQ(SnapshotDifferences(before, Classes()), "") << c.name;
  }
}

TEST_F(ClassesRootClean, AMachineCopyThatCannotGoKeepsTheUsersCopy) {
  // Read access alone makes the deletion of the machine's copy fail, while the user's copy could
  // still be deleted.
  ASSERT_TRUE(reg().SetAllowedAccess(LM, L"SOFTWARE\\Classes\\Both", regaccess::Read));
  std::vector<TResultData> e = {Entry(CR, L"Both", L"", ttRegKey)};
  Setup(cleaner, e);
  cleaner.Execute();
  // The failure counts once for the entry, not once for each real key behind it.
  EXPECT_EQ(cleaner.DelInfo().FailRemove, 1);
  EXPECT_EQ(cleaner.FailList(), std::vector<std::wstring>{L"HKEY_CLASSES_ROOT\\Both"});   // as the scan showed it
  // Both copies must survive, since losing only the user's would change what the merged root
  // shows: the default value would turn from "user" to "machine".
  EXPECT_TRUE(ValueExists(CU, L"Software\\Classes\\Both", L"U"));
  EXPECT_TRUE(ValueExists(LM, L"SOFTWARE\\Classes\\Both", L"M"));
}

TEST_F(ClassesRootClean, TheRestoreCheckReadsTheRealKeys) {
  std::vector<TResultData> e = {Entry(CR, L"UserOnly", L"", ttRegKey)};
  Setup(cleaner, e);
  cleaner.Execute();
  ASSERT_EQ(cleaner.BackupError(), L"");
  // An import that puts the user's classes under the machine's: visible
  // through the merged view, yet not where it belongs.
  EditorImports([](std::wstring text) {
    return ReplaceAll(text, L"HKEY_CURRENT_USER\\Software\\Classes", L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes");
  });
  // The import itself goes through, so only a check at the user's real key can turn this result
  // into a failure.
  const TRestoreResult r = RestoreRegBackup(BackupFile());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(L"HKEY_CURRENT_USER\\Software\\Classes\\UserOnly"), std::wstring::npos) << Narrow(r.error);
  // The key is visible through the merged root, which proves that the import ran and that looking
  // there would not have noticed the wrong hive.
  EXPECT_TRUE(KeyExists(CR, L"UserOnly"));
}

TEST_F(ClassesRootClean, OldBackupsNamingTheClassesRootStillImport) {
  const std::wstring file = Dir() + L"old.reg";
  // Legacy is in neither hive beforehand, and the file names the merged root, unlike the backups
  // above, which name the real ones.
  ASSERT_TRUE(StdFileSystem().WriteFile(
      file, EncodeText(L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CLASSES_ROOT\\Legacy]\r\n\"x\"=\"1\"\r\n",
                       TextEncoding::Utf16Le)));
  EditorImports();
  const TRestoreResult r = RestoreRegBackup(file);
  EXPECT_TRUE(r.ok) << Narrow(r.error);
  // Checked through the merged root, so the test does not fix which hive receives the key.
  EXPECT_TRUE(ValueExists(CR, L"Legacy", L"x"));
}

}  // namespace
}  // namespace hw::test
