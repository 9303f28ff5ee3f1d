// The tuneup page's rules without a window: groups and ticks after a
// search, the buttons, the summary, the messages, the ignore list and the
// hint links.
#include <gtest/gtest.h>

#include <thread>

#include "shell/Language.h"
#include "tuneup/OptIgnoreList.h"
#include "tuneup/OptimizerPresenter.h"
#include "tuneup/TuneupFixture.h"

using namespace hw;
using namespace hw::test;

namespace {

// Three boot items (one not recommended) and one network item, all plain rows.
const std::wstring kPage = CatalogueText(
    {{L"BootSpeedup",
      {{L"First", {{L"A", L"1", L"[nil]", 2, L"Software\\Page"}}, L"[osAll]", L"DefaultTran=First item\nRecommended=1\n"},
       {L"Second", {{L"B", L"1", L"[nil]", 2, L"Software\\Page"}}, L"[osAll]", L"DefaultTran=Second item\n"},
       {L"Third", {{L"C", L"1", L"[nil]", 2, L"Software\\Page"}}, L"[osAll]", L"DefaultTran=Third item\nRecommended=1\n"}}},
     {L"NetworkSpeedup",
      {{L"Net", {{L"N", L"1", L"[nil]", 2, L"Software\\Page"}}, L"[osAll]", L"DefaultTran=Net item\nRecommended=1\n"}}}});

// A fake machine with the four-item catalogue and a page already shown on it. Rows stand with the
// highest index first, so group 0 holds Third, Second, First and group 1 holds Net; the row
// numbers in the tests below rely on that order.
struct Page {
  explicit Page(std::wstring_view reg = L"") : m(reg) {
    // The catalogue and the power state must be in place before OnShow, which runs the search that
    // reads them.
    m.tuneup->resource = kPage;
    m.tuneup->power.ACLineStatus = 255;   // no power-plan item: the page holds the catalogue's items only
    presenter = std::make_unique<TOptimizerPresenter>(TOptPageSetup{m.temp.Path(), false});
    presenter->OnShow();
  }
  const TOptPageState& s() const { return presenter->State(); }
  // at() throws on a missing group or row, so a page that came out too short fails the test
  // instead of reading past the end.
  const TOptRowView& row(std::size_t g, std::size_t r) const { return s().groups.at(g).rows.at(r); }
  // The ticks as one flat list in page order: Third, Second, First, Net.
  std::vector<bool> ticks() const {
    std::vector<bool> t;
    for (const auto& g : s().groups)
      for (const auto& r : g.rows) t.push_back(r.checked);
    return t;
  }
  // Declared before the presenter, so it is destroyed after it and the fakes stay installed for as
  // long as the presenter lives.
  TuneupMachine m;
  std::unique_ptr<TOptimizerPresenter> presenter;
};

// Each value already holds the 1 that the catalogue asks for, so all four items are found
// optimized.
constexpr wchar_t kAllDone[] = L"[HKEY_CURRENT_USER\\Software\\Page]\n\"A\"=dword:1\n\"B\"=dword:1\n\"C\"=dword:1\n\"N\"=dword:1\n";

}  // namespace

