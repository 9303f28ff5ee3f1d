// The defragmenter page and analysis window without windows: the banner by
// days since the last compaction, the commands' gates, the result list and
// rate, the progress rules and what follows a compaction.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "defrag/DefragPresenter.h"
#include "defrag/DefragWorld.h"
#include "defrag/ProcessPresenter.h"
#include "shell/Codec.h"
#include "shell/ConfigFixture.h"
#include "shell/Language.h"
#include "shell/Text.h"

namespace hw {
namespace {

// Gives each test a configuration loaded from the fixture's folder and installed as the global
// one. The test keeps a share in it, so it can change settings directly and the presenter sees
// them.
class DefragPages : public hwtest::ConfigFixture {
 protected:
  void SetUp() override {
    ConfigFixture::SetUp();
    config = std::shared_ptr<TConfig>(Load().release());
    SetConfig(config);
  }
  void TearDown() override {
    // The global configuration is dropped before the base class takes down what it was loaded
    // from.
    SetConfig(nullptr);
    ConfigFixture::TearDown();
  }
  void UseLanguage(const wchar_t* text) {
    dir.WriteText(L"prog\\Languages\\Test.ini", text, TextEncoding::Utf16Le);
    Languages().SetActiveFile(dir / L"prog\\Languages\\Test.ini");
  }
  std::shared_ptr<TConfig> config;
  // The fixed time text keeps the expected status lines free of the locale. The page is built
  // before SetUp installs the configuration, so tests call Localize once their settings are in
  // place.
  TDefragPagePresenter page{[](TDateTime) { return std::wstring(L"<time>"); }};
};

TEST_F(DefragPages, BannerByDaysSinceTheLastCompaction) {
  struct Case {
    double daysAgo;   // 0 with lastTime 0: never
    TBannerLook look;
    const wchar_t* advice;
  };
  // The cases sit on both sides of the limits: Good below 16 days, Warning from 16, Alert from 31.
  // The text shows whole days cut off, not rounded, so 30.5 reads as 30 and is still a Warning.
  const Case cases[] = {
      {15.9, TBannerLook::Good, L"Keeping the registry as compact as possible makes your system run faster."},
      {16.0, TBannerLook::Warning, L"There were 16 days passed since the last time, immediate to defrag your registry is recommended."},
      {30.5, TBannerLook::Warning, L"There were 30 days passed since the last time, immediate to defrag your registry is recommended."},
      {31.0, TBannerLook::Alert, L"There were 31 days passed since the last time, immediate to defrag your registry is recommended."},
  };
  for (const Case& c : cases) {
    config->DefragInfo.LastTime = hwtest::kNow - c.daysAgo;
    page.Localize(hwtest::kNow);
    SCOPED_TRACE(c.daysAgo);
    EXPECT_EQ(page.State().look, c.look);
    EXPECT_EQ(page.State().advice, c.advice);
    EXPECT_EQ(page.State().status, L"The last time you defragged the registry at: <time>");
  }
  // Zero means never, not a date in 1899: the banner warns without a day count and shows no total.
  config->DefragInfo.LastTime = 0;
  page.Localize(hwtest::kNow);
  EXPECT_EQ(page.State().look, TBannerLook::Warning);
  EXPECT_EQ(page.State().status, L"You never defragged the registry!");
  EXPECT_EQ(page.State().advice, L"Keeping the registry as compact as possible to improve your system perfomance.");
  EXPECT_TRUE(page.State().totalSaved.empty());
  EXPECT_EQ(BannerStyle(TBannerLook::Alert).statusColour, 0x0615B1u);   // RGB 177,21,6
}

TEST_F(DefragPages, TotalSavedShowsTheFigureBoldInItsTranslation) {
  config->DefragInfo.LastTime = hwtest::kNow - 1;
  // Two decimals are shown, so 3.14159 becomes 3.14. The text is split around the placeholder into
  // three runs so that the figure alone can be bold and one size larger.
  config->DefragInfo.TotalSize = 3.14159;
  page.Localize(hwtest::kNow);
  auto runs = page.State().totalSaved;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].Text, L"A total of ");
  EXPECT_EQ(runs[1].Text, L"3.14 MB");
  EXPECT_TRUE(runs[1].Bold);
  EXPECT_EQ(runs[1].SizeDelta, 1);
  EXPECT_EQ(runs[2].Text, L" has been compressed.");
  // A translation that lost the placeholder falls back to English; one that keeps it is used.
  UseLanguage(L"[Message]\r\nTotalDefrag=Insgesamt komprimiert\r\n");
  page.Localize(hwtest::kNow);
  EXPECT_EQ(page.State().totalSaved[0].Text, L"A total of ");
  UseLanguage(L"[Message]\r\nTotalDefrag=Insgesamt %.2f komprimiert\r\n");
  page.Localize(hwtest::kNow);
  EXPECT_EQ(page.State().totalSaved[0].Text, L"Insgesamt ");
  EXPECT_EQ(page.State().totalSaved[2].Text, L" komprimiert");
}

