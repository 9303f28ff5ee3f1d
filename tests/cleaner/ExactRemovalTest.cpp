// What a clean removes is exactly what its verified backup holds: the
// entries as they were ticked when it started, no registry link followed,
// and an entry that a registration file cannot keep refused on its own.
#include <gtest/gtest.h>

#include "cleaner/CleanFixture.h"
#include "registry/RegLinks.h"

namespace hw::test {
namespace {

// Checks that the backup and the removal cover the same set of entries even when ticks, names or
// links get in the way. Notices are sent as each step begins and handled before its work goes on,
// so a handler can change the entries or the registry at a known point of the run. An entry that
// cannot be handled is refused, counted and logged on its own while the others are still cleaned.
const RegHandle CU = HKEY_CURRENT_USER_;
const RegHandle LM = HKEY_LOCAL_MACHINE_;
const std::wstring kName(CleanFixture::kStampName);

// Wine\Ports is what the links point at, and its COM1 value is the witness: if a removal went
// through a link, it would be gone. The link itself is planted under Wow6432Node\Wine.
constexpr wchar_t kTree[] = LR"([HKEY_CURRENT_USER\Software\T\K]
"A"="a"
[HKEY_CURRENT_USER\Software\T\K\Sub]
@="sub"
[HKEY_CURRENT_USER\Software\T\Other]
"v"="1"
[HKEY_LOCAL_MACHINE\SOFTWARE\Wine\Ports]
"COM1"="/dev/ttyS0"
[HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Wine]
)";

// A registry link stores its target as a kernel path, in which \REGISTRY\MACHINE stands for
// HKEY_LOCAL_MACHINE.
constexpr wchar_t kPortsTarget[] = L"\\REGISTRY\\MACHINE\\SOFTWARE\\Wine\\Ports";

class ExactRemoval : public CleanFixture {
 public:
  void SetUp() override {
    CleanFixture::SetUp();
    Load(kTree);
  }
  std::wstring Log() { return ReadText(Dir() + L"Errorlog.txt"); }
};

TEST_F(ExactRemoval, ATickChangedWhileTheCleanRunsChangesNothing) {
  // The ticks are swapped once as the backup begins and once as the removal begins, so neither
  // step may read them again from the caller's entries.
  for (const TDelAction step : {daBack, daClean}) {
    Reset(kTree);
    std::vector<TResultData> e = {Entry(CU, L"Software\\T\\K", L"", ttRegKey),
                                  Entry(CU, L"Software\\T\\Other", L"v", ttRegValue)};
    e[1].Checked = false;
    // The window re-ticks while the worker runs.
    messenger->handler = [&](const TRecordedMessage& m) -> std::intptr_t {
      if (m.wParam == notice::kCleanStep && m.lParam == step) {
        // With live ticks K would stay and the value v would go, the reverse of what is expected
        // below.
        e[0].Checked = false;
        e[1].Checked = true;
      }
      return 0;
    };
    TRegCleaner cleaner;
    Setup(cleaner, e);
    cleaner.Execute();
    // The handler refers to this round's entries, which are destroyed at the end of the loop body.
    messenger->handler = nullptr;
    EXPECT_EQ(cleaner.BackupError(), L"") << step;
    EXPECT_EQ(BackupKeys(), (std::vector<std::wstring>{L"[HKEY_CURRENT_USER\\Software\\T\\K]",
                                                       L"[HKEY_CURRENT_USER\\Software\\T\\K\\Sub]"}))
        << step;
    EXPECT_FALSE(KeyExists(CU, L"Software\\T\\K")) << step;
    EXPECT_TRUE(ValueExists(CU, L"Software\\T\\Other", L"v")) << step;
    EXPECT_EQ(cleaner.DelInfo().TotalKeys, 1) << step;
  }
}

// A registration file is made of lines, so a name holding a CR or LF cannot be written in a
// section header or value name and be read back as the same name.
TEST_F(ExactRemoval, ANameWithALineBreakFailsItsEntryAlone) {
  struct Case {
    const char* name;
    std::function<void(ExactRemoval&)> plant;
    TResultData bad;
    // This is the path of the ticked entry, even when the break lies deeper: a bad value in
    // Odd\Deep is reported as Odd, because the whole key is refused.
    std::wstring failPath;
  };
  auto setValue = [](ExactRemoval& f, const std::wstring& key, const std::wstring& name) {
    RegHandle h = 0;
    // A failed assertion leaves only this lambda, not the test that called it.
    ASSERT_EQ(f.reg().CreateKey(CU, key, regaccess::AllAccess, h), 0);
    const auto d = Sz(L"x");
    f.reg().SetValue(h, name, regtype::Sz, d.data(), static_cast<std::uint32_t>(d.size()));
    f.reg().CloseKey(h);
  };
  const Case cases[] = {
      {"a ticked value named with a CR", [&](ExactRemoval& f) { setValue(f, L"Software\\T\\K", L"bad\rname"); },
       Entry(CU, L"Software\\T\\K", L"bad\rname", ttRegValue), L"HKEY_CURRENT_USER\\Software\\T\\K\\bad\rname"},
      {"a value named with a LF inside a ticked key",
       [&](ExactRemoval& f) { setValue(f, L"Software\\T\\Odd\\Deep", L"line\nbreak"); },
       Entry(CU, L"Software\\T\\Odd", L"", ttRegKey), L"HKEY_CURRENT_USER\\Software\\T\\Odd"},
      {"a sub-key named with a CR inside a ticked key",
       [&](ExactRemoval& f) { setValue(f, L"Software\\T\\Odd\\Sub\rKey", L"v"); },
       Entry(CU, L"Software\\T\\Odd", L"", ttRegKey), L"HKEY_CURRENT_USER\\Software\\T\\Odd"},
      {"a ticked key named with a LF", [&](ExactRemoval& f) { setValue(f, L"Software\\T\\Odd\nKey", L"v"); },
       Entry(CU, L"Software\\T\\Odd\nKey", L"", ttRegKey), L"HKEY_CURRENT_USER\\Software\\T\\Odd\nKey"},
  };
  for (const Case& c : cases) {
    Reset(kTree);
    // A log left by the case before would satisfy the search for "line break" at the end of the
    // loop.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    c.plant(*this);
    // The bad entry stands between two good ones, so the run has to get past it whichever end it
    // starts from.
    std::vector<TResultData> e = {Entry(CU, L"Software\\T\\K", L"A", ttRegValue), c.bad,
                                  Entry(CU, L"Software\\T\\Other", L"", ttRegKey)};
    TRegCleaner cleaner;
    Setup(cleaner, e);
    cleaner.Execute();
    EXPECT_EQ(cleaner.BackupError(), L"") << c.name;
    EXPECT_EQ(cleaner.BackupFile(), kName) << c.name;
    EXPECT_FALSE(ValueExists(CU, L"Software\\T\\K", L"A")) << c.name;
    EXPECT_FALSE(KeyExists(CU, L"Software\\T\\Other")) << c.name;
    const TRegData& bad = c.bad.RegData;
    const bool kept = bad.RemoveType == ttRegKey ? KeyExists(CU, bad.key) : ValueExists(CU, bad.key, bad.value);
    EXPECT_TRUE(kept) << c.name;
    // The refused entry still counts in the total: three entries, one of them failed.
    EXPECT_EQ(cleaner.DelInfo().TotalKeys, 3) << c.name;
    EXPECT_EQ(cleaner.DelInfo().FailRemove, 1) << c.name;
    EXPECT_EQ(cleaner.FailList(), std::vector<std::wstring>{c.failPath}) << c.name;
    EXPECT_NE(Log().find(L"line break"), std::wstring::npos) << c.name;
  }
}

TEST_F(ExactRemoval, ALinkIsNeverFollowedNorRemoved) {
  // The refusal must not depend on the backup step, so the same result is asked for with backups
  // off.
  for (const bool backup : {true, false}) {
    Reset(kTree);
    ASSERT_EQ(MakeLink(reg(), LM, L"SOFTWARE\\Wow6432Node\\Wine\\Ports", kPortsTarget), 0);
    // The first entry only contains the link and the second is the link itself. Both are refused,
    // which makes the two failures, and the plain value after them is still removed.
    std::vector<TResultData> e = {Entry(LM, L"SOFTWARE\\Wow6432Node\\Wine", L"", ttRegKey),
                                  Entry(LM, L"SOFTWARE\\Wow6432Node\\Wine\\Ports", L"", ttRegKey),
                                  Entry(CU, L"Software\\T\\Other", L"v", ttRegValue)};
    TRegCleaner cleaner;
    Setup(cleaner, e, backup);
    cleaner.Execute();
    EXPECT_EQ(cleaner.BackupError(), L"") << backup;
    EXPECT_FALSE(ValueExists(CU, L"Software\\T\\Other", L"v")) << backup;
    EXPECT_TRUE(ValueExists(LM, L"SOFTWARE\\Wine\\Ports", L"COM1")) << backup;
    EXPECT_TRUE(RegKeyIsLink(reg(), LM, L"SOFTWARE\\Wow6432Node\\Wine\\Ports", 0)) << backup;
    EXPECT_EQ(cleaner.DelInfo().FailRemove, 2) << backup;
    if (backup) {
      // Refused keys are kept out of the backup too, so it holds just what was removed.
      EXPECT_EQ(BackupKeys(), std::vector<std::wstring>{L"[HKEY_CURRENT_USER\\Software\\T\\Other]"});
    }
    EXPECT_NE(Log().find(L"registry link"), std::wstring::npos) << backup;
  }
}

TEST_F(ExactRemoval, ALinkThatAppearsAfterTheBackupIsStillNotFollowed) {
  std::vector<TResultData> e = {Entry(LM, L"SOFTWARE\\Wow6432Node\\Wine", L"", ttRegKey)};
  messenger->handler = [&](const TRecordedMessage& m) -> std::intptr_t {
    // The backup is already finished here and saw no link, so only a check made during the removal
    // itself can catch this one.
    if (m.wParam == notice::kCleanStep && m.lParam == daClean)
      MakeLink(reg(), LM, L"SOFTWARE\\Wow6432Node\\Wine\\Ports", kPortsTarget);
    return 0;
  };
  TRegCleaner cleaner;
  Setup(cleaner, e);
  cleaner.Execute();
  EXPECT_EQ(cleaner.DelInfo().FailRemove, 1);
  EXPECT_TRUE(ValueExists(LM, L"SOFTWARE\\Wine\\Ports", L"COM1"));
}

}  // namespace
}  // namespace hw::test