TEST(TuneupPage, FirstShowGroupsAndTicks) {
  Page p(L"[HKEY_CURRENT_USER\\Software\\Page]\n\"C\"=dword:1\n");
  ASSERT_EQ(p.s().groups.size(), 2u);
  const TOptGroupView& boot = p.s().groups[0];
  EXPECT_EQ(boot.caption, L"Boot/Shutdown Speedup");
  EXPECT_EQ(boot.image, 0);
  // The network group stands second on the page and still gets image 3, so the image goes with the
  // category and not with the position.
  EXPECT_EQ(p.s().groups[1].image, 3);
  ASSERT_EQ(boot.rows.size(), 3u);
  // Highest index first; only unoptimized recommended items are ticked.
  EXPECT_EQ(boot.rows[0].caption, L"Third item");
  EXPECT_EQ(boot.rows[0].status, L"Optimized");
  EXPECT_EQ(boot.rows[0].statusColour, L"#168900");
  EXPECT_EQ(boot.rows[1].status, L"Unoptimized");
  EXPECT_EQ(boot.rows[1].statusColour, L"#E47100");
  EXPECT_TRUE(boot.optimized);   // taken from the group's first item
  // Third is already optimized and Second is not recommended, which leaves First and Net ticked.
  EXPECT_EQ(p.ticks(), (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(p.s().summary.before, L"The following ");
  // The count covers unoptimized items whether recommended or not: Second, First and Net make 3,
  // although only two of them are ticked.
  EXPECT_EQ(p.s().summary.count, L"3");
  EXPECT_EQ(p.s().summary.after, L" items can be optimized.");
  EXPECT_TRUE(p.s().optimizeEnabled);
  EXPECT_TRUE(p.s().defaultEnabled);
  EXPECT_TRUE(p.s().allEnabled);
}

TEST(TuneupPage, SelectionButtons) {
  Page p;
  struct Step {
    void (TOptimizerPresenter::*command)();
    std::vector<bool> ticks;
  } steps[] = {
      {&TOptimizerPresenter::OnSelectNone, {false, false, false, false}},
      {&TOptimizerPresenter::OnSelectAll, {true, true, true, true}},
      {&TOptimizerPresenter::OnRecommended, {true, false, true, true}},
  };
  // The commands run one after another on the same page. Recommended therefore starts with
  // everything ticked and has to clear Second as well as keep the others.
  for (const Step& st : steps) {
    (p.presenter.get()->*st.command)();
    EXPECT_EQ(p.ticks(), st.ticks);
    // A tick is held twice, in the row and in the engine's item. The two must agree, or the page
    // would show one choice and apply another.
    for (const auto& g : p.s().groups)
      for (const auto& r : g.rows) EXPECT_EQ(r.item->Checked, r.checked);
  }
  p.presenter->OnSelectNone();
  EXPECT_FALSE(p.s().optimizeEnabled);
  EXPECT_FALSE(p.s().defaultEnabled);
  // Called in spite of its disabled button, the command answers with a message and does not run
  // with nothing to do.
  EXPECT_EQ(p.presenter->OnOptimize(), Translate(kTuneNoSelectedItem));
  EXPECT_EQ(p.presenter->OnDefault(), Translate(kTuneNoSelectedItem));
  // Row 1 is Second, which is not recommended; a single tick of that kind is enough to enable the
  // button again.
  p.presenter->OnItemCheck(0, 1, true);
  EXPECT_TRUE(p.s().optimizeEnabled);
  p.presenter->OnItemCheck(9, 9, true);   // out of range: nothing happens
}

TEST(TuneupPage, OptimizeAppliesTickedAndRemembersTheRest) {
  Page p;
  // Third, First and Net were ticked by the search, so the apply below takes Third and First only.
  p.presenter->OnItemCheck(1, 0, false);   // leave Net unticked
  // A successful apply has no message to show, unlike OnDefault, which reports that it took
  // effect.
  EXPECT_EQ(p.presenter->OnOptimize(), std::nullopt);
  EXPECT_EQ(p.m.Text(HKEY_CURRENT_USER_, L"Software\\Page", L"A"), L"1");
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER_, L"Software\\Page", L"N"));
  // Rebuilt: applied items show as optimized, and only unoptimized recommended ones are ticked.
  EXPECT_EQ(p.row(0, 0).status, L"Optimized");
  // Net is ticked again although it was left out of the apply and is in the ignore list below: the
  // rebuild goes by status and recommendation.
  EXPECT_EQ(p.ticks(), (std::vector<bool>{false, false, false, true}));
  // The list holds the names from the catalogue and not the captions, in page order, for the items
  // that were unticked at the apply.
  EXPECT_EQ(p.presenter->IgnoreList(), (std::vector<std::wstring>{L"Second", L"Net"}));
  p.presenter->SaveAllChanges();
  EXPECT_EQ(LoadIgnoreList(p.m.temp / kOptIgnoreListFile), (std::vector<std::wstring>{L"Second", L"Net"}));
}

