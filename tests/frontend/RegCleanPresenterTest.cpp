// The cleaner page without its window: reason texts, buttons, advice and
// schedule rules as tables, then the scan and clean roads with the real
// scanner and cleaner over a small memory-registry fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cleaner/CleanRecord.h"
#include "frontend/CleanSchedule.h"
#include "frontend/RegCleanPresenter.h"
#include "registry/RegHelpers.h"
#include "registry/RegFileReader.h"
#include "scanner/CheckTypeManager.h"
#include "scanner/ScannerFacade.h"
#include "cleaner/CleanerFacade.h"
#include "schedule/FakeTaskScheduler.h"
#include "shell/ConfigFixture.h"
#include "shell/RecordingMessenger.h"
#include "shell/Text.h"

using namespace hw;

namespace {

// Tests the cleaner page from its small rules up to whole scans and cleans. The rule tests feed
// hand-made entries and inputs to free functions. The page tests plant values in the memory
// registry and start a scan or clean; the engines' notices go through the recording messenger to
// the presenter, and the results are in place when the call returns. Tests then read the page's
// state, its entries and its queue of tree changes, which is emptied by reading it. Time is passed
// in, so advice by days is repeatable.
TResultData Reason(std::wstring id, std::wstring english, std::wstring pars) {
  TResultData r;
  r.StranSection = std::move(id);
  r.ErrorMsg = std::move(english);
  r.StranPars = std::move(pars);
  return r;
}

// Parameters are split at commas and fill the %s marks in order. With "a,b,c,d" and two marks, a
// and b are filled in and "c d" follows after a blank. With fewer parts than marks nothing is
// filled and the parameters are appended as they stand, as they are when the text has no mark at
// all. The blank after the text stays even when nothing follows it.
TEST(RegCleanRules, ReasonTextFillsPlaceholdersAndKeepsTheRest) {
  Languages().Reset();
  const std::wstring two = L"%s has been hijacked by %s.";
  const struct {
    const char* name;
    TResultData entry;
    std::wstring want;
  } cases[] = {
      {"no parameters", Reason(L"NoSuchId", L"Empty Key", L""), L"Empty Key "},
      {"no placeholder", Reason(L"NoSuchId", L"Program id does not exist:", L"Foo.Bar,1"),
       L"Program id does not exist: Foo.Bar,1"},
      {"as many parts", Reason(L"NoSuchId", two, L"a,b"), L"a has been hijacked by b. "},
      {"blanks stay part of a part", Reason(L"NoSuchId", two, L"a, b"), L"a has been hijacked by  b. "},
      {"fewer parts", Reason(L"NoSuchId", two, L"a"), L"%s has been hijacked by %s. a"},
      {"one surplus", Reason(L"NoSuchId", two, L"a,b,c"), L"a has been hijacked by b. c"},
      {"surplus joined by blanks", Reason(L"NoSuchId", two, L"a,b,c,d"), L"a has been hijacked by b. c d"},
      {"three placeholders, three parts", Reason(L"NoSuchId", L"%s-%s-%s", L"x,y,z"), L"x-y-z "},
  };
  for (const auto& c : cases) EXPECT_EQ(ReasonText(c.entry), c.want) << c.name;
}

// The first input is the number of entries. Selecting needs entries and an idle page. While a scan
// or clean runs, Cancel takes the place of the scan button. CleanNow, which goes with the "Start
// Clean" caption, does not switch on merely because a running scan has found something, so the
// caption doesn't change halfway.
TEST(RegCleanRules, ButtonTable) {
  const struct {
    const char* name;
    TButtonInputs in;
    bool scanEnabled, scanVisible, cancelVisible, cleanNow, rescan, select;
  } cases[] = {
      {"idle, nothing found", {0}, true, true, false, false, false, false},
      {"results", {3}, true, true, false, true, true, true},
      {"scanning keeps the caption", {2, true, false, true, false, false}, true, false, true, false, false, false},
      {"scanning after a clean keeps Start Clean", {2, true, false, true, false, true}, true, false, true, true, false,
       false},
      {"cleaning", {2, true, true, false}, false, false, true, true, true, false},
      {"after a clean with entries left", {1, false, false, false, true}, true, true, false, true, true, true},
      {"after a clean that removed all", {0, false, false, false, true}, true, true, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TButtonState b = ButtonState(c.in);
    EXPECT_EQ(b.ScanEnabled, c.scanEnabled);
    EXPECT_EQ(b.ScanVisible, c.scanVisible);
    EXPECT_EQ(b.CancelVisible, c.cancelVisible);
    EXPECT_EQ(b.CleanNow, c.cleanNow);
    EXPECT_EQ(b.RescanVisible, c.rescan);
    EXPECT_EQ(b.SelectEnabled, c.select);
  }
}

TEST(RegCleanRules, IgnorePathExcludesTheWholeKeyForTheDefaultValue) {
  auto entry = [](std::wstring key, std::wstring value) {
    TResultData r;
    r.RegData = TRegData{HKEY_CURRENT_USER_, std::move(key), std::move(value), L"", ttRegValue};
    return r;
  };
  EXPECT_EQ(IgnorePath(entry(L"Software\\A", L"v")), L"HKEY_CURRENT_USER\\Software\\A\\v");
  // An empty value name and "(Default)" both mean the key's default value. The path then ends at
  // the key, without a trailing backslash, so the exclusion covers the key itself.
  EXPECT_EQ(IgnorePath(entry(L"Software\\A", L"")), L"HKEY_CURRENT_USER\\Software\\A");
  EXPECT_EQ(IgnorePath(entry(L"Software\\A\\", L"(Default)")), L"HKEY_CURRENT_USER\\Software\\A");
  TResultData user = entry(L"Software\\A", L"v");
  // A user name is added to the caption after a bar.
  user.User = L"bob";
  EXPECT_EQ(EntryCaption(user), L"HKEY_CURRENT_USER\\Software\\A\\v|bob");
}

// Ties go to the even number: 7.5 and 8.5 both give 8, 29.5 and 30.5 both give 30. The halves are
// exact in a double, so these are real ties.
TEST(RegCleanRules, DaysRoundHalfToEven) {
  const struct { double gap; long long days; } cases[] = {
      {0.4, 0}, {0.5, 0}, {1.5, 2}, {2.5, 2}, {7.5, 8}, {8.5, 8}, {29.5, 30}, {30.5, 30},
  };
  for (const auto& c : cases) EXPECT_EQ(DaysSince(100.0, 100.0 + c.gap), c.days) << c.gap;
}

TEST(RegCleanRules, DayListsAlwaysKeepOneDay) {
  Languages().Reset();
  // A weekly list starts with Sunday ticked; the day of the month, here 15, plays no part.
  TDayList week = DayListFor(rtWeekly, 15);
  ASSERT_EQ(week.Captions.size(), 7u);
  EXPECT_EQ(DaysText(week), L"Sunday");
  ToggleDay(week, 1);
  ToggleDay(week, 3);
  EXPECT_EQ(DaysText(week), L"Sunday,Monday,Wednesday");
  ToggleDay(week, 0);
  // Bit 0 is Sunday, so Monday and Wednesday are bits 1 and 3: 2 + 8 = 10, or 0b1010.
  EXPECT_EQ(DaysBits(week), 0b1010u);
  ToggleDay(week, 1);
  ToggleDay(week, 3);   // the last one: Sunday comes back
  EXPECT_EQ(DaysText(week), L"Sunday");
  EXPECT_EQ(DaysBits(week), 1u);

  // The monthly list starts on today's date, stored at bit today - 1: the 15th is bit 14. The list
  // ends at 30, so the 31st falls back to the 30th, bit 29.
  const struct { int today; std::uint32_t bits; } months[] = {{1, 1u}, {15, 1u << 14}, {30, 1u << 29}, {31, 1u << 29}};
  for (const auto& m : months) {
    TDayList list = DayListFor(rtMonthly, m.today);
    EXPECT_EQ(list.Captions.size(), 30u);
    EXPECT_EQ(DaysBits(list), m.bits) << m.today;
  }
  EXPECT_TRUE(DayListFor(rtDaily, 3).Captions.empty());
}

// --- The page over the real engines ------------------------------------

constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The scanner names the key in the case of its own table.
const std::wstring kRunPath = L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Joins the presenter to the real scanner and cleaner. The page works on the fixture's own config
// and table, so both must outlive it; it is declared last and is therefore destroyed first.
class RegCleanPage : public hwtest::ConfigFixture {
 protected:
  void SetUp() override {
    ConfigFixture::SetUp();
    messenger = std::make_shared<RecordingMessenger>();
    // The test's hook runs before the page sees the notice, which lets a test step in, for
    // instance to cancel, in the middle of a scan. The handler uses page without a check, so no
    // scan or clean may start before SetUp has created it.
    messenger->handler = [this](const TRecordedMessage& m) -> std::intptr_t {
      if (onNotice) onNotice(m);
      if (m.message == notice::kScanner) page->OnScanNotice(m.wParam, m.lParam);
      if (m.message == notice::kCleaner) page->OnCleanNotice(m.wParam, m.lParam, hwtest::kNow);
      return 0;
    };
    SetMessenger(messenger);
    // Drive C is declared and Q is not, which is what makes the "Usb" value a program on an absent
    // drive.
    sys->SetDrive(L'C', 3);
    config = Load();
    // Two categories keep the scan small. Start-up finds the planted values, while fonts finds
    // nothing and shows how an empty category behaves.
    for (int i = 0; i < table.GetCount(); ++i) table.GetEntry(i).Checked = i == _Startup || i == _Fonts;
    page = std::make_unique<TRegCleanPresenter>(*config, table, false,
                                                [](TDateTime t) { return DateTimeToText(t); });
    page->InitSettings(42, hwtest::kNow);
  }
  void TearDown() override {
    page.reset();
    // The messenger is shared by the whole program and its handler points into this fixture, so it
    // is taken out before the fixture is gone.
    SetMessenger(nullptr);
    ConfigFixture::TearDown();
  }
  // The header line is added here, so callers pass only keys and values. A failed ASSERT leaves
  // this helper but not the test that called it.
  void Plant(std::wstring_view text) {
    ASSERT_TRUE(ImportRegText(*reg, L"Windows Registry Editor Version 5.00\n" + std::wstring(text)).Ok());
  }
  // A missing program (safe), one on an absent drive (not safe), a healthy one.
  void PlantRunKey() {
    sys->AddFile(L"C:\\Apps\\here.exe");
    // The raw string keeps the .reg file's own escapes: in a value, two backslashes stand for one,
    // while the key path in brackets is written with single ones.
    Plant(LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run]
"Gone"="C:\\Apps\\gone.exe"
"Usb"="Q:\\Tools\\usbtool.exe"
"Here"="C:\\Apps\\here.exe")R");
  }
  // The run key's two and a program gone from the run-once key (safe).
  void PlantThreeProblems() {
    PlantRunKey();
    Plant(LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\RunOnce]
"Old"="C:\\Apps\\old.exe")R");
  }
  bool HasValue(std::wstring_view name) { return RegValueExists(HKEY_CURRENT_USER_, kRun, name); }
  // Takes the whole queue and drops changes other than additions. A second call without a new scan
  // in between finds nothing, so tests keep the result.
  std::vector<TTreeChange> Adds() {
    std::vector<TTreeChange> out;
    for (TTreeChange& c : page->TakeChanges())
      if (c.What == TTreeChange::Add) out.push_back(std::move(c));
    return out;
  }