TEST_F(DefragPages, AnalyseGates) {
  // The three flags are an analysis already under way, administrator rights and a running scan. A
  // repeated click is dropped silently, while the other two refusals explain themselves in a
  // message.
  EXPECT_EQ(page.OnAnalyseClicked(true, true, false).action, TPageAction::None);   // second click
  auto notAdmin = page.OnAnalyseClicked(false, false, false);
  EXPECT_EQ(notAdmin.action, TPageAction::ShowInfo);
  EXPECT_TRUE(notAdmin.message.starts_with(L"The feature is available for administrators."));
  auto busy = page.OnAnalyseClicked(false, true, true);
  EXPECT_EQ(busy.action, TPageAction::ShowInfo);
  EXPECT_TRUE(busy.message.starts_with(L"The program is scanning"));
  EXPECT_EQ(page.OnAnalyseClicked(false, true, false).action, TPageAction::OpenAnalysis);
}

TEST_F(DefragPages, ResultListRateAndLook) {
  struct Case {
    const char* label;
    THiveInfos table;
    std::size_t rows;
    const wchar_t* rate;
    TBannerLook look;
  };
  // The first two cases meet at the 5 % limit: (10000 - 9520) / 10000 is 4.80 % and still Good,
  // while 9500 gives exactly 5.00 % and a Warning. In the third, compact sizes of 0 and -1 both
  // mean no copy, so those hives get no row and only the total remains.
  const Case cases[] = {
      {"4.80 %", {{L"\\REGISTRY\\MACHINE\\SAM", L"C:\\SAM", 10000, L"C:\\SAM.rhk", 9520}}, 2, L"4.80%",
       TBannerLook::Good},
      {"5.00 %", {{L"\\REGISTRY\\MACHINE\\SAM", L"C:\\SAM", 10000, L"C:\\SAM.rhk", 9500}}, 2, L"5.00%",
       TBannerLook::Warning},
      {"no copies",
       {{L"\\REGISTRY\\MACHINE\\SECURITY", L"C:\\SECURITY", 10000, L"", 0},
        {L"\\REGISTRY\\USER\\S-1", L"C:\\NTUSER.DAT", 10000, L"", -1}},
       1, L"0.00%", TBannerLook::Good},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TDefragPagePresenter p;
    p.OnAnalysisDone(c.table);
    const auto& s = p.State();
    ASSERT_EQ(s.rows.size(), c.rows);
    EXPECT_EQ(s.status, std::wstring(L"The optimization rate is: ") + c.rate + L".");
    EXPECT_EQ(s.look, c.look);
    EXPECT_EQ(s.rows.back()[0], L"Total:");
    EXPECT_TRUE(s.listVisible);
    EXPECT_FALSE(s.notesVisible);
    EXPECT_FALSE(s.analyseVisible);
    EXPECT_TRUE(s.defragVisible);
  }
  TDefragPagePresenter p;
  p.OnAnalysisDone({{L"\\REGISTRY\\MACHINE\\SAM", L"C:\\SAM", 262144, L"C:\\SAM.rhk", 131072},
                    {L"\\REGISTRY\\USER\\S-1", L"C:\\NTUSER.DAT", 1048576, L"C:\\NTUSER.rhk", 1048576}});
  const auto& rows = p.State().rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], L"\\REGISTRY\\MACHINE\\SAM");
  EXPECT_EQ(rows[0][3], L"50.00%");
  EXPECT_EQ(rows[1][3], L"0.00%");
  // The total is weighed by size and is not the mean of the rows: 131072 saved of 1310720 is 10 %,
  // though the rows show 50 % and 0 %.
  EXPECT_EQ(rows[2][3], L"10.00%");
  EXPECT_EQ(p.OldSize(), 1310720);
  // An old size of zero must give a rate of zero and not a division by zero.
  EXPECT_EQ(SavingText(0, 0), L"0.00%");
}

