// The settings handled by code: power plan, hibernation, DEP, protection
// against unwanted applications, sticky keys, the static address and the
// IDE check. Tools are faked through the system port; each must be started
// by its full path, and a tool that fails, cannot start or changes nothing
// makes the apply fail.
#include <gtest/gtest.h>

#include "registry/RegHelpers.h"
#include "tuneup/OptCommands.h"
#include "tuneup/TuneupFixture.h"

using namespace hw;
using namespace hw::test;

namespace {

// DEP and PUA carry no rows, so whatever the engine knows about them comes from the probes in
// code. StickyKeys and DisableHibernate do have a row: the value to apply, then the default in
// brackets that a revert without a record puts back. The power plan, static address and IDE items
// are missing here although tests find them, because the engine adds those itself.
const std::wstring kCodeItems = CatalogueText(
    {{L"SystemStable",
      {{L"DEP", {}},
       {L"PUA", {}},
       {L"StickyKeys", {{L"Flags", L"506", L"[510]", 1, L"Control Panel\\Accessibility\\StickyKeys"}}},
       {L"DisableHibernate",
        {{L"HiberbootEnabled", L"0", L"[1]", 2, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Power",
          L"HKEY_LOCAL_MACHINE"}}}}}});

// The quotes belong to the constant. Run compares whole prefixes, so a powercfg command without
// the full quoted path matches no branch, gets exit code 1 and fails the apply.
constexpr wchar_t kPowercfg[] = L"\"C:\\Windows\\system32\\powercfg.exe\"";
constexpr wchar_t kPowerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Power";

// The tools of a Windows machine, as far as the tests need them: each
// remembers its setting and answers its probe through the scratch file.
struct Tools {
  // The hook captures this, so a Tools object must stay where it was built and outlive any
  // command. Build it before the Engine, whose constructor already probes for some items, and
  // after the machine it refers to.
  explicit Tools(TuneupMachine& m) : m(m) {
    m.system->onRun = [this](std::wstring_view cmd) { return Run(std::wstring(cmd)); };
  }
  // Returns what the engine sees as the exit code: -1 for a tool that could not start, 0 for
  // success. The command is recorded before that decision, so lines also holds attempts that never
  // started. An unknown command ends in 1, which makes a changed command line show up as a failed
  // apply.
  std::int64_t Run(const std::wstring& cmd) {
    lines.push_back(cmd);
    if (!present) return -1;
    if (cmd.starts_with(std::wstring(kPowercfg) + L" /S ")) {
      // A plan GUID without braces is 32 digits and 4 hyphens, so the last 36 characters are the
      // plan. The prefix matched above is already 38 characters long, so the subtraction cannot
      // wrap. The plan changes independently of the exit code returned next, which lets a test
      // break one and keep the other.
      if (powercfgWorks) m.tuneup->activeScheme = cmd.substr(cmd.size() - 36);
      return powercfgExit;
    }
    // An exact match, unlike the plan branch: extra arguments would fall through to exit code 1.
    if (cmd == std::wstring(kPowercfg) + L" /h on") {
      TOrvaRegistry r;
      r.SetRootKey(HKEY_LOCAL_MACHINE_);
      if (powercfgWorks && r.OpenKey(kPowerKey, true)) r.WriteInteger(L"HibernateEnabled", 1);
      return powercfgExit;
    }
    if (cmd.find(L"bcdedit.exe\" /set {current} nx ") != std::wstring::npos) {
      // Takes the word after the last space, so a command ending in "nx OptIn" stores OptIn. With
      // bcdeditWorks off the exit code is still 0, and just a fresh probe can reveal that nothing
      // changed.
      if (bcdeditWorks) dep = cmd.substr(cmd.rfind(L' ') + 1);
      return 0;
    }
    if (cmd.find(L"bcdedit.exe\" /enum {current} > ") != std::wstring::npos) {
      // The redirection target in the command is not parsed; the answer goes to this fixed name,
      // which the probe has to read. It is UTF-16 with the nx line second, so the probe must cope
      // with both the encoding and the line before it.
      m.temp.WriteText(L"orvabedemum.txt", L"identifier              {current}\r\nnx                      " + dep + L"\r\n",
                       TextEncoding::Utf16Le);
      return 0;
    }
    if (cmd.find(L"Set-MpPreference -PUAProtection ") != std::wstring::npos) {
      // The digit is the last character but one, since a single closing character follows it: a
      // command ending in 1 plus a quote gives '1' - '0' = 1.
      pua = cmd[cmd.size() - 2] - L'0';
      return 0;
    }
    if (cmd.find(L"Get-MpPreference") != std::wstring::npos) {
      // With -1 no file is written but the exit code stays 0, so success of the tool alone must
      // not be taken for an answer.
      if (pua >= 0) m.temp.WriteText(L"orvapua.txt", std::to_wstring(pua) + L"\r\n", TextEncoding::Ansi);
      return 0;
    }
    return 1;
  }
  TuneupMachine& m;
  // Commands in the order they were started. Probes land here too, so tests that count commands
  // clear it after building the engine or searching.
  std::vector<std::wstring> lines;
  // present = false stops every tool with -1. The two Works switches leave the exit code alone and
  // merely keep the setting from changing.
  bool present = true, powercfgWorks = true, bcdeditWorks = true;
  std::int64_t powercfgExit = 0;
  std::wstring dep = L"OptIn";
  int pua = 0;   // -1: the probe writes nothing
};

// Members are initialised in declaration order, so ini must stay above helper, whose constructor
// takes it. Without a journal path nothing is recorded and reverts use the defaults.
struct Engine {
  explicit Engine(TuneupMachine& m, std::wstring journal = L"", std::wstring_view catalogue = kCodeItems)
      : ini(Catalogue(catalogue)), helper(ini, TOptSetup{std::move(journal), {}}) {}
  // Matches by prefix because the full name depends on the power source and on whether the plan
  // can be read: powercfg, powercfghigh or powercfghighminimal. Returns the first match, or null
  // when no plan item is offered. Tests call it anew after a search instead of keeping the
  // pointer.
  POptItem Power() {
    for (int i = 0; i < helper.Count(); ++i)
      if (helper.Get(i)->TranName.starts_with(L"powercfg")) return helper.Get(i);
    return nullptr;
  }
  TMemIniFile ini;
  TOptSettingsHelper helper;
};

}  // namespace