  std::shared_ptr<RecordingMessenger> messenger;
  std::function<void(const TRecordedMessage&)> onNotice;
  TCheckTypeManager table;
  std::unique_ptr<TConfig> config;
  std::unique_ptr<TRegCleanPresenter> page;
};

TEST_F(RegCleanPage, FirstShowGivesTheNeverCleanedAdviceAndTheCategoryNodes) {
  const TCleanPageState& s = page->State();
  EXPECT_EQ(s.Picture, 0);
  EXPECT_EQ(s.Headline, L"By now you haven't cleaned your registry. An instant cleanup is suggested!");
  EXPECT_EQ(s.HeadlineColor, pagecolor::kDarkGrey);
  EXPECT_EQ(s.Info, L"Regular registry cleanup can get your PC running more quickly and more safely.");
  EXPECT_EQ(s.ScanCaption, L"Start Scan");
  EXPECT_FALSE(s.Buttons.SelectEnabled);
  ASSERT_EQ(page->Nodes().size(), 2u);   // table order
  EXPECT_EQ(page->Nodes()[0].Id, _Fonts);
  EXPECT_EQ(page->Nodes()[1].Id, _Startup);
  ASSERT_EQ(s.History.size(), 3u);
  // The history line comes in three pieces so that the number in the middle can be bold.
  EXPECT_EQ(s.History[0].Text + s.History[1].Text + s.History[2].Text, L"Total registry issues fixed: 0");
  EXPECT_TRUE(s.History[1].Bold);
}

