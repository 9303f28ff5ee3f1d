// The cleaner: backup content, removal rules, counters, failures, notices,
// and the refusal to remove anything without a verified backup.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "cleaner/CleanFixture.h"
#include "cleaner/CleanerFacade.h"
#include "cleaner/ErrorLog.h"
#include "scanner/CheckTypeManager.h"
#include "scanner/ScannerFacade.h"
#include "registry/UserList.h"

namespace hw::test {
namespace {

// Drives the cleaner over a registry loaded from text and compares what is left of it with the
// backup file, the counters, the failure list, the error log and the recorded notices. Most of the
// tests here build a TRegCleaner, pass it their entries through Setup and call Execute, which
// returns when the clean is over, so the results can be read on the next line. The facade tests
// reach the same engine through free functions that share one cleaner and one scanner, and there a
// threaded run has to be waited for before its results are read.
const RegHandle CU = HKEY_CURRENT_USER_;
const std::wstring kName(CleanFixture::kStampName);

// K nests two levels deep, so a whole-key backup has to recurse, and its string, dword and hex(b)
// values cover more than one way of writing data. Other has two values, so that removing one can
// be shown to leave its neighbour.
constexpr wchar_t kTree[] = LR"([HKEY_CURRENT_USER\Software\T\K]
"A"="a"
"B"=dword:00000002
"C"="c"
[HKEY_CURRENT_USER\Software\T\K\Sub]
@="sub"
[HKEY_CURRENT_USER\Software\T\K\Sub\Deeper]
"x"=hex(b):01,00,00,00,00,00,00,00
[HKEY_CURRENT_USER\Software\T\Other]
"v"="1"
"w"="2"
)";

class Cleaner : public CleanFixture {
 public:
  void SetUp() override {
    CleanFixture::SetUp();
    // Tests that loop over cases load the tree again with Reset, because a clean that succeeds
    // leaves it with keys or values missing.
    Load(kTree);
  }
  // The backup's lines without the header and the empty lines.
  std::vector<std::wstring> BackupBody() {
    // The lines keep their file order, so comparing with an expected body checks the order of
    // sections and values as well as their content.
    std::vector<std::wstring> out;
    for (const auto& l : ReadLines(BackupFile()))
      if (!l.empty() && l != L"Windows Registry Editor Version 5.00") out.push_back(l);
    return out;
  }
};

// Entries are taken from the last to the first: ticking A and then C writes C before A under one
// section header. A whole-key entry overrides the single values of the same key, which then appear
// once, in the key's own order and together with B, which nobody ticked.
TEST_F(Cleaner, BackupHoldsTheTickedValuesOrTheWholeKey) {
  struct Case {
    const char* name;
    std::vector<TResultData> entries;
    std::vector<std::wstring> body;
  };
  const Case cases[] = {
      {"two values of one key give one section",
       {Entry(CU, L"Software\\T\\K", L"A", ttRegValue), Entry(CU, L"Software\\T\\K", L"C", ttRegValue)},
       {L"[HKEY_CURRENT_USER\\Software\\T\\K]", L"\"C\"=\"c\"", L"\"A\"=\"a\""}},
      {"a whole-key entry for the same key takes the subtree",
       {Entry(CU, L"Software\\T\\K", L"A", ttRegValue), Entry(CU, L"Software\\T\\K", L"", ttRegKey),
        Entry(CU, L"Software\\T\\K", L"C", ttRegValue)},
       {L"[HKEY_CURRENT_USER\\Software\\T\\K]", L"\"A\"=\"a\"", L"\"B\"=dword:00000002", L"\"C\"=\"c\"",
        L"[HKEY_CURRENT_USER\\Software\\T\\K\\Sub]", L"@=\"sub\"", L"[HKEY_CURRENT_USER\\Software\\T\\K\\Sub\\Deeper]",
        L"\"x\"=hex(b):01,00,00,00,00,00,00,00"}},
      {"paths from the last entry to the first",
       {Entry(CU, L"Software\\T\\K\\Sub\\Deeper", L"", ttRegKey), Entry(CU, L"Software\\T\\Other", L"w", ttRegValue)},
       {L"[HKEY_CURRENT_USER\\Software\\T\\Other]", L"\"w\"=\"2\"",
        L"[HKEY_CURRENT_USER\\Software\\T\\K\\Sub\\Deeper]", L"\"x\"=hex(b):01,00,00,00,00,00,00,00"}},
  };
  for (const Case& c : cases) {
    Reset(kTree);
    TRegCleaner cleaner;
    Setup(cleaner, c.entries);
    cleaner.Execute();
    EXPECT_EQ(cleaner.BackupError(), L"") << c.name;
    // The name comes back without folder or extension. It is the stamp alone here, as the tree
    // holds no computer name to put in front.
    EXPECT_EQ(cleaner.BackupFile(), kName) << c.name;
    EXPECT_EQ(BackupBody(), c.body) << c.name;
    EXPECT_EQ(cleaner.DelInfo().FailRemove, 0) << c.name;
  }
}

// Three of the five ticked entries are marked safe and two are not, which gives the 3 and 2 below.
// A value or key that is already gone counts as removed, since the clean leaves the registry in
// the state asked for.
TEST_F(Cleaner, RemovesAndCounts) {
  std::vector<TResultData> e = {
      Entry(CU, L"Software\\T\\K\\Sub", L"", ttRegKey, true),
      Entry(CU, L"Software\\T\\Other", L"v", ttRegValue, false),
      Entry(CU, L"Software\\T\\Other", L"gone since the scan", ttRegValue, true),
      Entry(CU, L"Software\\T\\Vanished", L"", ttRegKey, false),
      Entry(CU, L"Software\\T\\K", L"B", ttRegValue, true),
  };
  e.push_back(Entry(CU, L"Software\\T\\K", L"A", ttRegValue));
  // An entry without a tick takes no part at all: the total is 5, not 6, and its value stays.
  e.back().Checked = false;
  TRegCleaner cleaner;
  Setup(cleaner, e);
  cleaner.Execute();
  ASSERT_EQ(cleaner.BackupError(), L"");
  const TCleanKeyInfo i = cleaner.DelInfo();
  EXPECT_EQ(i.TotalKeys, 5);
  EXPECT_EQ(i.SafeKeys, 3);
  EXPECT_EQ(i.UnSafeKeys, 2);
  EXPECT_EQ(i.FailRemove, 0);
  EXPECT_EQ(cleaner.CurProcessCount(), 5);
  EXPECT_FALSE(KeyExists(CU, L"Software\\T\\K\\Sub"));
  EXPECT_FALSE(ValueExists(CU, L"Software\\T\\Other", L"v"));
  EXPECT_TRUE(ValueExists(CU, L"Software\\T\\Other", L"w"));
  EXPECT_FALSE(ValueExists(CU, L"Software\\T\\K", L"B"));
  EXPECT_TRUE(ValueExists(CU, L"Software\\T\\K", L"A"));   // not ticked
  EXPECT_TRUE(cleaner.FailList().empty());
  EXPECT_FALSE(StdFileSystem().Exists(Dir() + L"Errorlog.txt"));   // no failure, no log
  EXPECT_EQ(messenger->Notices(notice::kCleaner),
            (std::vector<std::uintptr_t>{notice::kCleanStarted, notice::kCleanStep, notice::kCleanStep,
                                         notice::kCleanEnded}));
  // Messages are kept in the order they were sent, so index 0 is the start notice and 1 and 2 are
  // the steps. Both steps carry the same wParam; only lParam tells the backup from the removal.
  const auto m = messenger->Messages();
  EXPECT_EQ(m[1].lParam, daBack);
  EXPECT_EQ(m[2].lParam, daClean);
  EXPECT_FALSE(cleaner.Busy());
}

// A refused deletion does not stop the run. Of three entries two fail and one counts as safe, so
// an entry that fails is left out of the safe count even though it was marked safe.
TEST_F(Cleaner, RefusedDeletionsAreListedCountedAndLogged) {
  reg().SetAllowedAccess(CU, L"Software\\T", regaccess::Read);   // its sub-keys cannot be deleted
  reg().SetAllowedAccess(CU, L"Software\\T\\Other", regaccess::Read);
  std::vector<TResultData> e = {
      Entry(CU, L"Software\\T\\K", L"", ttRegKey),
      Entry(CU, L"Software\\T\\Other", L"v", ttRegValue),
      Entry(CU, L"Software\\T\\Other", L"", ttRegValue),   // the default value, which it lacks: gone
  };
  TRegCleaner cleaner;
  Setup(cleaner, e);
  cleaner.Execute();
  ASSERT_EQ(cleaner.BackupError(), L"");
  EXPECT_EQ(cleaner.DelInfo().TotalKeys, 3);
  EXPECT_EQ(cleaner.DelInfo().FailRemove, 2);
  EXPECT_EQ(cleaner.DelInfo().SafeKeys, 1);
  // The failures follow the order of removal, last entry first, so the value under Other stands
  // before K.
  EXPECT_EQ(cleaner.FailList(), (std::vector<std::wstring>{L"HKEY_CURRENT_USER\\Software\\T\\Other\\v",
                                                           L"HKEY_CURRENT_USER\\Software\\T\\K"}));
  EXPECT_TRUE(KeyExists(CU, L"Software\\T\\K"));
  const std::vector<std::wstring> log = ReadLines(Dir() + L"Errorlog.txt");
  // Two failures give ten lines, five for each record, which is why the second key and reason
  // stand at 7 and 8, five below the first pair at 2 and 3.
  ASSERT_EQ(log.size(), 10u);
  EXPECT_EQ(log[2], L"Key: HKEY_CURRENT_USER\\Software\\T\\Other\\v");
  EXPECT_EQ(log[3], L"Reason: Remove value failed.");
  EXPECT_EQ(log[7], L"Key: HKEY_CURRENT_USER\\Software\\T\\K");
  EXPECT_EQ(log[8], L"Reason: Remove Key failed.");
}

// An empty value name with ttRegValue means the key's default value. The failure list then shows
// the bare key path, while the log joins key and name with a backslash and so ends in one.
TEST_F(Cleaner, ADefaultValueThatStaysIsListedByItsKeyPath) {
  Load(L"[HKEY_CURRENT_USER\\Software\\T\\Other]\n@=\"d\"\n");
  reg().SetAllowedAccess(CU, L"Software\\T\\Other", regaccess::Read);
  std::vector<TResultData> e = {Entry(CU, L"Software\\T\\Other", L"", ttRegValue)};
  TRegCleaner cleaner;
  Setup(cleaner, e);
  cleaner.Execute();
  EXPECT_EQ(cleaner.FailList(), std::vector<std::wstring>{L"HKEY_CURRENT_USER\\Software\\T\\Other"});
  EXPECT_EQ(ReadLines(Dir() + L"Errorlog.txt")[2], L"Key: HKEY_CURRENT_USER\\Software\\T\\Other\\");
}

TEST_F(Cleaner, NoTickedEntriesGiveAHeaderOnlyBackup) {
  std::vector<TResultData> e = {Entry(CU, L"Software\\T\\K", L"", ttRegKey)};
  e[0].Checked = false;
  TRegCleaner cleaner;
  Setup(cleaner, e);
  cleaner.Execute();
  EXPECT_EQ(cleaner.BackupError(), L"");
  Bytes b;
  StdFileSystem().ReadFile(BackupFile(), b);
  // The file is compared as bytes, which also checks the encoding and the single line end that
  // BackupBody would drop.
  EXPECT_EQ(b, EncodeText(L"Windows Registry Editor Version 5.00\r\n", TextEncoding::Utf16Le));
  EXPECT_EQ(cleaner.DelInfo().TotalKeys, 0);
  EXPECT_TRUE(KeyExists(CU, L"Software\\T\\K"));
}

// A plain name is put before the stamp with a space, as in "BOX " and the stamp. With "BOX,1" the
// whole name is dropped, not just the part from the comma on.
TEST_F(Cleaner, ComputerNameWithACommaIsLeftOut) {
  const std::wstring path = L"SYSTEM\\ControlSet001\\Control\\ComputerName\\ComputerName";
  struct Case { std::wstring computer, base; };
  const Case cases[] = {{L"BOX", L"BOX " + kName}, {L"BOX,1", kName}};
  for (const Case& c : cases) {
    Load(L"[HKEY_LOCAL_MACHINE\\" + path + L"]\n\"ComputerName\"=\"" + c.computer + L"\"\n");
    TRegCleaner cleaner;
    // No entries are needed, because a backup file is written even for an empty list and only its
    // name matters here.
    Setup(cleaner, {});
    cleaner.Execute();
    EXPECT_EQ(cleaner.BackupFile(), c.base);
    EXPECT_TRUE(StdFileSystem().Exists(Dir("Backup") + c.base + L".reg"));
  }
}

// Each case breaks one stage of the backup: making the folder, deleting the old file, writing,
// reading back, or reading the registry. The clean must then end as a whole, leaving even the
// entries that could have been backed up.
TEST_F(Cleaner, WithoutAVerifiedBackupNothingIsRemoved) {
  struct Case {
    const char* name;
    std::function<void(Cleaner&)> arrange;
    std::wstring reason;   // the start of BackupError
  };
  const Case cases[] = {
      {"backup folder cannot be created", [](Cleaner& f) { f.files->failCreateDirectories = true; },
       L"The backup folder cannot be created"},
      {"old file cannot be deleted",
       [](Cleaner& f) {
         std::filesystem::create_directories(f.folder / "Backup");
         // The old file carries the very name the new backup will take, so the cleaner has to
         // delete it first. It is planted through the standard file system, apart from the failing
         // one the cleaner uses.
         StdFileSystem().WriteFile(f.BackupFile(), {1});
         f.files->failDelete = true;
       },
       L"The old backup file cannot be deleted"},
      {"file cannot be written", [](Cleaner& f) { f.files->failWrite = true; }, L"The backup file cannot be written"},
      {"file reads back short", [](Cleaner& f) { f.files->shortReads = true; },
       L"The backup could not be verified"},
      {"a key of the subtree cannot be read",
       [](Cleaner& f) { f.reg().SetAllowedAccess(CU, L"Software\\T\\K\\Sub", 0); },
       L"The backup could not be verified: cannot read HKEY_CURRENT_USER\\Software\\T\\K\\Sub"},
      // A name too long for the listing's buffer fails the listing: what
      // was not listed would be deleted without being in the backup.
      {"listing the sub-keys fails",
       [](Cleaner& f) { f.reg().SetEnumKeyFailure(CU, L"Software\\T\\K\\Sub", regstatus::MoreData); },
       L"The backup could not be verified: cannot read HKEY_CURRENT_USER\\Software\\T\\K\\Sub"},
  };
  for (const Case& c : cases) {
    Reset(kTree);
    // A failure flag stays set on its object, so each case gets a new one. It must also be
    // installed, or the flags set by arrange would not reach the cleaner.
    files = std::make_shared<FailingFileSystem>();
    SetFileSystem(files);
    // The case with an old file leaves it in the backup folder, where later cases would meet it.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Without this the exact list of notices compared below would still hold those of the cases
    // before.
    messenger->Clear();
    c.arrange(*this);
    std::vector<TResultData> e = {Entry(CU, L"Software\\T\\K", L"", ttRegKey),
                                  Entry(CU, L"Software\\T\\Other", L"v", ttRegValue)};
    TRegCleaner cleaner;
    Setup(cleaner, e);
    cleaner.Execute();
    // Only the start is compared, so a reason may be followed by details.
    EXPECT_TRUE(cleaner.BackupError().starts_with(c.reason)) << c.name << ": " << Narrow(cleaner.BackupError());
    EXPECT_EQ(cleaner.BackupFile(), L"") << c.name;
    EXPECT_TRUE(KeyExists(CU, L"Software\\T\\K\\Sub\\Deeper")) << c.name;
    EXPECT_TRUE(ValueExists(CU, L"Software\\T\\Other", L"v")) << c.name;
    EXPECT_EQ(cleaner.DelInfo().TotalKeys, 0) << c.name;
    EXPECT_FALSE(cleaner.Busy());
    // There is one step notice instead of two, as the removal is never announced. The end notice
    // still comes, so a window waiting for it is not left hanging.
    EXPECT_EQ(messenger->Notices(notice::kCleaner),
              (std::vector<std::uintptr_t>{notice::kCleanStarted, notice::kCleanStep, notice::kCleanEnded}))
        << c.name;
  }
}

TEST_F(Cleaner, WithBackupsOffItRemovesWithoutAFile) {
  std::vector<TResultData> e = {Entry(CU, L"Software\\T\\K", L"", ttRegKey)};
  // Any attempt to make the backup folder would now fail, so a clean that succeeds shows that the
  // folder was not needed.
  files->failCreateDirectories = true;
  TRegCleaner cleaner;
  Setup(cleaner, e, false);
  cleaner.Execute();
  EXPECT_FALSE(KeyExists(CU, L"Software\\T\\K"));
  EXPECT_EQ(cleaner.BackupFile(), L"");
  EXPECT_EQ(messenger->Notices(notice::kCleaner),
            (std::vector<std::uintptr_t>{notice::kCleanStarted, notice::kCleanStep, notice::kCleanEnded}));
}

// ---------------------------------------------------------------------------
// Facade

class CleanerFacadeTest : public Cleaner {
 protected:
  // The cleaner and the scanner live behind free functions, not in the fixture, so they are freed
  // here to keep their state out of the next test, and before the base fixture is taken down.
  void TearDown() override {
    FreeCleaner();
    FreeScanner();
    Cleaner::TearDown();
  }
};

TEST_F(CleanerFacadeTest, ThreadedCleanReportsThroughTheFacade) {
  EXPECT_FALSE(IsCleanerBusy());
  EXPECT_EQ(GetCleanBackupFile(), L"");
  std::vector<TResultData> e = {Entry(CU, L"Software\\T\\K", L"", ttRegKey),
                                Entry(CU, L"Software\\T\\Other", L"v", ttRegValue, false)};
  // The value cannot be deleted now, so the run has one success and one failure to report.
  reg().SetAllowedAccess(CU, L"Software\\T\\Other", regaccess::Read);
  bool busyInStep = false;
  messenger->handler = [&](const TRecordedMessage& m) -> std::intptr_t {
    // Each step notice overwrites the flag, so the last one decides. The flag is read only after
    // WaitForCleaner, when the run can no longer write to it.
    if (m.wParam == notice::kCleanStep) busyInStep = IsCleanerBusy() && IsEngineBusy();
    return 0;
  };
  ASSERT_TRUE(SetupCleaner(7, Dir(), Dir("Backup"), true, true, Pointers(e)));
  ASSERT_TRUE(RunCleaner());
  WaitForCleaner();
  EXPECT_TRUE(busyInStep);
  EXPECT_FALSE(IsCleanerBusy());
  // Progress counts entries handled, the failed one included.
  EXPECT_EQ(GetCleanProgress(), 2);
  EXPECT_EQ(GetCleanInfo().SafeKeys, 1);
  EXPECT_EQ(GetCleanInfo().FailRemove, 1);
  // The failures are appended to what the caller's list already holds.
  std::vector<std::wstring> failures{L"earlier"};
  GetCleanFailures(failures);
  EXPECT_EQ(failures, (std::vector<std::wstring>{L"earlier", L"HKEY_CURRENT_USER\\Software\\T\\Other\\v"}));
  EXPECT_FALSE(GetCleanBackupFile().empty());
  EXPECT_TRUE(StdFileSystem().Exists(GetCleanBackupPath()));
  EXPECT_EQ(GetCleanBackupError(), L"");
  for (const auto& m : messenger->Messages()) EXPECT_EQ(m.window, 7u);
}

// The scan is held inside its category runner until the test lets it go, so the clean is certain
// to be asked for while the scan is running, without relying on timing.
TEST_F(CleanerFacadeTest, RunCleanerWhileAScanRunsDoesNothing) {
  UserList() = {TUserInfo{true, L"alice", L"", L"C:\\Users\\alice", true}};
  TCheckTypeManager table;
  table.GetEntry(_MRU).Checked = true;
  ASSERT_TRUE(PrepareScanner(TScanSetup{}, table));
  std::mutex lock;
  std::condition_variable cv;
  bool release = false, entered = false;
  Scanner()->SetCategoryRunner([&](TRegScanner&, TScanType) {
    std::unique_lock l(lock);
    entered = true;
    cv.notify_all();
    // Waiting gives up the lock, which lets the test thread take it to read entered and later to
    // set release.
    cv.wait(l, [&] { return release; });
  });
  StartScanner();
  {
    std::unique_lock l(lock);
    // StartScanner may return before the worker gets this far, so the test waits until the runner
    // has been entered.
    cv.wait(l, [&] { return entered; });
  }
  std::vector<TResultData> e = {Entry(CU, L"Software\\T\\K", L"", ttRegKey)};
  // Setting up is accepted during a scan; only the run is refused. The false asks for a run in the
  // calling thread.
  ASSERT_TRUE(SetupCleaner(0, Dir(), Dir("Backup"), true, false, Pointers(e)));
  EXPECT_TRUE(IsEngineBusy());
  EXPECT_FALSE(RunCleaner());
  {
    std::lock_guard l(lock);
    release = true;
  }
  cv.notify_all();
  // The runner refers to locals of this test, so the worker has to be finished before they go out
  // of scope.
  Scanner()->WaitForWorker();
  EXPECT_TRUE(KeyExists(CU, L"Software\\T\\K"));
  EXPECT_TRUE(messenger->Notices(notice::kCleaner).empty());
  // The refused call leaves the setup intact, so the same clean runs now without a second
  // SetupCleaner. It is not threaded, and the key can be checked at once.
  EXPECT_TRUE(RunCleaner());
  EXPECT_FALSE(KeyExists(CU, L"Software\\T\\K"));
}

}  // namespace
}  // namespace hw::test