// The power source picks the target plan, and the item counts as done when that plan is active.
// High Performance is therefore done on mains but not on battery, where Power Saver is wanted. A
// 255 in either power field leaves the source undecided and no item is offered. An unreadable plan
// still gives an item, under the plain name and not done.
TEST(TuneupPowerPlan, TargetFollowsThePowerSource) {
  struct Case {
    TPowerStatus power;
    std::uint32_t schemeStatus;
    const wchar_t* active;
    const wchar_t* tranName;   // nullptr: no item offered
    bool optimized;
  } cases[] = {
      {{1, 0}, 0, kSchemeHighPerformance, L"powercfghigh", true},
      {{1, 0}, 0, kSchemeBalanced, L"powercfghigh", false},
      {{0, 0x80}, 0, kSchemeHighPerformance, L"powercfghigh", true},   // no system battery
      {{0, 1}, 0, kSchemePowerSaver, L"powercfghighminimal", true},    // a laptop on battery
      {{0, 1}, 0, kSchemeHighPerformance, L"powercfghighminimal", false},
      {{1, 0x80}, 120, L"", L"powercfg", false},                       // the scheme cannot be read
      {{255, 0x80}, 0, kSchemeBalanced, nullptr, false},
      {{1, 255}, 0, kSchemeBalanced, nullptr, false},
  };
  for (const Case& c : cases) {
    TuneupMachine m;
    m.tuneup->power = c.power;
    m.tuneup->schemeStatus = c.schemeStatus;
    m.tuneup->activeScheme = c.active;
    Engine e(m);
    e.helper.SearchUnOptimizedItems();
    if (!c.tranName) {
      EXPECT_EQ(e.Power(), nullptr);
      continue;
    }
    ASSERT_NE(e.Power(), nullptr);
    EXPECT_EQ(e.Power()->TranName, c.tranName);
    EXPECT_EQ(e.Power()->Optimized, c.optimized) << std::wstring(c.tranName);
    EXPECT_FALSE(e.Power()->Recommended);
  }
}