TEST_F(RegCleanPage, LastCleanAdviceByDays) {
  const struct { double ago; int picture; std::uint32_t colour; std::wstring info; } cases[] = {
      {0.2, 3, pagecolor::kGreen,
       L"Keepping your registry clean is a good habit, this habit make your PC run faster and more stable."},
      {7.5, 1, pagecolor::kOrange,   // rounds to 8
       L"There were 8 days passed since the last time, immediate to scan your registry is recommended."},
      {29.4, 1, pagecolor::kOrange,
       L"There were 29 days passed since the last time, immediate to scan your registry is recommended."},
      {29.5, 2, pagecolor::kRed,     // rounds to 30
       L"There were 30 days passed since the last time, immediate to scan your registry is recommended."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ago);
    TConfig& cfg = *config;
    // The days are counted from LastCheckTime: 7.5 rounds to 8 and is orange, 29.4 rounds to 29
    // and stays orange, 29.5 rounds to 30 and turns red.
    cfg.LastCheckTime = hwtest::kNow - c.ago;
    // The entry's presence is what counts as a clean on record. Its text "x" is no date, and the
    // advice still comes out right.
    cfg.MemCfgFile.WriteString(L"General", L"LastCheck", L"x");   // a clean is on record
    // A separate page is built after the settings are changed. The formatter's fixed "THEN" keeps
    // date formats out of the expected headline.
    TRegCleanPresenter p(cfg, table, false, [](TDateTime) { return std::wstring(L"THEN"); });
    p.InitSettings(1, hwtest::kNow);
    EXPECT_EQ(p.State().Picture, c.picture);
    EXPECT_EQ(p.State().HeadlineColor, c.colour);
    EXPECT_EQ(p.State().Headline, L"The last time you cleaned your registry was at: THEN");
    EXPECT_EQ(p.State().Info, c.info);
  }
}