TEST(TuneupPage, EverythingDoneAndRestoringDefaults) {
  Page p(kAllDone);
  EXPECT_TRUE(p.s().summary.allDone);
  // With nothing left to do, the summary is this one text in place of the before, count and after
  // parts.
  EXPECT_EQ(p.s().summary.text, Translate(kTuneNoItems));
  EXPECT_EQ(p.s().summary.animation, 2);
  EXPECT_FALSE(p.s().optimizeEnabled);
  EXPECT_FALSE(p.s().defaultEnabled);   // nothing ticked after the search
  // Row 2 is First, which is optimized. Such a tick enables Default only; Optimize needs a ticked
  // item that is still unoptimized.
  p.presenter->OnItemCheck(0, 2, true);
  EXPECT_FALSE(p.s().optimizeEnabled);  // only optimized items ticked
  EXPECT_TRUE(p.s().defaultEnabled);
  EXPECT_EQ(p.presenter->OnDefault(), Translate(kTuneTakeEff));
  // The catalogue gives "[nil]" as the default of this value, so restoring deletes it and does not
  // write a value.
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER_, L"Software\\Page", L"A"));   // "First" restored to absent
  // First is the only item that became unoptimized again.
  EXPECT_EQ(p.s().summary.count, L"1");
  p.presenter->SaveAllChanges();
  EXPECT_FALSE(p.m.temp.Exists(kOptIgnoreListFile));   // an empty list is not written
}

TEST(TuneupPage, FailuresAreShownNotSwallowed) {
  // The key exists but has no values, so there is something to apply and a key whose access can be
  // limited.
  Page p(L"[HKEY_CURRENT_USER\\Software\\Page]\n");
  // Limited only after the page is built, so the search has run normally and it is the apply that
  // meets the refused write.
  p.m.reg().SetAllowedAccess(HKEY_CURRENT_USER_, L"Software\\Page", regaccess::Read);
  const auto message = p.presenter->OnOptimize();
  ASSERT_TRUE(message.has_value());
  EXPECT_TRUE(message->starts_with(Translate(kTuneFailed))) << std::string(message->begin(), message->end());
  // The message names the failed item by its caption, as the user sees it on the page.
  EXPECT_NE(message->find(L"First item"), std::wstring::npos);
}

TEST(TuneupPage, HintIconsOpenTheirArticles) {
  Page p;
  EXPECT_EQ(p.presenter->OnHintHover(0, 0, true), std::nullopt);   // no icon on a plain item
  // The power-plan item (a desktop on mains power) carries the icon.
  TuneupMachine m;
  // The catalogue is empty, so the one group on the page holds the item that the engine adds by
  // itself.
  m.tuneup->resource = L"[Root]\nCount=0\n";
  TOptimizerPresenter page(TOptPageSetup{m.temp.Path(), true});
  page.OnShow();
  ASSERT_EQ(page.State().groups.size(), 1u);
  ASSERT_TRUE(page.State().groups[0].rows[0].hasHint);
  EXPECT_EQ(page.State().groups[0].rows[0].item->TranName, L"powercfghigh");   // the caption's key
  // A click counts only while the icon is hot, and hovering is what makes it hot. The order of
  // these calls therefore matters: click without an answer, hover, then click with the article.
  EXPECT_EQ(page.OnHintClick(0, 0), std::nullopt);   // not hot yet
  EXPECT_EQ(page.OnHintHover(0, 0, true), Translate(kTuneWhatHint));
  EXPECT_TRUE(page.State().groups[0].rows[0].hintHot);
  EXPECT_EQ(page.OnHintClick(0, 0), std::wstring(kPowerPlanArticle));
  page.OnHintHover(0, 0, false);
  EXPECT_FALSE(page.State().groups[0].rows[0].hintHot);
  EXPECT_EQ(page.State().treeBackground, L"#272C3C");
  EXPECT_EQ(page.State().summary.textColour, L"#C3C3C3");
}