// The user's own plan is none of the built-in ones, which separates the two kinds of revert:
// without a journal it is lost to Balanced, with one it comes back.
TEST(TuneupPowerPlan, ApplyAndRevert) {
  TuneupMachine m;
  Tools tools(m);
  m.tuneup->activeScheme = L"11111111-2222-3333-4444-555555555555";   // the user's own plan
  {
    Engine e(m);
    e.helper.SearchUnOptimizedItems();
    ASSERT_TRUE(e.helper.Optimize(*e.Power(), false).ok);
    EXPECT_EQ(tools.lines.back(), std::wstring(kPowercfg) + L" /S " + kSchemeHighPerformance);
    // Without a journal the revert selects Balanced.
    ASSERT_TRUE(e.helper.Optimize(*e.Power(), true).ok);
    EXPECT_EQ(m.tuneup->activeScheme, kSchemeBalanced);
  }
  // The revert above left Balanced active, so the user's plan has to be set again before the
  // journal can record it.
  m.tuneup->activeScheme = L"11111111-2222-3333-4444-555555555555";
  Engine e(m, m.temp / L"j.ini");
  e.helper.SearchUnOptimizedItems();
  ASSERT_TRUE(e.helper.Optimize(*e.Power(), false).ok);
  // Optimized is refreshed by a search, not by the apply. The search in between also shows that
  // the record survives it.
  e.helper.SearchUnOptimizedItems();
  EXPECT_TRUE(e.Power()->Optimized);
  ASSERT_TRUE(e.helper.Optimize(*e.Power(), true).ok);
  EXPECT_EQ(m.tuneup->activeScheme, L"11111111-2222-3333-4444-555555555555");
}