TEST_F(RegCleanPage, ScanThenCleanRemovesTheSafeProblemAndRecordsIt) {
  PlantRunKey();
  page->StartScan();
  ASSERT_EQ(page->EntryCount(), 2u);
  // A reference to the live state: the same s shows the page after the clean further down.
  const TCleanPageState& s = page->State();
  EXPECT_EQ(s.Headline, L"A total of 2 problems were found in this time, 1 were unsafe entries.");
  EXPECT_EQ(s.HeadlineColor, pagecolor::kOrange);
  EXPECT_EQ(s.Info, L"We suggest you to click \"Start Cleaning\" to fix these problems immediately.");
  EXPECT_EQ(s.ScanCaption, L"Start Clean");
  EXPECT_TRUE(s.Buttons.RescanVisible);
  EXPECT_FALSE(s.Busy);
  const TCategoryNode& run = page->Nodes()[1];
  EXPECT_EQ(run.CountText, L" (2 issues were found.)");
  EXPECT_EQ(run.CountColor, pagecolor::kOrange);
  EXPECT_TRUE(run.Scanned);
  EXPECT_TRUE(page->Nodes()[0].Scanned);   // fonts: scanned, nothing found
  EXPECT_EQ(page->Nodes()[0].CountText, L"");

  const auto adds = Adds();
  ASSERT_EQ(adds.size(), 2u);
  EXPECT_EQ(adds[0].Caption, kRunPath + L"\\Gone");
  // The reason has no placeholder: the parameter follows it.
  EXPECT_EQ(ReasonText(*page->Find(adds[0].Id)), L"File(Folder) does not exist. C:\\Apps\\gone.exe");
  // A scan ticks an entry when it is safe to remove, so the absent drive's entry starts unticked
  // and the clean passes it by.
  EXPECT_TRUE(adds[0].Safe && adds[0].Checked);
  EXPECT_FALSE(adds[1].Safe || adds[1].Checked);
  EXPECT_EQ(adds[0].Category, _Startup);

  // One button serves both jobs. With results on the page it starts the clean instead of another
  // scan.
  page->OnScanClicked(hwtest::kNow);   // "Start Clean"
  EXPECT_FALSE(HasValue(L"Gone"));
  EXPECT_TRUE(HasValue(L"Usb"));
  EXPECT_TRUE(HasValue(L"Here"));
  EXPECT_EQ(page->EntryCount(), 1u);   // the unticked one stays
  EXPECT_EQ(s.Headline, L"Cleanup is completed!");
  EXPECT_EQ(s.HeadlineColor, pagecolor::kGreen);
  EXPECT_EQ(s.Picture, 3);
  // The first number is what the scan found, not what is left on the page.
  EXPECT_EQ(s.Info, L"2 problems found, 1 problems have been solved.");
  EXPECT_EQ(s.ScanCaption, L"Start Clean");
  EXPECT_EQ(config->TotalErrors, 1);
  EXPECT_EQ(config->LastCheckTime, hwtest::kNow);
  // The backup's record holds the number of entries removed. The default of -1 tells a missing
  // record from a count of zero.
  EXPECT_EQ(config->MemCfgFile.ReadInteger(kRestoreDataSection, GetCleanBackupFile(), -1), 1);
  EXPECT_EQ(s.History[1].Text, L"1");
  const auto changes = page->TakeChanges();
  // Adds() emptied the queue before the clean, so only the removal of "Gone" is left in it.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].What, TTreeChange::Remove);
}