TEST_F(DefragPages, DefragAsksThenMakesARestorePointUnlessSwitchedOff) {
  // The commands form a chain: click, question, answer, restore point, compaction. Each method
  // returns only the next step, which the window carries out before calling the next method. A
  // false at any link ends the chain.
  EXPECT_EQ(page.OnDefragClicked(false).action, TPageAction::None);
  auto ask = page.OnDefragClicked(true);
  EXPECT_EQ(ask.action, TPageAction::AskYesNo);
  EXPECT_TRUE(ask.message.starts_with(L"After optimize, an immediate reboot is necessary."));
  EXPECT_EQ(page.OnDefragAnswer(false).action, TPageAction::None);
  config->autoCreateRestore = true;
  EXPECT_EQ(page.OnDefragAnswer(true).action, TPageAction::CreateRestorePoint);
  // With the option on, a restore point that could not be made stops the compaction, so the hives
  // are not touched without one.
  EXPECT_EQ(page.OnRestorePointDone(false).action, TPageAction::None);
  EXPECT_EQ(page.OnRestorePointDone(true).action, TPageAction::StartCompaction);
  config->autoCreateRestore = false;
  EXPECT_EQ(page.OnDefragAnswer(true).action, TPageAction::StartCompaction);
}

TEST_F(DefragPages, CompactionIsRecordedAndSavedBeforeTheReboot) {
  // The saving is 3 MB - 1 MB = 2 MB, which is added to the 1.5 MB already on record and gives
  // 3.5.
  page.OnAnalysisDone({{L"\\REGISTRY\\MACHINE\\SAM", L"C:\\SAM", 3 * 1048576, L"C:\\SAM.rhk", 1048576}});
  config->DefragInfo.TotalSize = 1.5;
  EXPECT_EQ(page.OnCompacted(hwtest::kNow).action, TPageAction::Reboot);
  EXPECT_EQ(config->DefragInfo.LastTime, hwtest::kNow);
  EXPECT_DOUBLE_EQ(config->DefragInfo.TotalSize, 3.5);
  EXPECT_EQ(page.State().look, TBannerLook::Good);
  // Reading the configuration from disk again proves that OnCompacted had already written it when
  // it returned Reboot. A restart would lose anything held only in memory.
  auto reloaded = Load();
  EXPECT_DOUBLE_EQ(reloaded->DefragInfo.TotalSize, 3.5);
}

TEST_F(DefragPages, BannerClickRegistersTheLogonTask) {
  const auto c = page.OnBannerClicked(L"C:\\Program Files\\Hivewarden\\Hivewarden.exe");
  EXPECT_EQ(c.action, TPageAction::RunElevatedHidden);
  // The inner quotes are escaped because the program path contains spaces and itself stands inside
  // the quoted /tr value. /f replaces a task of the same name, so a repeated click does not fail.
  EXPECT_EQ(c.message,
            L"/c schtasks /create /tn \"RegReplaceOnceBootTask\" /tr "
            L"\"\\\"C:\\Program Files\\Hivewarden\\Hivewarden.exe\\\" /defragger\" /sc ONLOGON /rl HIGHEST /f");
}

TEST(DefragScreen, GreyKeepsBlackAndWhiteAndWeighsGreenMost) {
  EXPECT_EQ(GreyOf(0, 0, 0), 0);
  EXPECT_EQ(GreyOf(255, 255, 255), 255);
  // The values fit the usual luma weights, rounded: 0.587 * 255 = 149.7 gives 150, 0.299 * 255 =
  // 76.2 gives 76 and 0.114 * 255 = 29.1 gives 29.
  EXPECT_EQ(GreyOf(0, 255, 0), 150);
  EXPECT_EQ(GreyOf(255, 0, 0), 76);
  EXPECT_EQ(GreyOf(0, 0, 255), 29);
}