// Each row breaks one stage of an apply. In the second the plan does change, yet exit code 1 is
// still a failure; in the third the exit code is 0 and reading the plan back exposes the failure;
// in the fourth there is no plan to read back.
TEST(TuneupPowerPlan, ToolFailuresAreReported) {
  struct Case {
    const char* what;
    bool present, works;
    std::int64_t exit;
    std::uint32_t schemeStatus;
  } cases[] = {
      {"cannot start", false, true, 0, 0},
      {"exit code", true, true, 1, 0},
      {"scheme unchanged", true, false, 0, 0},
      {"scheme unreadable", true, true, 0, 120},
  };
  for (const Case& c : cases) {
    TuneupMachine m;
    Tools tools(m);
    tools.present = c.present;
    tools.powercfgWorks = c.works;
    tools.powercfgExit = c.exit;
    Engine e(m);
    m.tuneup->schemeStatus = c.schemeStatus;
    e.helper.SearchUnOptimizedItems();
    const TOptResult r = e.helper.Optimize(*e.Power(), false);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
  {
    // A catalogue item of that name without rows neither crashes nor runs anything unchecked.
    TuneupMachine m;
    Tools tools(m);
    // With the plan unreadable the apply must give up before starting powercfg. The list is not
    // cleared first, so the check below covers building the engine as well.
    m.tuneup->schemeStatus = 120;
    Engine e(m, L"", CatalogueText({{L"SystemSpeedup", {{L"powercfgOld", {}}}}}));
    TOptItem& item = *e.helper.Find(L"powercfgOld");
    EXPECT_FALSE(e.helper.Optimize(item, false).ok);
    EXPECT_TRUE(tools.lines.empty());
    m.tuneup->schemeStatus = 0;
    EXPECT_TRUE(e.helper.Optimize(item, true).ok);   // back to Balanced
  }
  // A plan named by a damaged journal never reaches the command line.
  TuneupMachine m;
  Tools tools(m);
  // The failing revert proves that this record was read: with no record the item would have gone
  // back to Balanced and succeeded.
  m.temp.WriteText(L"j.ini", L"[powercfg]\r\nState=x & del *\r\nValues=0\r\n", TextEncoding::Utf8);
  Engine e(m, m.temp / L"j.ini");
  e.helper.SearchUnOptimizedItems();
  // Drops the DEP and PUA probes run so far, so the final check is about the revert alone.
  tools.lines.clear();
  EXPECT_FALSE(e.helper.Optimize(*e.Power(), true).ok);
  EXPECT_TRUE(tools.lines.empty());
}

// Hibernation already off withdraws the item when the engine is built. Otherwise apply and revert
// are not mirror images: applying writes one registry value, while reverting writes it back and
// also runs powercfg.
TEST(TuneupHibernation, OffMeansDoneAndRevertSwitchesItOn) {
  {
    TuneupMachine m(L"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Power]\n\"HibernateEnabled\"=dword:0\n");
    Engine e(m);
    EXPECT_EQ(e.helper.Find(L"DisableHibernate"), nullptr);
  }
  TuneupMachine m(L"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Power]\n\"HibernateEnabled\"=dword:1\n");
  Tools tools(m);
  Engine e(m);
  tools.lines.clear();
  TOptItem& item = *e.helper.Find(L"DisableHibernate");
  ASSERT_TRUE(e.helper.Optimize(item, false).ok);
  EXPECT_TRUE(tools.lines.empty());   // applying only sets the fast-start value
  // The fallback of -1 keeps a missing value from passing as 0 here or as 1 after the revert.
  EXPECT_EQ(RegReadIntegerDef(HKEY_LOCAL_MACHINE_, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Power",
                              L"HiberbootEnabled", true, -1), 0);
  ASSERT_TRUE(e.helper.Optimize(item, true).ok);
  EXPECT_EQ(tools.lines, std::vector<std::wstring>{std::wstring(kPowercfg) + L" /h on"});
  EXPECT_EQ(RegReadIntegerDef(HKEY_LOCAL_MACHINE_, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Power",
                              L"HiberbootEnabled", true, -1), 1);
  // The fake still switches hibernation on, so the exit code by itself has to fail the revert.
  tools.powercfgExit = 1;
  EXPECT_FALSE(e.helper.Optimize(item, true).ok);
}

// The hotkey is the bit of value 4: 510 - 4 = 506. The first block goes through the system
// setting, the second through the row because writing is refused, the third through the row
// because reading is refused.
TEST(TuneupStickyKeys, HotkeyFlagThroughTheSystemOrTheRows) {
  {
    TuneupMachine m;
    Engine e(m, m.temp / L"j.ini");
    TOptItem& item = *e.helper.Find(L"StickyKeys");
    e.helper.SearchUnOptimizedItems();
    EXPECT_FALSE(item.Optimized);   // 510 has the hotkey
    ASSERT_TRUE(e.helper.Optimize(item, false).ok);
    EXPECT_EQ(m.tuneup->stickyFlags, 506u);
    // The apply must announce the change exactly once, naming this section.
    EXPECT_EQ(m.tuneup->broadcasts, std::vector<std::wstring>{L"Control Panel\\Accessibility"});
    e.helper.SearchUnOptimizedItems();
    EXPECT_TRUE(item.Optimized);
    m.tuneup->stickyFlags = 506 | 0x40;   // the user changed something else meanwhile
    ASSERT_TRUE(e.helper.Optimize(item, true).ok);
    EXPECT_EQ(m.tuneup->stickyFlags, 510u);   // as recorded before the apply
  }
  // Where the system refuses the setting, the registry row stands in, both ways.
  {
    TuneupMachine m(L"[HKEY_CURRENT_USER\\Control Panel\\Accessibility\\StickyKeys]\n\"Flags\"=\"510\"\n");
    m.tuneup->stickyWritable = false;   // as under Wine (1439)
    Engine e(m, m.temp / L"j.ini");
    TOptItem& item = *e.helper.Find(L"StickyKeys");
    ASSERT_TRUE(e.helper.Optimize(item, false).ok);
    EXPECT_EQ(m.Text(HKEY_CURRENT_USER_, L"Control Panel\\Accessibility\\StickyKeys", L"Flags"), L"506");
    ASSERT_TRUE(e.helper.Optimize(item, true).ok);
    EXPECT_EQ(m.Text(HKEY_CURRENT_USER_, L"Control Panel\\Accessibility\\StickyKeys", L"Flags"), L"510");
  }
  TuneupMachine m;
  // The machine starts without the Flags value, so the search finds the row unmet. After the apply
  // writes 506 there, the same row makes the item count as done.
  m.tuneup->stickyReadable = false;
  Engine e(m);
  TOptItem& item = *e.helper.Find(L"StickyKeys");
  e.helper.SearchUnOptimizedItems();
  EXPECT_FALSE(item.Optimized);
  ASSERT_TRUE(e.helper.Optimize(item, false).ok);
  EXPECT_EQ(m.Text(HKEY_CURRENT_USER_, L"Control Panel\\Accessibility\\StickyKeys", L"Flags"), L"506");
  e.helper.SearchUnOptimizedItems();
  EXPECT_TRUE(item.Optimized);
}

// Covers the full circle for the two items without rows: probe, apply, probe again, revert. The
// fakes start at OptIn and 0, so neither item is done at first.
TEST(TuneupProbes, DepAndProtectionThroughScratchFiles) {
  TuneupMachine m;
  Tools tools(m);
  tools.pua = 0;
  Engine e(m, m.temp / L"j.ini");
  TOptItem& dep = *e.helper.Find(L"DEP");
  TOptItem& pua = *e.helper.Find(L"PUA");
  e.helper.SearchUnOptimizedItems();
  EXPECT_FALSE(dep.Optimized);
  EXPECT_FALSE(pua.Optimized);
  ASSERT_TRUE(e.helper.Optimize(dep, false).ok);
  ASSERT_TRUE(e.helper.Optimize(pua, false).ok);
  e.helper.SearchUnOptimizedItems();
  EXPECT_TRUE(dep.Optimized);
  EXPECT_TRUE(pua.Optimized);
  EXPECT_FALSE(m.temp.Exists(L"orvabedemum.txt"));   // scratch files do not stay behind
  EXPECT_FALSE(m.temp.Exists(L"orvapua.txt"));
  // The list was never cleared, so the path rule is checked for the probes as well as for the
  // commands that change something.
  for (const std::wstring& line : tools.lines)
    EXPECT_TRUE(line.starts_with(L"\"C:\\Windows\\system32\\")) << std::string(line.begin(), line.end());
  // Going back to OptIn also prepares the failure check below: were DEP still applied, a tool that
  // changes nothing would leave the wanted state in place and look successful.
  ASSERT_TRUE(e.helper.Optimize(dep, true).ok);
  EXPECT_EQ(tools.dep, L"OptIn");
  ASSERT_TRUE(e.helper.Optimize(pua, true).ok);
  EXPECT_EQ(tools.pua, 0);

  // A tool that changes nothing, or is missing, is a failure.
  tools.bcdeditWorks = false;
  EXPECT_FALSE(e.helper.Optimize(dep, false).ok);
  tools.present = false;
  EXPECT_FALSE(e.helper.Optimize(pua, false).ok);
}

TEST(TuneupProbes, StaleScratchFileIsNotReadAsAnAnswer) {
  TuneupMachine m;
  Tools tools(m);
  tools.pua = -1;   // the probe writes nothing
  // Both leftovers hold the answer that would count as done. A probe that read them would report 1
  // for PUA instead of 3, its result for no answer, and true for DEP.
  m.temp.WriteText(L"orvapua.txt", L"1\r\n", TextEncoding::Ansi);
  m.temp.WriteText(L"orvabedemum.txt", L"nx OptOut\r\n", TextEncoding::Ansi);
  EXPECT_EQ(ProbePUAProtection(), 3);
  // While present, the fake would overwrite the leftover DEP file with its own OptIn. Switching it
  // off leaves the old OptOut on disk, so the probe has to discard it.
  tools.present = false;
  EXPECT_FALSE(ProbeDEPOptOut());
  // An undecided protection state withdraws the item.
  Engine e(m);
  EXPECT_EQ(e.helper.Find(L"PUA"), nullptr);
}

namespace {

constexpr wchar_t kAdapterA[] = L"{11111111-1111-1111-1111-111111111111}";
constexpr wchar_t kAdapterW[] = L"{22222222-2222-2222-2222-222222222222}";

// Registry text for two DHCP adapters. A has a NameServer value, so a revert can be checked for
// restoring it rather than deleting it; W has a Connection key whose MediaSubType marks it as
// wireless. The marker is the value that records an address as already set, and it withdraws the
// offer.
std::wstring NetworkMachine(bool marker) {
  std::wstring t = std::wstring(L"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\services\\Tcpip\\Parameters\\Interfaces\\") +
                   kAdapterA + L"]\n\"EnableDHCP\"=dword:00000001\n\"NameServer\"=\"\"\n"
                   L"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\services\\Tcpip\\Parameters\\Interfaces\\" +
                   kAdapterW + L"]\n\"EnableDHCP\"=dword:00000001\n"
                   L"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Network\\"
                   L"{4D36E972-E325-11CE-BFC1-08002BE10318}\\" + kAdapterW + L"\\Connection]\n\"MediaSubType\"=dword:00000002\n";
  if (marker) t += L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane]\n\"IPSetted\"=\"\"\n";
  return t;
}

void DialUpDesktop(TuneupMachine& m) {
  m.probes->rasCount = 1;
  // The usable adapter, A, comes third on purpose, so code that took the first entry would write
  // to the wrong key. The first name climbs out of the Interfaces key and would reach
  // SOFTWARE\Evil if it were joined to the path unchecked.
  m.probes->adapters = {{L"..\\..\\..\\SOFTWARE\\Evil", 6, true}, {kAdapterW, 6, true}, {kAdapterA, 6, true},
                        {L"{33333333-3333-3333-3333-333333333333}", 71, true}};
  // Three servers, the first padded with blanks: the apply is expected to trim them and keep the
  // first two, joined by a comma.
  m.probes->dns = {L" 10.0.0.53 ", L"10.0.0.54", L"10.0.0.55"};
}

}  // namespace