TEST_F(RegCleanPage, AFailedRemovalLeavesThePageAndIsNotReportedAgain) {
  PlantRunKey();
  page->StartScan();
  ASSERT_EQ(page->EntryCount(), 2u);
  // Writable for the scan (it reports only what it may change), not for the clean.
  reg->SetAllowedAccess(HKEY_CURRENT_USER_, kRun, regaccess::Read);
  page->StartClean();
  // Access is given back before the second scan. Otherwise the scanner would skip the key for
  // being read-only, and the test would not show that the fail list keeps "Gone" out.
  reg->SetAllowedAccess(HKEY_CURRENT_USER_, kRun, regaccess::AllAccess);
  EXPECT_TRUE(HasValue(L"Gone"));
  // The failed entry leaves the page although its value is still in the registry; what stays is
  // the unticked "Usb".
  EXPECT_EQ(page->EntryCount(), 1u);
  EXPECT_EQ(page->State().Info, L"2 problems found, 0 problems have been solved. Failed to remove 1 problems.");
  ASSERT_EQ(page->FailList().size(), 1u);
  page->StartScan();
  EXPECT_EQ(page->EntryCount(), 1u);   // only the absent drive's entry
}

TEST_F(RegCleanPage, ABackupThatFailsRemovesNothingAndSaysSo) {
  PlantRunKey();
  page->StartScan();
  // With no backup folder the backup fails. It comes before any removal, so both entries and the
  // registry stay as they were and the total isn't raised.
  config->BackupDir.clear();
  page->StartClean();
  EXPECT_TRUE(HasValue(L"Gone"));
  EXPECT_EQ(page->EntryCount(), 2u);
  EXPECT_EQ(page->State().Headline, L"Nothing was removed: the backup could not be written.");
  EXPECT_EQ(page->State().HeadlineColor, pagecolor::kRed);
  EXPECT_EQ(config->TotalErrors, 0);
}