// An analysis window's presenter on the fake machine, its notices handled
// as the window would, its analysis done.
std::unique_ptr<TProcessPresenter> Analysed(test::DefragWorld& w, std::function<void(unsigned)> sleep) {
  // The presenter lives on the heap because the handler keeps its raw address, which stays valid
  // when the unique_ptr is returned. It must outlive every message sent to window 55.
  auto p = std::make_unique<TProcessPresenter>(55, std::move(sleep));
  w.messenger->handler = [raw = p.get()](const TRecordedMessage& m) -> std::intptr_t {
    if (m.window == 55) raw->OnNotice(m.wParam, m.lParam);
    return 0;
  };
  // The handler has to be in place before this call, which starts the worker. After the wait the
  // table is complete and the test can read it without a race.
  p->OnFirstShow();
  p->Engine()->WaitForWorker();
  return p;
}

TEST(DefragProcess, ProgressRules) {
  test::DefragWorld w;
  w.AddHive(L"\\REGISTRY\\MACHINE\\SAM", L"C:\\Windows\\System32\\config\\SAM", 262144);
  w.AddHive(L"\\REGISTRY\\USER\\S-1-5-21-1", L"C:\\Users\\a\\NTUSER.DAT", 1048576);
  // Notices reach the window's handler on the worker while it waits.
  auto analysed = Analysed(w, [](unsigned) {});
  TProcessPresenter& p = *analysed;
  // Two hives give a maximum of 120 where a pass without hives gives 100 below, and each finished
  // hive moves the bar by 10.
  EXPECT_EQ(p.State().progressMax, 120);
  EXPECT_EQ(p.State().progress, 120);
  EXPECT_TRUE(p.State().closeRequested);
  EXPECT_EQ(p.OldSize(), 262144 + 1048576);
  EXPECT_GT(p.NewSize(), 0);

  // The timer creeps on until two thirds of the bar, never further.
  TProcessPresenter idle(56, [](unsigned) {});
  idle.OnNotice(notice::kPassBegins, etAnalyse);   // no hives: maximum 100
  // Far more ticks than needed, to show that the bar stops: two thirds of 100, rounded, is 67. A
  // finished hive may go past that mark, here to 77.
  for (int i = 0; i < 200; ++i) idle.OnTick();
  EXPECT_EQ(idle.State().progress, 67);
  idle.OnNotice(notice::kHiveDone, 0);
  EXPECT_EQ(idle.State().progress, 77);
  EXPECT_FALSE(idle.State().closeRequested);
  // Giving up closes the window although the bar has not reached its end.
  idle.OnGiveUp();
  EXPECT_TRUE(idle.State().closeRequested);
}

TEST(DefragProcess, AfterCompactionCopiesGoAndThePageHears) {
  test::DefragWorld w;
  w.AddHive(L"\\REGISTRY\\MACHINE\\SAM", L"C:\\Windows\\System32\\config\\SAM", 262144);
  w.AddHive(L"\\REGISTRY\\USER\\S-1-5-21-1", L"C:\\Users\\a\\NTUSER.DAT", 1048576);
  // The injected sleep only adds up the milliseconds, so the test checks the waiting time without
  // spending it.
  int slept = 0;
  auto analysed = Analysed(w, [&](unsigned ms) { slept += int(ms); });
  TProcessPresenter& p = *analysed;
  // One copy is refused by the check (the live hive changed) and is deleted;
  // the other is held by its scheduled swap and stays.
  RegHandle k = 0;
  w.reg->CreateKey(HKEY_USERS_, L"S-1-5-21-1\\Changed", regaccess::AllAccess, k);
  w.reg->CloseKey(k);
  // Forgets the messages of the analysis, so that those examined below come from the compaction.
  w.messenger->Clear();
  p.StartDefrag(99);
  // No wait for a worker is needed: StartDefrag returns when the compaction is over.
  EXPECT_EQ(slept, 2000);
  EXPECT_TRUE(w.sys->HasFile(L"C:\\Windows\\System32\\config\\SAM.rhk"));
  EXPECT_FALSE(w.sys->HasFile(L"C:\\Users\\a\\NTUSER.rhk"));
  EXPECT_NE(p.State().waitText.find(L"NTUSER.rhk was not put in place"), std::wstring::npos);
  const auto msgs = w.messenger->Messages();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.back().window, 99u);
  EXPECT_EQ(msgs.back().wParam, notice::kPassEnded);
  // 1 tells the page that at least one hive was replaced. One refused copy does not turn the pass
  // into a failure.
  EXPECT_EQ(msgs.back().lParam, 1);
}