TEST(TuneupPage, CountShowsEvenWhenATranslationLostIt) {
  hwtest::TempFolder lang;
  // This translation of the summary has no place for the number, while the item name First is
  // translated normally.
  lang.WriteText(L"Languages\\Test.ini", L"[Tuneup]\r\nOptItems=Items to do.\r\nFirst=Erstes\r\n", TextEncoding::Utf16Le);
  // The language must be active before the page is built, because the captions and the summary
  // take their text then.
  Languages().SetActiveFile(lang / L"Languages\\Test.ini");
  Page p;
  // The page has its texts by now, so the reset does not change them, and it keeps the test
  // language from reaching later tests.
  Languages().Reset();
  EXPECT_EQ(p.s().summary.count, L"4");
  // Only the sentence without a place for the number falls back to the built-in text; the row
  // below keeps its translation.
  EXPECT_EQ(p.s().summary.before, L"The following ");
  EXPECT_EQ(p.row(0, 2).caption, L"Erstes");
}

TEST(TuneupPage, CommandsWaitWhileTheEngineRuns) {
  // The search waits for a tool while the window repaints; a click that
  // arrives meanwhile must not start a second apply inside the first.
  TuneupMachine m;
  // The item has no registry rows, so its state and its apply both go through a tool, which brings
  // them to the onRun callback below.
  m.tuneup->resource = CatalogueText({{L"SystemStable", {{L"DEP", {}, L"[osAll]", L"Recommended=1\n"}}}});
  m.tuneup->power.ACLineStatus = 255;
  TOptimizerPresenter page(TOptPageSetup{m.temp.Path(), false});
  int nested = 0, seenBusy = 0;
  // The callback runs in the middle of a search or an apply and plays the clicks that arrive
  // meanwhile. It is installed before OnShow so that the first search is covered too.
  m.system->onRun = [&](std::wstring_view) -> std::int64_t {
    seenBusy += page.State().busy ? 1 : 0;
    // A refused command answers nullopt, so OnDefault is tried as well and nested stays at 0.
    if (page.OnOptimize() || page.OnDefault()) ++nested;
    page.OnSelectNone();
    page.OnShow();
    return 0;
  };
  page.OnShow();
  ASSERT_EQ(page.State().groups.size(), 1u);
  EXPECT_TRUE(page.State().groups[0].rows[0].checked);   // the nested "Select None" was refused
  // Counted after the search, so a higher number below can only come from the apply.
  const std::size_t runs = m.system->ranCommands.size();
  page.OnOptimize();
  EXPECT_GT(m.system->ranCommands.size(), runs);
  // Shows that the callback did run while the page was busy; without that, nested being 0 would
  // prove nothing.
  EXPECT_GT(seenBusy, 0);
  EXPECT_EQ(nested, 0);
  EXPECT_FALSE(page.State().busy);
}