TEST_F(RegCleanPage, TickingAndIgnoring) {
  PlantThreeProblems();
  page->StartScan();
  ASSERT_EQ(page->EntryCount(), 3u);
  const auto adds = Adds();
  // The modes are 1 for all, 0 for none and 2 for the safe entries only.
  page->SelectEntries(1);
  for (const auto& a : adds) EXPECT_TRUE(page->Find(a.Id)->Checked);
  page->SelectEntries(0);
  for (const auto& a : adds) EXPECT_FALSE(page->Find(a.Id)->Checked);
  page->SelectEntries(2);
  for (const auto& a : adds) EXPECT_EQ(page->Find(a.Id)->Checked, a.Safe);
  page->SetChecked(adds[0].Id, false);
  EXPECT_FALSE(page->Find(adds[0].Id)->Checked);

  EXPECT_TRUE(page->IgnoreEnabled(adds[2].Id));
  // The list may already hold entries, so the test compares with its earlier size instead of a
  // fixed number.
  const std::size_t before = config->ExList.size();
  page->Ignore({adds[2].Id});
  ASSERT_EQ(config->ExList.size(), before + 1);
  // kRunPath ends in "Run", so adding "Once\\Old" names the value Old under RunOnce.
  EXPECT_EQ(config->ExList.back(), kRunPath + L"Once\\Old");
  EXPECT_EQ(page->EntryCount(), 2u);
  // Ignoring also recounts the headline: three problems less one safe one leaves two, and the
  // unsafe one is still among them.
  EXPECT_EQ(page->State().Headline, L"A total of 2 problems were found in this time, 1 were unsafe entries.");
  page->StartScan();
  EXPECT_EQ(page->EntryCount(), 2u);   // the ignored one stays out
}

// The window copies problems on the scanner's thread and hands them over in
// batches, before the next other notice: the page must end up exactly as
// with one notice per problem.
TEST_F(RegCleanPage, ProblemsHandedOverInBatchesGiveTheSamePage) {
  PlantThreeProblems();
  page->StartScan();
  ASSERT_EQ(page->EntryCount(), 3u);
  // A copy is needed here, since the state itself changes with the second scan.
  const std::wstring headline = page->State().Headline;
  std::vector<std::wstring> captions;
  // Caption and reason are compared instead of ids. This call also empties the queue, so the later
  // one sees only the second scan's additions.
  for (const auto& a : Adds()) captions.push_back(a.Caption + L"/" + ReasonText(*page->Find(a.Id)));
  std::vector<std::wstring> counts;
  for (const auto& n : page->Nodes()) counts.push_back(n.CountText);

  std::vector<TResultData> pending;
  messenger->handler = [&](const TRecordedMessage& m) -> std::intptr_t {
    if (m.message != notice::kScanner) return 0;
    if (m.wParam == notice::kProblemFound) {
      pending.emplace_back();
      // The result is copied while its notice is being handled, before the scanner goes on to the
      // next problem.
      CopyScanResult(pending.back());
      return 0;
    }
    // Waiting problems go in before the notice that follows them; otherwise the notice that ends
    // the scan would be counted without them. The page must also empty the vector, or the next
    // hand-over would add the same problems twice.
    if (!pending.empty()) page->OnProblemsFound(pending);
    EXPECT_TRUE(pending.empty());
    page->OnScanNotice(m.wParam, m.lParam);
    return 0;
  };
  page->StartScan();
  EXPECT_EQ(page->EntryCount(), 3u);
  EXPECT_EQ(page->State().Headline, headline);
  std::vector<std::wstring> again;
  for (const auto& a : Adds()) again.push_back(a.Caption + L"/" + ReasonText(*page->Find(a.Id)));
  EXPECT_EQ(again, captions);
  for (std::size_t i = 0; i < page->Nodes().size(); ++i) EXPECT_EQ(page->Nodes()[i].CountText, counts[i]);
}