// The first case meets all the conditions; each of the others changes one of them: the Windows
// version, the dial-up count or the marker.
TEST(TuneupStaticAddress, OfferedOnOlderWindowsWithDialUpAndDhcp) {
  struct Case {
    OsVersion version;
    std::uint32_t ras;
    bool marker;
    bool offered;
  } cases[] = {{kXP, 1, false, true}, {kWin7, 1, false, false}, {kXP, 0, false, false}, {kXP, 1, true, false}};
  for (const Case& c : cases) {
    TuneupMachine m(NetworkMachine(c.marker), c.version, false);
    DialUpDesktop(m);
    // Must follow DialUpDesktop, which sets the count to 1.
    m.probes->rasCount = c.ras;
    Engine e(m);
    EXPECT_EQ(e.helper.Find(L"StaticIP") != nullptr, c.offered) << c.version.major << " ras " << c.ras;
  }
}

TEST(TuneupStaticAddress, ApplyWritesTheWiredAdapterAndRevertRestoresIt) {
  TuneupMachine m(NetworkMachine(false), kXP, false);
  DialUpDesktop(m);
  const std::wstring key =
      std::wstring(L"SYSTEM\\CurrentControlSet\\services\\Tcpip\\Parameters\\Interfaces\\") + kAdapterA;
  Engine e(m, m.temp / L"j.ini");
  TOptItem& item = *e.helper.Find(L"StaticIP");
  e.helper.SearchUnOptimizedItems();
  EXPECT_FALSE(item.Optimized);
  // The notebook is shown as done by the search, with nothing written. The chassis stays like this
  // for the apply below, which succeeds anyway: Optimize does not consult the flag.
  m.probes->chassis = {10};   // a notebook is never offered the change
  e.helper.SearchUnOptimizedItems();
  EXPECT_TRUE(item.Optimized);

  // Kept as type and bytes, so the comparison after the revert also notices a changed type.
  const auto before = m.Raw(HKEY_LOCAL_MACHINE_, key, L"NameServer");
  ASSERT_TRUE(e.helper.Optimize(item, false).ok);
  // A multi-string ends with an extra terminator. The 13 characters take 26 bytes, Sz adds 2 for
  // the string's own end, and the two pushed zeros close the list: 30 bytes.
  EXPECT_EQ(m.Raw(HKEY_LOCAL_MACHINE_, key, L"IPAddress"),
            std::make_pair(regtype::MultiSz, [] { auto b = Sz(L"192.168.1.101"); b.push_back(0); b.push_back(0); return b; }()));
  EXPECT_EQ(m.Text(HKEY_LOCAL_MACHINE_, key, L"NameServer"), L"10.0.0.53,10.0.0.54");
  EXPECT_EQ(m.Raw(HKEY_LOCAL_MACHINE_, key, L"EnableDHCP").second, Dword(0));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Evil"));   // names that are not GUIDs are left out
  EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE_,
                              std::wstring(L"SYSTEM\\CurrentControlSet\\services\\Tcpip\\Parameters\\Interfaces\\") + kAdapterW,
                              L"IPAddress"));   // wireless
  EXPECT_TRUE(IsIPSet());

  ASSERT_TRUE(e.helper.Optimize(item, true).ok);
  EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE_, key, L"IPAddress"));
  EXPECT_EQ(m.Raw(HKEY_LOCAL_MACHINE_, key, L"EnableDHCP").second, Dword(1));
  EXPECT_EQ(m.Raw(HKEY_LOCAL_MACHINE_, key, L"NameServer"), before);
  EXPECT_FALSE(IsIPSet());
  // Nothing recorded: the revert refuses rather than set the addresses again.
  EXPECT_FALSE(e.helper.Optimize(item, true).ok);
}