TEST(TuneupPage, JobsRunOnAWorkerAndReportProgress) {
  TuneupMachine m;
  m.tuneup->resource = kPage;
  m.tuneup->power.ACLineStatus = 255;
  TOptimizerPresenter page(TOptPageSetup{m.temp.Path(), false});
  // Runs a job on a second thread and joins it before returning, so the result and the progress
  // list need no lock.
  auto run = [&page](const TOptJob& job) {
    std::vector<std::wstring> seen;
    TOptJobResult result;
    std::thread worker([&] {
      result = page.RunJob(job, [&](int done, int total, const std::wstring& caption) {
        seen.push_back(std::to_wstring(done) + L"/" + std::to_wstring(total) + L" " + caption);
      });
    });
    worker.join();
    return std::make_pair(std::move(result), seen);
  };

  // A job goes through three steps: Begin hands it out and marks the page busy, RunJob does the
  // work on the worker, and FinishJob takes the result back and clears the busy mark. The page
  // shows its groups only after the last step.
  TOptCommand show = page.BeginShow();
  ASSERT_TRUE(show.job.has_value());
  EXPECT_TRUE(page.State().busy);
  EXPECT_EQ(page.State().progress.text, Translate(kTuneChecking));
  EXPECT_FALSE(page.BeginShow().job.has_value());   // one job at a time
  auto [made, none] = run(*show.job);
  // The search job reports no progress steps; only the apply below does.
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(page.FinishJob(*show.job, std::move(made)).message.has_value());
  EXPECT_FALSE(page.State().busy);
  ASSERT_EQ(page.State().groups.size(), 2u);

  page.OnItemCheck(0, 2, false);   // "First" stays as it is
  TOptCommand apply = page.BeginOptimize();
  ASSERT_TRUE(apply.job.has_value());
  EXPECT_EQ(apply.job->kind, TOptJob::jkApply);
  ASSERT_EQ(apply.job->items.size(), 2u);
  EXPECT_EQ(apply.job->items[0].second, L"Third item");
  // Ticks and selection buttons wait for the job.
  page.OnSelectAll();
  // Row 1 is Second, unticked before the job began. It would be ticked now if OnSelectAll had been
  // carried out.
  EXPECT_FALSE(page.State().groups[0].rows[1].checked);
  EXPECT_FALSE(page.BeginOptimize().job.has_value());
  auto [applied, steps] = run(*apply.job);
  // Progress is reported before each item with the number finished so far, and once more at the
  // end with an empty caption, so two items give three calls.
  EXPECT_EQ(steps, (std::vector<std::wstring>{L"0/2 Third item", L"1/2 Net item", L"2/2 "}));
  page.OnJobProgress(*apply.job, 1, 2, L"Net item");
  // The text names the item being worked on, one more than the number done: 1 done of 2 reads "2
  // of 2", while progress.done stays 1.
  EXPECT_EQ(page.State().progress.text, L"Optimizing 2 of 2: Net item");
  EXPECT_EQ(page.State().progress.done, 1);
  EXPECT_FALSE(page.FinishJob(*apply.job, std::move(applied)).message.has_value());
  EXPECT_EQ(m.Text(HKEY_CURRENT_USER_, L"Software\\Page", L"C"), L"1");
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER_, L"Software\\Page", L"A"));
  EXPECT_EQ(page.IgnoreList(), (std::vector<std::wstring>{L"Second", L"First"}));
  // Second and First are what is left unoptimized.
  EXPECT_EQ(page.State().summary.count, L"2");

  page.OnSelectNone();
  // After the rebuild row 0 is still Third, now optimized, so the restore has exactly one item.
  page.OnItemCheck(0, 0, true);
  TOptCommand restore = page.BeginDefault();
  ASSERT_TRUE(restore.job.has_value());
  page.OnJobProgress(*restore.job, 0, 1, L"Third item");
  EXPECT_EQ(page.State().progress.text, L"Restoring 1 of 1: Third item");
  auto [restored, unused] = run(*restore.job);
  const TOptCommand done = page.FinishJob(*restore.job, std::move(restored));
  EXPECT_EQ(done.message, Translate(kTuneTakeEff));
  // A message alone does not mean failure; the error flag tells the two apart.
  EXPECT_FALSE(done.error);
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER_, L"Software\\Page", L"C"));   // back to absent
}

TEST(TuneupPage, SearchFiltersTheRowsAndKeepsTheirTicks) {
  Page p;
  const std::vector<bool> ticks = p.ticks();
  // The expected rows use the same flat order as ticks(). The cases show that the text is trimmed,
  // that case does not matter, and that a group without a shown row is hidden. Each search starts
  // from all rows: "second" finds its row although "NET" had hidden it.
  const struct {
    std::wstring text;
    std::vector<bool> groups, rows;
  } cases[] = {
      {L"", {true, true}, {true, true, true, true}},
      {L"  item ", {true, true}, {true, true, true, true}},
      {L"NET", {false, true}, {false, false, false, true}},
      {L"second", {true, false}, {false, true, false, false}},
      {L"nothing like it", {false, false}, {false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    p.presenter->OnSearch(c.text);
    std::vector<bool> groups, rows;
    for (const auto& g : p.s().groups) {
      groups.push_back(g.shown);
      for (const auto& r : g.rows) rows.push_back(r.shown);
    }
    EXPECT_EQ(groups, c.groups);
    EXPECT_EQ(rows, c.rows);
    // Filtering changes only what is shown, so a hidden row can still be ticked.
    EXPECT_EQ(p.ticks(), ticks);
  }
  // The filter holds across the rebuild after an apply.
  p.presenter->OnSearch(L"net");
  p.presenter->OnOptimize();
  EXPECT_FALSE(p.s().groups[0].shown);
  EXPECT_TRUE(p.s().groups[1].rows[0].shown);
}