// A compaction in which every copy is refused changes nothing on disk, so the
// page must hear "nothing replaced" and neither record it nor restart.
TEST(DefragProcess, CompactionThatReplacesNothingIsNotReportedAsDone) {
  test::DefragWorld w;
  w.AddHive(L"\\REGISTRY\\USER\\S-1-5-21-1", L"C:\\Users\\a\\NTUSER.DAT", 1048576,
            L"[HKEY_USERS\\S-1-5-21-1\\Software]\n\"Kept\"=\"yes\"\n");
  auto analysed = Analysed(w, [](unsigned) {});
  TProcessPresenter& p = *analysed;
  RegHandle k = 0;
  w.reg->OpenKey(HKEY_USERS_, L"S-1-5-21-1\\Software", regaccess::AllAccess, k);
  // Only the data of an existing value changes, from yes to no. The comparison of copy and live
  // hive must notice that as well as a new key.
  const Bytes changed = ToUtf16Le(L"no", true);
  w.reg->SetValue(k, L"Kept", regtype::Sz, changed.data(), std::uint32_t(changed.size()));
  w.reg->CloseKey(k);
  w.messenger->Clear();
  p.StartDefrag(99);
  // The fake registry notes each accepted replacement in pending, so an empty list shows that no
  // swap was scheduled.
  EXPECT_TRUE(w.reg->pending.empty());
  const auto msgs = w.messenger->Messages();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.back().window, 99u);
  EXPECT_EQ(msgs.back().wParam, notice::kPassEnded);
  EXPECT_EQ(msgs.back().lParam, 0);

  // The page gets the engine's last error and puts it behind its own sentence, so the user learns
  // which copy was refused.
  const TPageCommand c = TDefragPagePresenter().OnNothingReplaced(p.Engine()->LastError());
  EXPECT_EQ(c.action, TPageAction::ShowError);
  EXPECT_TRUE(c.message.starts_with(L"No hive was replaced;")) << Narrow(c.message);
  EXPECT_NE(c.message.find(L"NTUSER.rhk was not put in place"), std::wstring::npos) << Narrow(c.message);
}

// Closing the analysis window stops the pass after the hive at hand; a
// compaction asked for while the worker still writes the table is refused.
TEST(DefragProcess, CancelStopsTheAnalysisAndCompactionWaitsForIt) {
  test::DefragWorld w;
  w.AddHive(L"\\REGISTRY\\MACHINE\\SAM", L"C:\\Windows\\System32\\config\\SAM", 262144);
  w.AddHive(L"\\REGISTRY\\USER\\S-1-5-21-1", L"C:\\Users\\a\\NTUSER.DAT", 1048576);
  TProcessPresenter p(55, [](unsigned) {});
  std::vector<std::uintptr_t> pageHeard;
  // One handler plays both windows: 99 is the page, whose results are collected, and 55 is the
  // analysis window. It runs on the worker, so pageHeard is read only after WaitForWorker.
  w.messenger->handler = [&](const TRecordedMessage& m) -> std::intptr_t {
    if (m.window == 99) pageHeard.push_back(std::uintptr_t(m.lParam));
    if (m.window != 55) return 0;
    p.OnNotice(m.wParam, m.lParam);
    // 0 is the first hive. Acting inside its notice makes the timing certain: the worker is in the
    // middle of its pass, with the second hive still to come.
    if (m.wParam == notice::kHiveDone && m.lParam == 0) {
      p.StartDefrag(99);   // the worker is still at work
      p.OnCancel();
    }
    return 0;
  };
  p.OnFirstShow();
  p.Engine()->WaitForWorker();
  EXPECT_TRUE(p.State().closeRequested);
  // The table lists both hives although only one was analysed, so a reader must look at
  // CompactSize, which stays -1 for the other.
  ASSERT_EQ(p.HiveArrays().size(), 2u);
  EXPECT_GT(p.HiveArrays()[0].CompactSize, 0);
  EXPECT_EQ(p.HiveArrays()[1].CompactSize, -1);   // never analysed
  EXPECT_TRUE(w.reg->pending.empty());
  // Exactly one message: the refused compaction answers the page with 0, so the page is not left
  // waiting.
  EXPECT_EQ(pageHeard, std::vector<std::uintptr_t>{0});
  EXPECT_NE(p.State().waitText.find(L"still running"), std::wstring::npos);
}

}  // namespace
}  // namespace hw