// Channel 0 leads through its Driver value to class key 0001, where the master has type 0 and the
// slave type 1. Just the master yields a row, so a type of 0 is what counts as empty. Channel 1
// has no Driver value and adds nothing.
TEST(TuneupIdeCheck, RowsForEmptyChannelsOnXP) {
  const std::wstring reg =
      L"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCIIDE\\IDEChannel\\4&1&0]\n"
      L"\"Driver\"=\"{4D36E96A-E325-11CE-BFC1-08002BE10318}\\\\0001\"\n"
      L"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCIIDE\\IDEChannel\\4&1&1]\n"
      L"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96A-E325-11CE-BFC1-08002BE10318}\\0001]\n"
      L"\"MasterDeviceType\"=dword:00000000\n\"SlaveDeviceType\"=dword:00000001\n";
  {
    TuneupMachine m(reg, kXP, false);
    // The catalogue is empty, so the item found next can come from nowhere but the registry scan.
    Engine e(m, L"", L"[Root]\nCount=0\n");
    const POptItem item = e.helper.Find(L"DisableIDECheck");
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->RegItem.size(), 1u);
    EXPECT_EQ(item->RegItem[0].Value, L"UserMasterDeviceType");
    EXPECT_EQ(item->RegItem[0].Data, L"3");
    EXPECT_EQ(item->Category, crBoot);
    e.helper.SearchUnOptimizedItems();
    EXPECT_FALSE(item->Optimized);
    ASSERT_TRUE(e.helper.Optimize(*item, false).ok);
    e.helper.SearchUnOptimizedItems();
    EXPECT_TRUE(item->Optimized);
  }
  // Same registry, newer Windows: the version alone decides that no item is offered.
  TuneupMachine m(reg, kWin7);
  Engine e(m, L"", L"[Root]\nCount=0\n");
  EXPECT_EQ(e.helper.Find(L"DisableIDECheck"), nullptr);
}