// A category's box comes from these counts, whatever rows the tree holds.
TEST_F(RegCleanPage, CategoryTicksFollowTheEntries) {
  PlantThreeProblems();
  page->StartScan();
  const std::size_t run = 1;   // the start-up node (fonts first)
  ASSERT_EQ(page->Nodes()[run].Id, _Startup);
  const std::vector<std::uint64_t> ids = page->EntriesOf(run);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));   // the order found
  EXPECT_TRUE(page->EntriesOf(0).empty());
  EXPECT_TRUE(page->EntriesOf(7).empty());   // no such node
  // The steps run in order and each starts from the ticks the last one left: clearing one entry
  // after ticking the category gives 3 - 1 = 2. Ticking the fonts category must leave the start-up
  // count at 0.
  const struct {
    const char* step;
    std::function<void()> act;
    std::int64_t checked;
  } steps[] = {
      {"after the scan: the safe ones", [] {}, 2},
      {"category cleared", [&] { page->SetNodeChecked(run, false); }, 0},
      {"category ticked", [&] { page->SetNodeChecked(run, true); }, 3},
      {"one entry cleared", [&] { page->SetChecked(ids[0], false); }, 2},
      {"select none", [&] { page->SelectEntries(0); }, 0},
      {"other category ticked", [&] { page->SetNodeChecked(0, true); }, 0},
      {"select all", [&] { page->SelectEntries(1); }, 3},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.act();
    const std::vector<TNodeTicks> ticks = page->NodeTicks();
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[0].Entries, 0);
    EXPECT_EQ(ticks[1].Entries, 3);
    EXPECT_EQ(ticks[1].Checked, s.checked);
  }
  // Ignoring the middle entry lowers the count and leaves the other two with their ids and order
  // unchanged.
  page->Ignore({ids[1]});
  EXPECT_EQ(page->NodeTicks()[1].Entries, 2);
  EXPECT_EQ(page->EntriesOf(run), (std::vector<std::uint64_t>{ids[0], ids[2]}));
}

TEST_F(RegCleanPage, ScanEndings) {
  page->StartScan();
  EXPECT_EQ(page->State().Headline, L"Congratulations, no problems found!");
  EXPECT_EQ(page->State().Picture, 3);
  EXPECT_EQ(page->State().ScanCaption, L"Start Scan");
  EXPECT_FALSE(page->State().Buttons.RescanVisible);

  // Cancelled after the third problem: the worker stops at its next key.
  Plant(LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run]
"A"="C:\\a.exe"
[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\RunOnce]
"B"="C:\\b.exe"
[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run]
"C"="C:\\c.exe"
[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\RunOnce]
"D"="C:\\d.exe"
[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\RunServices]
"E"="C:\\e.exe")R");
  int found = 0;
  onNotice = [&](const TRecordedMessage& m) {
    // The counter comes last in the condition, so it goes up only for problem notices. The page
    // still receives the third one after the cancel.
    if (m.message == notice::kScanner && m.wParam == notice::kProblemFound && ++found == 3) page->OnCancel();
  };
  page->StartScan();
  EXPECT_TRUE(page->Aborted());
  const std::size_t n = page->EntryCount();
  // The worker may report more before it notices the cancel, so the exact number isn't fixed, and
  // the text below is built from the number actually found.
  EXPECT_GE(n, 3u);
  EXPECT_EQ(page->State().Headline, L"The scan has been canceled!");
  EXPECT_EQ(page->State().Info,
            std::to_wstring(n) + L" problems found, to scan again is recommended to find more problems.");
  for (const TCategoryNode& node : page->Nodes()) EXPECT_EQ(node.StateImg, -1);
}

