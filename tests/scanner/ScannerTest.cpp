/*
 * Checks the scan engine from the exclusion list up to the facade: which registry entries are
 * reported, in what order notices arrive, and how a scan ends when it is stopped or a category
 * throws. A test fills the fixture's registry, chooses categories, and runs the scan with Execute,
 * which returns when the scan is over, or with a start call followed by WaitForWorker. The outcome
 * is read from the messenger's recorded notices and from the results gathered through Capture; the
 * facade tests copy each entry inside the notice handler instead. These stores outlast a single
 * scan, so a test that scans repeatedly clears the ones it reads.
 */
#include <algorithm>
#include <random>

#include "ScanFixture.h"
#include "common/RegFixture.h"
#include "registry/RegHelpers.h"
#include "scanner/CheckTypeManager.h"
#include "scanner/ExclusionList.h"
#include "scanner/ScannerFacade.h"
#include "scanner/ShellItemPort.h"
#include "shell/FileSystemPort.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

using Notices = std::vector<std::uintptr_t>;

// The seeded values give a _SoftWare scan exactly two problems, Acme's Path and Vendor's Exe;
// Present and the Wow6432Node value yield none. Tests that compare whole result lists or counts
// depend on this, so another missing path seeded here would break them.
class ScanEngine : public ScanFixture {
 protected:
  void SetUp() override {
    ScanFixture::SetUp();
    SetText(HKEY_CURRENT_USER_, L"Software\\Acme\\Tool", L"Path", L"C:\\Missing\\tool.exe");
    SetText(HKEY_CURRENT_USER_, L"Software\\Acme\\Tool", L"Present", L"C:\\Windows");
    SetText(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Vendor\\App", L"Exe", L"\"C:\\Vendor\\gone.exe\" /run");
    // As on every 64-bit system, the 32-bit branch is not empty.
    SetText(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows", L"v", L"1");
  }
  // The scanner notices (wParam) in order, and the category ids of 1026.
  Notices Sent() const { return messenger->Notices(notice::kScanner); }
  // Reads lParam only from category-started messages. Order and repeats are kept, so a category
  // scanned twice shows up twice.
  std::vector<std::intptr_t> Categories() const {
    std::vector<std::intptr_t> ids;
    for (const auto& m : messenger->Messages())
      if (m.wParam == notice::kCategoryStarted) ids.push_back(m.lParam);
    return ids;
  }
  // Joins key and value name only. The root is left out, so entries of the same path under two
  // roots would look alike.
  std::vector<std::wstring> Keys() const {
    std::vector<std::wstring> k;
    for (const auto& r : results) k.push_back(r.RegData.key + L"|" + r.RegData.value);
    return k;
  }
};

TEST(Exclusions, PatternsAreContainsTestsWithWildcards) {
  struct Case {
    const wchar_t* pattern;
    const wchar_t* path;
    bool excluded;
  };
  // The wildcards differ in what they may span: "*" takes any run, so "software*acme" reaches
  // across "\Wow6432Node\", while "?" takes exactly one character, so "A?me" fits "Acme" and
  // "Aame" but not "Ame".
  const Case cases[] = {
      {L"software\\acme", L"HKEY_CURRENT_USER\\Software\\ACME\\Tool", true},
      {L"software\\acme", L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Acme", false},   // not contained
      {L"software*acme", L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Acme", true},
      {L"software\\acme", L"HKEY_CURRENT_USER\\Software\\Acm", false},
      {L"HKEY_CURRENT_USER\\Software\\A?me", L"HKEY_CURRENT_USER\\Software\\Acme", true},
      {L"HKEY_CURRENT_USER\\Software\\A?me", L"HKEY_CURRENT_USER\\Software\\Aame\\x", true},
      {L"HKEY_CURRENT_USER\\Software\\A?me", L"HKEY_CURRENT_USER\\Software\\Ame", false},
      {L"TrendMicro", L"HKEY_LOCAL_MACHINE\\SOFTWARE\\trendmicro\\x\\v", true},
      {L"HKEY_CLASSES_ROOT\\Drive\\", L"HKEY_CLASSES_ROOT\\Drive\\shellex", true},
      {L"HKEY_CLASSES_ROOT\\Drive\\", L"HKEY_CLASSES_ROOT\\Drive", false},
      {L"HKEY_USERS\\*\\ActivatableClasses\\*", L"HKEY_USERS\\S-1-5-21\\ActivatableClasses\\X", true},
      {L"*.eml", L"HKEY_CLASSES_ROOT\\.eml", true},
      {L"*.eml", L"HKEY_CLASSES_ROOT\\.emlx", true},   // a contains test: the trailing "*" is added
      {L"", L"HKEY_CLASSES_ROOT\\x", true},            // an empty pattern matches everything
      {L"*", L"HKEY_CLASSES_ROOT\\x", true},
      {L"x", L"HKEY_CLASSES_ROOT\\X", true},           // a one-character literal
      {L"acme", L"HKEY_CURRENT_USER\\ME\\AC\\CM", false},   // its letter pairs, but apart
      {L"\u00e9t\u00e9", L"HKEY_CURRENT_USER\\Software\\\u00c9T\u00c9\\x", true},   // case beyond ASCII
      {L"\u0436uk", L"HKEY_CURRENT_USER\\Software\\\u0416UK", true},
      {L"\u0436uk", L"HKEY_CURRENT_USER\\Software\\\u0416UX", false},
  };
  // A new list for each case, so a match can only come from the pattern under test.
  for (const Case& c : cases) {
    TExclusionList list;
    list.Add(c.pattern);
    EXPECT_EQ(list.Matches(c.path), c.excluded) << Narrow(c.pattern) << " / " << Narrow(c.path);
  }
  // Many patterns at once: each still found where it occurs.
  TExclusionList all;
  all.AddAll(BuiltInExclusions());
  EXPECT_TRUE(all.Matches(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Brother\\x"));
  EXPECT_TRUE(all.Matches(L"HKEY_CURRENT_USER\\Software\\Microsoft\\office\\16.0"));
  EXPECT_TRUE(all.Matches(L"HKEY_CLASSES_ROOT\\.EML"));
  // The fixture's main test entry must stay clear of the built-in patterns, or the scans below
  // would lose it.
  EXPECT_FALSE(all.Matches(L"HKEY_CURRENT_USER\\Software\\Acme\\Tool"));
  // Paths longer than most (a key nested deep, up to the registry's limits):
  // the pattern found at the very end and across the whole length.
  std::wstring deep = L"HKEY_CURRENT_USER\\Software";
  while (deep.size() < 2000) deep += L"\\Level";
  // The loop above grows 26 characters by 6 at a time and stops at exactly 2000, after 329 levels.
  // Cutting two letters from the last name must lose the match, which shows that nothing in the
  // long middle part matched by accident.
  EXPECT_TRUE(all.Matches(deep + L"\\Norton"));
  EXPECT_FALSE(all.Matches(deep + L"\\Nort"));
  TExclusionList across;
  // Here the "*" has to stretch over nearly all the levels, with a literal still to be found after
  // it at the very end.
  across.Add(L"Software\\Level*Level\\End");
  EXPECT_TRUE(across.Matches(deep + L"\\end"));
  EXPECT_FALSE(across.Matches(deep + L"\\en"));
  TExclusionList list;
  list.Add(L"a");
  list.Add(L"b");
  list.Add(L"a");
  // One occurrence goes for each name given: "a, b, a" becomes "b, a", not "b".
  list.RemoveFirstOfEach({L"a"});
  EXPECT_EQ(list.Patterns(), (std::vector<std::wstring>{L"b", L"a"}));
  list.AddAll({L"c", L"a"});
  // The list is now "b, a, c, a". The first "a" and the "c" go, the later "a" stays, and "d",
  // which is not in the list, changes nothing.
  list.RemoveFirstOfEach({L"a", L"c", L"d"});
  EXPECT_EQ(list.Patterns(), (std::vector<std::wstring>{L"b", L"a"}));
}

TEST(Exclusions, AgreeWithMatchingEachPatternAlone) {
  // Random patterns and paths over a few letters (so that literals overlap,
  // repeat and nest), with wildcards, characters beyond ASCII, and lists
  // changed in place: the list matches exactly when one of its patterns,
  // matched by itself with its wildcards, does.
  std::mt19937 rng(7);
  // The generator has a fixed seed, so a failing round comes back on every run. Both cases of a
  // letter are in the set because matching must ignore case.
  const std::wstring letters = L"abAB\\\u00e9\u00c9\u0436";
  // The length runs from 0 to maxLength, so empty patterns and empty paths occur too. With wild
  // set, two of the twelve draws give "*" and "?", the other ten a letter; paths are made without
  // wildcards.
  auto text = [&](std::size_t maxLength, bool wild) {
    std::wstring t;
    const std::size_t n = rng() % (maxLength + 1);
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned r = rng() % 12;
      t += wild && r == 10 ? L'*' : wild && r == 11 ? L'?' : letters[rng() % letters.size()];
    }
    return t;
  };
  for (int round = 0; round < 300; ++round) {
    TExclusionList list;
    std::vector<std::wstring> patterns;
    const int count = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < count; ++i) patterns.push_back(text(6, true));
    // Every third round fills the list in one call and the others pattern by pattern, since both
    // ways must lead to the same matches.
    if (round % 3 == 0) {
      list.AddAll(patterns);
    } else {
      for (const auto& p : patterns) list.Add(p);
    }
    // The removed patterns are the leading ones, so erasing from the front of the vector mirrors
    // "first of each" even when the same text occurs again later. A round with a single pattern
    // ends up with an empty list, which must match nothing.
    if (round % 5 == 0 && !patterns.empty()) {
      list.RemoveFirstOfEach({patterns.front()});
      patterns.erase(patterns.begin());
    } else if (round % 5 == 1 && patterns.size() > 1) {
      list.RemoveFirstOfEach({patterns[0], patterns[1]});
      patterns.erase(patterns.begin(), patterns.begin() + 2);
    }
    for (int k = 0; k < 40; ++k) {
      const std::wstring path = text(30, false);
      bool expected = false;
      for (const auto& p : patterns) {
        TExclusionList one;
        one.Add(p);
        // Builds the contains test by hand: "a?b" becomes "*A?B*". An empty pattern turns into a
        // single "*", which matches everything. The empty check has to come before front(), and
        // after the insertion back() always has a character to read.
        std::wstring wrapped = ToUpper(p);
        if (wrapped.empty() || wrapped.front() != L'*') wrapped.insert(wrapped.begin(), L'*');
        if (wrapped.back() != L'*') wrapped.push_back(L'*');
        const bool alone = WildcardMatchName(wrapped, ToUpper(path));
        // Checked before the combined list, so that a pattern misread by itself is told apart from
        // a mistake in combining several.
        ASSERT_EQ(one.Matches(path), alone) << Narrow(p) << " / " << Narrow(path);
        expected = expected || alone;
      }
      ASSERT_EQ(list.Matches(path), expected) << Narrow(path);
    }
  }
  // Over a hundred patterns: the found set spans several words.
  TExclusionList many;
  // The trailing backslash ends the number. Without it "key15" would be contained in "key150" and
  // the negative check below would fail.
  for (int i = 0; i < 150; ++i) many.Add(L"key" + std::to_wstring(i) + L"\\");
  EXPECT_TRUE(many.Matches(L"HKEY_CURRENT_USER\\Software\\KEY149\\x"));
  EXPECT_TRUE(many.Matches(L"HKEY_CURRENT_USER\\Software\\key64\\x"));
  EXPECT_FALSE(many.Matches(L"HKEY_CURRENT_USER\\Software\\key150\\x"));
  many.Clear();
  // This path contains "key1\" and would have matched before Clear.
  EXPECT_FALSE(many.Matches(L"HKEY_CURRENT_USER\\Software\\key1\\x"));
}

TEST_F(ScanEngine, ResultFilter) {
  TRegScanner s;
  s.SetExcluded({L"software\\acme\\skip"});
  MakeKey(HKEY_CURRENT_USER_, L"Software\\Acme\\Skip");
  MakeKey(HKEY_CURRENT_USER_, L"Software\\Locked");
  reg->SetAllowedAccess(HKEY_CURRENT_USER_, L"Software\\Locked", regaccess::Read);
  EXPECT_TRUE(s.CanAddResult(HKEY_CURRENT_USER_, L"Software\\Acme\\Tool", L"Path"));
  // The value need not exist; a key that can be opened for change is enough.
  EXPECT_TRUE(s.CanAddResult(HKEY_CURRENT_USER_, L"Software\\Acme\\Tool", L"NoSuchValue"));
  EXPECT_FALSE(s.CanAddResult(HKEY_CURRENT_USER_, L"Software\\Acme\\Skip", L""));
  // The value name is joined to the key before matching, giving a path that ends in
  // "Software\Acme\skip" and so contains the excluded text.
  EXPECT_FALSE(s.CanAddResult(HKEY_CURRENT_USER_, L"Software\\Acme", L"skip"));   // value names count too
  EXPECT_FALSE(s.CanAddResult(HKEY_CURRENT_USER_, L"Software\\Gone", L""));
  EXPECT_FALSE(s.CanAddResult(HKEY_CURRENT_USER_, L"Software\\Locked", L""));   // read-only: never reported
  // This switch overrides everything else: the key refused next was accepted above.
  s.SetCanFindResult(false);
  EXPECT_FALSE(s.CanAddResult(HKEY_CURRENT_USER_, L"Software\\Acme\\Tool", L""));
}

// Removing a link, or a key that holds one, would reach keys elsewhere in
// the registry: such keys are never offered, whatever check finds them.
TEST_F(ScanEngine, AKeyThatIsOrHoldsALinkIsNeverOffered) {
  SetText(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Wine\\Ports", L"COM1", L"/dev/ttyS0");
  MakeKey(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Wow6432Node\\Wine\\Empty");
  // A value name as long as the link value's, on a key that is no link.
  SetText(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Wow6432Node\\Named", L"SymbolicLinkValueX", L"x");
  // Asserted, because without the link in place the two cases that expect a refusal would not be
  // testing links.
  ASSERT_EQ(MakeLink(*reg, HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Wow6432Node\\Wine\\Ports",
                     L"\\REGISTRY\\MACHINE\\SOFTWARE\\Wine\\Ports"),
            0);
  struct Case { const wchar_t* key; TTrashType type; bool offered; };
  const Case cases[] = {
      {L"SOFTWARE\\Wow6432Node\\Wine", ttRegKey, false},          // holds the link
      {L"SOFTWARE\\Wow6432Node\\Wine\\Ports", ttRegKey, false},   // is the link
      {L"SOFTWARE\\Wow6432Node\\Wine\\Empty", ttRegKey, true},
      {L"SOFTWARE\\Wow6432Node\\Named", ttRegKey, true},
      {L"SOFTWARE\\Wow6432Node\\Wine", ttRegValue, true},         // a value removes no subtree
  };
  for (const Case& c : cases) {
    TRegScanner s;
    Capture(s);
    results.clear();
    // Called directly, without running a scan, so the refusal is shown to lie in AddResult itself
    // and not in one particular check.
    s.AddResult(HKEY_LOCAL_MACHINE_, c.key, L"", L"", true, _EMPTY, c.type, L"", L"Empty key.", L"", L"");
    EXPECT_EQ(results.size(), c.offered ? 1u : 0u) << Narrow(c.key) << " " << c.type;
  }
}

TEST_F(ScanEngine, NoticeSequenceAndResult) {
  TRegScanner s;
  Capture(s);
  s.SetIsAdmin(true);
  s.AddScanType(_SoftWare);
  s.Execute();
  const Notices n = Sent();
  // Guards the front() and index reads that follow, which need entries to be there.
  ASSERT_GE(n.size(), 4u);
  EXPECT_EQ(n.front(), notice::kScanStarted);
  EXPECT_EQ(n[1], notice::kCategoryStarted);
  EXPECT_EQ(n.back(), notice::kScanEnded);
  EXPECT_EQ(Categories(), (std::vector<std::intptr_t>{_SoftWare}));
  EXPECT_EQ(std::count(n.begin(), n.end(), notice::kProblemFound), 2);
  EXPECT_EQ(s.Status(), SStop);

  ASSERT_EQ(results.size(), 2u);
  // The machine branch is scanned before the user's. The key comes back as "Software\Vendor\App"
  // although it was written under "SOFTWARE", so the reported spelling is the scanner's own.
  const TResultData& machine = results[0];
  EXPECT_EQ(machine.RegData.root, HKEY_LOCAL_MACHINE_);
  EXPECT_EQ(machine.RegData.key, L"Software\\Vendor\\App");
  EXPECT_EQ(machine.RegData.value, L"Exe");
  // Only the path remains of the stored text: the quotes and the "/run" switch are gone.
  EXPECT_EQ(machine.StranPars, L"C:\\Vendor\\gone.exe");
  const TResultData& user = results[1];
  EXPECT_EQ(user.RegData.root, HKEY_CURRENT_USER_);
  EXPECT_EQ(user.RegData.key, L"Software\\Acme\\Tool");
  EXPECT_EQ(user.RegData.value, L"Path");
  EXPECT_EQ(user.RegData.Data, L"C:\\Missing\\tool.exe");
  EXPECT_EQ(user.RegData.RemoveType, ttRegValue);
  EXPECT_EQ(user.StranSection, L"FileNotExist");
  EXPECT_EQ(user.ErrorMsg, L"File(Folder) does not exist.");
  EXPECT_EQ(user.StranPars, L"C:\\Missing\\tool.exe");
  EXPECT_TRUE(user.SafeToFix);
  EXPECT_EQ(user.ScanSection, _SoftWare);
  EXPECT_EQ(user.User, L"alice");
  // The temporary exclusions are gone again; the built-in ones stay for this scan.
  EXPECT_EQ(s.Excluded(), BuiltInExclusions());
}

TEST_F(ScanEngine, EmptyCategoryListAndCategoryList) {
  TRegScanner s;
  s.Execute();
  // With no categories the scan still sends its start and end notices, so a listener waiting for
  // the end is not left hanging.
  EXPECT_EQ(Sent(), (Notices{notice::kScanStarted, notice::kScanEnded}));

  messenger->Clear();
  // _None is dropped on adding and never becomes a category to run.
  s.AddScanType(_None);
  EXPECT_EQ(s.ScanIDCount(), 0);
  s.AddScanType(_StartMenu);
  s.AddScanType(_StartMenu);   // scanned twice
  s.Execute();
  EXPECT_EQ(Categories(), (std::vector<std::intptr_t>{_StartMenu, _StartMenu}));
}

TEST_F(ScanEngine, AdministratorOnlyCategoriesSkippedWithoutRights) {
  TRegScanner s;
  Capture(s);
  s.SetIsAdmin(false);
  // Of these eight only _SoftWare and _MRU run without administrator rights; the other six must
  // not even send a category notice.
  for (TScanType id : {_ACTIVEX, _HelpFiles, _SoftWare, _FWALL, _EMPTY, _Services, _ContextMenu, _MRU})
    s.AddScanType(id);
  s.Execute();
  EXPECT_EQ(Categories(), (std::vector<std::intptr_t>{_SoftWare, _MRU}));
  // The per-user half of category 1 still runs; the machine half does not.
  EXPECT_EQ(Keys(), (std::vector<std::wstring>{L"Software\\Acme\\Tool|Path"}));
}

// The history checks ask the shell for the paths of stored item-id lists,
// which needs the worker prepared (COM): prepared at the first such
// question, still prepared while the shell answers, undone before the end
// notice; a scan that never asks never prepares (the first preparation in a
// process can take longer than a stop may).
TEST_F(ScanEngine, TheWorkerIsPreparedForTheShellOnlyWhenAHistoryEntryNeedsIt) {
  // Notes the number of prepared workers at each question and then answers as the plain fake does.
  // The length of the record therefore tells how many lists reached the shell, and its values
  // whether the worker was prepared at that moment.
  struct InsideShell : FakeShellItems {
    std::shared_ptr<FakeSystem> system;
    std::vector<int> inside;
    std::wstring PathFromIdList(const std::vector<std::uint8_t>& list) override {
      inside.push_back(system->workersInside);
      return FakeShellItems::PathFromIdList(list);
    }
  };
  auto shell = std::make_shared<InsideShell>();
  shell->system = sys;
  SetShellItems(shell);
  const std::wstring history = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSavePidlMRU\\txt";
  // The two stored lists differ in their first byte only, so the change from 0 to 1 preparations
  // comes from the list being well formed and not from its length or place.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> entry;   // none: no history key
    int prepared;
  } cases[] = {
      {"no history", {}, 0},
      {"a malformed list is not given to the shell", {0x40, 0x00, 0xAB, 0xCD, 0x00, 0x00}, 0},
      {"a well-formed list", {0x04, 0x00, 0xAB, 0xCD, 0x00, 0x00}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the history left by the case before, so each case sees only its own entries.
    reg->DeleteTree(HKEY_CURRENT_USER_, history, 0);
    if (!c.entry.empty()) {
      // Two entries, so that preparing once per scan can be told from preparing once per list.
      SetRaw(HKEY_CURRENT_USER_, history, L"0", regtype::Binary, c.entry);
      SetRaw(HKEY_CURRENT_USER_, history, L"1", regtype::Binary, c.entry);
    }
    sys->workersBegun = 0;
    shell->inside.clear();
    TRegScanner s;
    s.SetThreaded(true);
    s.SetIsAdmin(true);
    s.AddScanType(_SoftWare);
    s.AddScanType(_MRU);
    // Starts at -1 so that a missing end notice fails the check for 0 below.
    int insideAtEnd = -1;
    onNotice = [&](const TRecordedMessage& m) {
      if (m.wParam == notice::kScanEnded) insideAtEnd = sys->workersInside;
    };
    Capture(s);
    s.Start();
    s.WaitForWorker();
    EXPECT_EQ(sys->workersBegun, c.prepared);   // once, however many lists
    // Two ones when the lists are well formed, meaning two questions with one worker prepared at
    // each; otherwise an empty record.
    EXPECT_EQ(shell->inside, std::vector<int>(c.prepared ? 2 : 0, 1));
    EXPECT_EQ(insideAtEnd, 0);
  }
  SetShellItems(nullptr);
}

// Stopped as it starts (here on its start notice, before the worker runs),
// a scan ends at once, without a category.
TEST_F(ScanEngine, AScanStoppedBeforeItsWorkerRunsEndsWithoutACategory) {
  TRegScanner s;
  s.SetThreaded(true);
  s.SetIsAdmin(true);
  s.AddScanType(_SoftWare);
  // Stop is called from inside the notice handler, while Start is still under way.
  onNotice = [&](const TRecordedMessage& m) {
    if (m.wParam == notice::kScanStarted) s.Stop();
  };
  Capture(s);
  s.Start();
  s.WaitForWorker();
  EXPECT_EQ(s.Status(), SAborted);
  EXPECT_EQ(sys->workersBegun, 0);
  EXPECT_EQ(Sent().back(), notice::kScanEnded);
  EXPECT_TRUE(Categories().empty());
}

TEST_F(ScanEngine, StopDuringACategoryEndsTheScan) {
  // Fifty more keys, so that the category still has work left when the stop arrives.
  for (int i = 0; i < 50; ++i) SetText(HKEY_CURRENT_USER_, L"Software\\Big\\K" + std::to_wstring(i), L"v", L"x");
  TRegScanner s;
  s.SetThreaded(true);
  s.SetIsAdmin(true);
  for (TScanType id : {_SoftWare, _AppPath, _FileType}) s.AddScanType(id);
  // Stops at the first examined key. The category in progress has already announced itself, but
  // the two after it must not.
  onNotice = [&](const TRecordedMessage& m) {
    if (m.wParam == notice::kKeyExamined) s.Stop();
  };
  Capture(s);
  s.Start();
  s.WaitForWorker();
  EXPECT_EQ(s.Status(), SAborted);
  EXPECT_EQ(Sent().back(), notice::kScanEnded);
  EXPECT_EQ(Categories(), (std::vector<std::intptr_t>{_SoftWare}));
  EXPECT_TRUE(results.empty());
  // Accepted again after an abort, from the first category.
  onNotice = nullptr;
  // Without clearing, the aborted run's _SoftWare notice would head the list checked below. The
  // categories are not added again, as the scanner keeps them between runs.
  messenger->Clear();
  s.Start();
  s.WaitForWorker();
  EXPECT_EQ(s.Status(), SStop);
  EXPECT_EQ(Categories(), (std::vector<std::intptr_t>{_SoftWare, _AppPath, _FileType}));
}

TEST_F(ScanEngine, FailingCategoryEndsOnlyItself) {
  TRegScanner s;
  s.SetIsAdmin(true);
  // Throws before RunCategoryBlock is reached, and no start notice appears for _SoftWare. The
  // exception must not leave Execute, and the scan still ends as SStop, not as SAborted.
  s.SetCategoryRunner([](TRegScanner& sc, TScanType id) {
    if (id == _SoftWare) throw std::runtime_error("broken");
    RunCategoryBlock(sc, id);
  });
  s.AddScanType(_SoftWare);
  s.AddScanType(_StartMenu);
  s.Execute();
  EXPECT_EQ(Categories(), (std::vector<std::intptr_t>{_StartMenu}));
  EXPECT_EQ(s.Status(), SStop);
}

TEST_F(ScanEngine, LevelsAndDriveRule) {
  SetText(HKEY_CURRENT_USER_, L"Software\\Acme\\Media", L"Setup", L"D:\\setup.exe");   // CD drive
  SetText(HKEY_CURRENT_USER_, L"Software\\Acme\\Media", L"Absent", L"Q:\\a\\b.exe");   // no such drive
  for (TScanLevel level : {slNormal, slSafe}) {
    TRegScanner s;
    results.clear();
    Capture(s);
    s.SetScanLevel(level);
    s.AddScanType(_SoftWare);
    s.Execute();
    std::vector<std::wstring> unsafe;
    for (const auto& r : results)
      if (!r.SafeToFix) unsafe.push_back(r.RegData.value + L"|" + r.StranSection + L"|" + r.StranPars);
    // At slSafe no reported entry may be marked unsafe. At slNormal both are reported as
    // FileNotExist1, with the drive letter and the drive's type as parameters: D is a CD drive,
    // and the absent Q counts as removable.
    if (level == slSafe) {
      EXPECT_TRUE(unsafe.empty());
    } else {
      EXPECT_EQ(unsafe, (std::vector<std::wstring>{L"Setup|FileNotExist1|D,CD\\DVD-ROM",
                                                   L"Absent|FileNotExist1|Q,Removable Disk"}));
    }
  }
}

TEST_F(ScanEngine, OtherUserHives) {
  const std::wstring sid = L"S-1-5-21-1-2-3-1002";
  SetText(HKEY_USERS_, sid + L"\\Software\\Bob\\App", L"Exe", L"C:\\BobGone\\app.exe");
  SetText(HKEY_USERS_, sid + L"\\Software\\Bob\\App", L"Env", L"%SystemRoot%\\gone.dll");   // not expanded
  // Both users are listed, but only bob has keys under HKEY_USERS. Carol's missing hive must
  // neither stop the scan nor disturb bob's results.
  UserList().push_back(TUserInfo{false, L"bob", sid, L"C:\\Users\\bob", true});
  UserList().push_back(TUserInfo{false, L"carol", L"S-1-5-21-9", L"C:\\Users\\carol", true});   // no hive
  TRegScanner s;
  Capture(s);
  s.AddScanType(_SoftWare);
  s.Execute();
  std::vector<std::wstring> bob;
  // The results also hold the entries of the machine and of the current user, so they are narrowed
  // to bob's.
  for (const auto& r : results)
    if (r.User == L"bob") bob.push_back(r.RegData.key + L"|" + r.RegData.value);
  // The key begins with the SID because this hive is reached through HKEY_USERS and not as the
  // current user's root.
  EXPECT_EQ(bob, (std::vector<std::wstring>{sid + L"\\Software\\Bob\\App|Exe"}));
}

TEST_F(ScanEngine, FacadeLifecycle) {
  // With no scanner in existence the status functions must still answer, with the values of a scan
  // at rest.
  FreeScanner();
  EXPECT_EQ(GetScanStatus(), SStop);
  EXPECT_EQ(GetScanKeyCount(), 0u);
  EXPECT_EQ(GetScanCurKey(), L"");

  // AllUsers checks every other profile and loads its hive.
  MemoryRegistry source;
  {
    TOrvaRegistry r(source);
    r.SetRootKey(HKEY_LOCAL_MACHINE_);
    ASSERT_TRUE(r.OpenKey(L"Hive\\Software\\Dave", true));
    r.WriteString(L"x", L"C:\\DaveGone\\x.exe");
  }
  // The subtree "Hive" stands for the content of dave's profile file. Once loaded under his SID,
  // "Hive\Software\Dave" appears as "S-1-5-21-4\Software\Dave", which is checked after the
  // preparation.
  ASSERT_TRUE(reg->AddHiveFile(L"C:\\Users\\dave\\NtUser.dat", source, HKEY_LOCAL_MACHINE_, L"Hive"));
  UserList().push_back(TUserInfo{false, L"dave", L"S-1-5-21-4", L"C:\\Users\\dave", false});
  TCheckTypeManager table;
  table.GetEntry(_SoftWare).Checked = true;
  table.GetEntry(_StartMenu).Checked = true;
  TScanSetup setup;
  setup.AllUsers = true;
  setup.ExList = {L"Software\\Acme"};
  setup.ScanLevel = slNormal;

  std::vector<TResultData> copied;
  // The entry is copied while its notice is being handled. The copies are read only after
  // WaitForWorker has returned, when nothing adds to them any more.
  messenger->handler = [&](const TRecordedMessage& m) -> std::intptr_t {
    if (m.wParam == notice::kProblemFound) {
      TResultData d;
      CopyScanResult(d);
      copied.push_back(d);
    }
    return 0;
  };
  ASSERT_TRUE(PrepareScanner(setup, table));
  EXPECT_TRUE(UserList().back().Checked);
  EXPECT_TRUE(RegKeyExists(HKEY_USERS_, L"S-1-5-21-4\\Software\\Dave"));
  EXPECT_EQ(Scanner()->ScanIDCount(), 2);
  StartScanner();
  Scanner()->WaitForWorker();
  EXPECT_EQ(GetScanStatus(), SStop);
  std::vector<std::wstring> found;
  for (const auto& d : copied) {
    found.push_back(d.User + L"|" + d.RegData.value);
    // A copied entry arrives ticked exactly when it is safe to fix.
    EXPECT_EQ(d.Checked, d.SafeToFix);
  }
  // The user's exclusion keeps Software\Acme out; the machine entry and dave's are found.
  EXPECT_EQ(found, (std::vector<std::wstring>{L"alice|Exe", L"dave|x"}));

  // A second preparation starts from the user's list again, not from the last scan's.
  ASSERT_TRUE(PrepareScanner(TScanSetup{}, table));
  // Before a scan starts the list holds only the user's own exclusions, and this setup has none;
  // "Software\Acme" from the first setup must not linger.
  EXPECT_TRUE(Scanner()->Excluded().empty());
  EXPECT_FALSE(UserList().back().Checked);
  FreeScanner();
}

TEST_F(ScanEngine, CopiedUnsafeEntryIsNotTicked) {
  SetText(HKEY_CURRENT_USER_, L"Software\\Acme\\Media", L"Setup", L"D:\\setup.exe");
  TCheckTypeManager table;
  table.GetEntry(_SoftWare).Checked = true;
  std::vector<TResultData> copied;
  messenger->handler = [&](const TRecordedMessage& m) -> std::intptr_t {
    if (m.wParam == notice::kProblemFound) {
      copied.emplace_back();
      CopyScanResult(copied.back());
    }
    return 0;
  };
  // The default setup has to be at a level that reports unsafe entries, otherwise there would be
  // none to find below.
  ASSERT_TRUE(PrepareScanner(TScanSetup{}, table));
  StartScanner();
  Scanner()->WaitForWorker();
  auto unsafe = std::find_if(copied.begin(), copied.end(), [](const TResultData& d) { return !d.SafeToFix; });
  // Asserted, as the next line dereferences the iterator.
  ASSERT_NE(unsafe, copied.end());
  EXPECT_FALSE(unsafe->Checked);
  // The facade's scanner lives outside the test and would otherwise still be there for the next
  // one.
  FreeScanner();
}

TEST(CategoryTable, Entries) {
  TCheckTypeManager t;
  ASSERT_EQ(t.GetCount(), 20);
  // A new table has nothing ticked, which is why the facade tests tick their categories before
  // preparing.
  EXPECT_EQ(t.GetCheckedCount(), 0);
  EXPECT_EQ(t.GetEntry(5).Section, L"Firewall");
  EXPECT_EQ(t.GetEntry(5).Caption, L"Firewall Settings");
  EXPECT_EQ(t.GetEntry(13).Recommended, false);
  // The last entry, as the twenty are numbered from 0.
  EXPECT_EQ(t.GetEntry(19).image, 19);
  EXPECT_EQ(t.GetEntry(0).StateImg, -1);
  EXPECT_EQ(t.FindSection(L"mrulists")->ScanID, _MRU);
}

}  // namespace
}  // namespace hw::test