TEST_F(RegCleanPage, ExportWritesTheReportAndAsks) {
  PlantRunKey();
  page->StartScan();
  const std::wstring file = dir / L"report";
  // The name has no extension, so ".txt" is added, and the question must show the name really
  // written.
  const TPageRequest r = page->Export(file);
  ASSERT_EQ(r.Ask, TPageAsk::AskOpenReport);
  EXPECT_EQ(r.Path, file + L".txt");
  EXPECT_EQ(r.Text, L"The current entries has been exported to " + file +
                        L".txt, do you want to open the file now?");
  EXPECT_TRUE(FileSystem().Exists(r.Path));
  const TPageRequest bad = page->Export(dir / L"no-such-folder\\x\\r.txt");
  EXPECT_EQ(bad.Ask, TPageAsk::ShowError);

  const auto adds = Adds();
  const TPageRequest jump = page->OpenInRegEdit(adds[0].Id);
  EXPECT_EQ(jump.Ask, TPageAsk::OpenRegEdit);
  // The key and the value name are handed over separately, so the path stops at the key.
  EXPECT_EQ(jump.Path, kRunPath);
  EXPECT_EQ(jump.Value, L"Gone");
}

TEST_F(RegCleanPage, SchedulePanelSwitchesTheTaskOnAndOff) {
  for (bool win10 : {true, false}) {
    SCOPED_TRACE(win10);
    // Both a Windows 10 and a Windows 7 version number are tried, each with its own fake
    // scheduler, so no task carries over from the first pass.
    sys->version = win10 ? OsVersion{true, 10, 0, 19045} : OsVersion{true, 6, 1, 7601};
    auto tasks = std::make_shared<FakeTaskScheduler>();
    SetTaskScheduler(tasks);
    TSchedulePanel panel(9, 0, 12);
    panel.Read();
    EXPECT_FALSE(panel.State().On);
    EXPECT_TRUE(panel.State().SelectorsVisible);
    panel.ToggleDay(1);   // Monday
    panel.ToggleDay(3);   // Wednesday
    // Sunday goes last: a day list never stays empty, so clearing its only day first would bring
    // Sunday back and leave 0b1011 instead of 0b1010.
    panel.ToggleDay(0);   // Sunday off
    panel.SetTime(14, 30);
    EXPECT_EQ(panel.Schedule().days, 0b1010u);
    ASSERT_TRUE(panel.Switch(true, L"C:\\Program Files\\Hivewarden\\hivewarden.exe"));
    EXPECT_TRUE(panel.State().On);
    // The selectors are hidden while the task is on; they were visible when the panel was first
    // read with no task.
    EXPECT_FALSE(panel.State().SelectorsVisible);
    // Only the fixed start of the text is compared, as the rest is the time of the next run.
    EXPECT_TRUE(panel.State().NextRun.starts_with(L"The next time: ")) << Narrow(panel.State().NextRun);
    EXPECT_TRUE(panel.Switch(false, L""));
    EXPECT_FALSE(panel.State().On);
    EXPECT_EQ(panel.State().NextRun, L"");
  }
  SetTaskScheduler(nullptr);
}

}  // namespace
