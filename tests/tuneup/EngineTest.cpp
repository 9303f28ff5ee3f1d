// The engine on the memory registry: detecting each row type, applying and
// reverting (defaults and the exact undo journal), the special value names
// and version rules.
#include <gtest/gtest.h>

#include "tuneup/TuneupFixture.h"

using namespace hw;
using namespace hw::test;

namespace {

constexpr wchar_t kKey[] = L"Software\\Tune";
constexpr wchar_t kRegKey[] = L"[HKEY_CURRENT_USER\\Software\\Tune]\n";

// One item per row type, and the special names, all under HKCU\Software\Tune.
const std::wstring kRows = CatalogueText({{L"SystemSpeedup",
    {{L"Text", {{L"Sz", L"y", L"[nil]", 1}}},
     {L"Number", {{L"Dw", L"38", L"[2]"}}},
     {L"Bytes", {{L"Bin", L"00,00,00,00", L"[1E,00,00,00]", 3}}},
     {L"Wide", {{L"Qw", L"5", L"[nil]", 4}}},
     {L"Superfetch", {{L"EnableSuperfetch", L"0", L"[3]"}}},
     {L"Memory", {{L"IoPageLockLimit", L"134217728", L"[nil]"}}},
     {L"LastAccess", {{L"NtfsDisableLastAccessUpdate", L"1", L"[2]"}}},
     {L"Throttle", {{L"Idx", L"-1", L"[10,10]"}}},
     {L"Pair", {{L"P0", L"1", L"[nil,nil]"}, {L"P1", L"on", L"[off,off]", 1, L"Software\\Tune\\Deeper"}},
      L"[osWin7,osWin10]"},
     // One default under two versions binds to neither of them.
     {L"Orphan", {{L"O", L"1", L"[5]"}}, L"[osWin7,osWin10]"},
     {L"Mixed", {{L"M", L"1", L"[nil,nil]"}}, L"[osAll,osXP]"}}}});

struct Engine {
  explicit Engine(TuneupMachine& m, std::wstring_view catalogue = kRows, std::wstring journal = L"")
      : ini(Catalogue(catalogue)), helper(ini, TOptSetup{std::move(journal), {}}) {}
  TOptItem& operator[](std::wstring_view name) {
    POptItem p = helper.Find(name);
    EXPECT_NE(p, nullptr) << std::wstring(name);
    return *p;
  }
  bool Optimized(std::wstring_view name) {
    helper.SearchUnOptimizedItems();
    return (*this)[name].Optimized;
  }
  TMemIniFile ini;
  TOptSettingsHelper helper;
};

}  // namespace

TEST(TuneupEngineSearch, EachRowTypeDetected) {
  struct Case {
    const wchar_t* item;
    const wchar_t* values;   // lines under HKCU\Software\Tune
    bool optimized;
  } cases[] = {
      {L"Text", L"\"Sz\"=\"y\"", true},
      {L"Text", L"\"Sz\"=\"  Y \"", true},                  // case and blanks do not matter
      {L"Text", L"\"Sz\"=\"n\"", false},
      {L"Text", L"\"Sz\"=dword:00000001", false},          // wrong type
      {L"Text", L"", false},                                // missing
      {L"Number", L"\"Dw\"=dword:00000026", true},
      {L"Number", L"\"Dw\"=dword:00000002", false},
      {L"Number", L"\"Dw\"=\"38\"", false},                 // the text form does not count
      {L"Text", L"\"Sz\"=hex(1):79", false},                  // half a character, no terminator
      {L"Number", L"\"Dw\"=hex(b):26,00,00,00,00,00,00,00", false},  // passes as a DWORD, but reads as 0
      {L"Bytes", L"\"Bin\"=hex:00,00,00,00", true},
      {L"Bytes", L"\"Bin\"=hex:1e,00,00,00", false},
      {L"Wide", L"\"Qw\"=hex(b):05,00,00,00,00,00,00,00", false},   // a QWORD row can never match
      {L"Superfetch", L"", true},                           // missing, and one of the names that counts as done
      {L"Superfetch", L"\"EnableSuperfetch\"=dword:00000003", false},
      {L"Throttle", L"\"Idx\"=dword:ffffffff", true},       // -1 is 0xFFFFFFFF
      {L"Pair", L"\"P0\"=dword:00000001", false},           // the second row's value is missing
  };
  for (const Case& c : cases) {
    TuneupMachine m(std::wstring(kRegKey) + c.values + L"\n");
    Engine e(m);
    EXPECT_EQ(e.Optimized(c.item), c.optimized) << std::wstring(c.item) << " with " << std::wstring(c.values);
  }
}

TEST(TuneupEngineSearch, VersionRulesAndSideEffects) {
  {
    // Searching creates the key it looks in.
    TuneupMachine m;
    Engine e(m);
    EXPECT_FALSE(e.Optimized(L"Text"));
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER_, kKey));
  }
  {
    // Loaded for every version, but listed for others too: on this one nothing is examined.
    TuneupMachine m(L"", kWin7);
    Engine e(m);
    EXPECT_TRUE(e.Optimized(L"Mixed"));
    EXPECT_FALSE(e.Optimized(L"Orphan"));
  }
  struct Tier {
    std::uint64_t mib;
    const wchar_t* stored;
    bool optimized;
  } tiers[] = {
      {2048, L"dword:08000000", true}, {768, L"dword:08000000", false}, {768, L"dword:04000000", true},
      {512, L"dword:01000000", true},  {513, L"dword:04000000", true},
  };
  for (const Tier& t : tiers) {
    TuneupMachine m(std::wstring(kRegKey) + L"\"IoPageLockLimit\"=" + t.stored + L"\n");
    m.system->physicalMemory = t.mib << 20;
    Engine e(m);
    EXPECT_EQ(e.Optimized(L"Memory"), t.optimized) << t.mib << " MiB";
  }
}

TEST(TuneupEngineApply, RowsWrittenAndDefaultsPutBack) {
  struct Case {
    const wchar_t* item;
    const wchar_t* value;
    std::uint32_t appliedType;
    std::vector<std::uint8_t> applied;
    std::uint32_t restoredType;   // 0xFFFFFFFF: deleted
    std::vector<std::uint8_t> restored;
  } cases[] = {
      {L"Text", L"Sz", regtype::Sz, Sz(L"y"), 0xFFFFFFFF, {}},
      {L"Number", L"Dw", regtype::Dword, Dword(38), regtype::Dword, Dword(2)},
      {L"Bytes", L"Bin", regtype::Binary, {0, 0, 0, 0}, regtype::Binary, {0x1E, 0, 0, 0}},
      {L"Wide", L"Qw", regtype::Dword, Dword(5), 0xFFFFFFFF, {}},
      {L"Superfetch", L"EnableSuperfetch", regtype::Dword, Dword(0), regtype::Dword, Dword(3)},
  };
  for (const Case& c : cases) {
    // A value of another type is replaced on restore, not written over.
    TuneupMachine m(std::wstring(kRegKey) + L"\"" + c.value + L"\"=\"other\"\n");
    Engine e(m);
    ASSERT_TRUE(e.helper.Optimize(e[c.item], false).ok) << std::wstring(c.item);
    EXPECT_EQ(m.Raw(HKEY_CURRENT_USER_, kKey, c.value), std::make_pair(c.appliedType, c.applied)) << std::wstring(c.item);
    EXPECT_EQ(e.Optimized(c.item), c.item != std::wstring(L"Wide")) << std::wstring(c.item);
    const TOptResult r = e.helper.Optimize(e[c.item], true);
    EXPECT_TRUE(r.ok) << std::wstring(c.item) << ": " << std::wstring(r.error);
    const auto got = m.Raw(HKEY_CURRENT_USER_, kKey, c.value);
    EXPECT_EQ(got.first, c.restoredType) << std::wstring(c.item);
    if (c.restoredType != 0xFFFFFFFF) EXPECT_EQ(got.second, c.restored) << std::wstring(c.item);
  }
}

TEST(TuneupEngineApply, VersionEntriesChooseWhatIsWritten) {
  // Windows 10: the second default entry of each row applies; on 8 none does.
  TuneupMachine m(std::wstring(kRegKey) + L"\"P0\"=dword:00000007\n", kWin10);
  Engine e(m);
  ASSERT_TRUE(e.helper.Optimize(e[L"Pair"], false).ok);
  EXPECT_EQ(m.Text(HKEY_CURRENT_USER_, kKey, L"P0"), L"1");
  EXPECT_EQ(m.Text(HKEY_CURRENT_USER_, L"Software\\Tune\\Deeper", L"P1"), L"on");
  ASSERT_TRUE(e.helper.Optimize(e[L"Pair"], true).ok);
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER_, kKey, L"P0"));
  EXPECT_EQ(m.Text(HKEY_CURRENT_USER_, L"Software\\Tune\\Deeper", L"P1"), L"off");

  // One default under two versions binds to neither: nothing is written either way.
  TuneupMachine m7(std::wstring(kRegKey) + L"\"O\"=dword:00000007\n", kWin7);
  Engine e7(m7);
  EXPECT_TRUE(e7.helper.Optimize(e7[L"Orphan"], false).ok);
  EXPECT_TRUE(e7.helper.Optimize(e7[L"Orphan"], true).ok);
  EXPECT_EQ(m7.Text(HKEY_CURRENT_USER_, kKey, L"O"), L"7");
}

TEST(TuneupEngineApply, SpecialValues) {
  {
    // The last-access setting is a 64-bit value from Windows 10 1803 on.
    TuneupMachine m(L"", kWin10);
    Engine e(m);
    ASSERT_TRUE(e.helper.Optimize(e[L"LastAccess"], false).ok);
    EXPECT_EQ(m.Raw(HKEY_CURRENT_USER_, kKey, L"NtfsDisableLastAccessUpdate"),
              std::make_pair(regtype::Qword, Qword(0x80000001)));
    EXPECT_TRUE(e.Optimized(L"LastAccess"));
    ASSERT_TRUE(e.helper.Optimize(e[L"LastAccess"], true).ok);
    EXPECT_EQ(m.Raw(HKEY_CURRENT_USER_, kKey, L"NtfsDisableLastAccessUpdate"),
              std::make_pair(regtype::Qword, Qword(0x80000002)));
    EXPECT_FALSE(e.Optimized(L"LastAccess"));
  }
  {
    TuneupMachine m(L"", kWin10Old);
    Engine e(m);
    ASSERT_TRUE(e.helper.Optimize(e[L"LastAccess"], false).ok);
    EXPECT_EQ(m.Raw(HKEY_CURRENT_USER_, kKey, L"NtfsDisableLastAccessUpdate"), std::make_pair(regtype::Dword, Dword(1)));
  }
  for (auto [mib, want] : {std::pair{4096ull, 0x8000000u}, {768ull, 0x4000000u}, {256ull, 0x1000000u}}) {
    TuneupMachine m;
    m.system->physicalMemory = mib << 20;
    Engine e(m);
    ASSERT_TRUE(e.helper.Optimize(e[L"Memory"], false).ok);
    EXPECT_EQ(m.Raw(HKEY_CURRENT_USER_, kKey, L"IoPageLockLimit"), std::make_pair(regtype::Dword, Dword(want))) << mib;
  }
  {
    // A default that is not a number is not written, and the revert says so.
    TuneupMachine m;
    Engine e(m);
    ASSERT_TRUE(e.helper.Optimize(e[L"Throttle"], false).ok);
    const TOptResult r = e.helper.Optimize(e[L"Throttle"], true);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(L"10,10"), std::wstring::npos) << std::wstring(r.error);
    EXPECT_EQ(m.Raw(HKEY_CURRENT_USER_, kKey, L"Idx"), std::make_pair(regtype::Dword, Dword(0xFFFFFFFF)));
  }
}

TEST(TuneupEngineApply, RefusedWriteIsAFailure) {
  TuneupMachine m(kRegKey);
  m.reg().SetAllowedAccess(HKEY_CURRENT_USER_, kKey, regaccess::Read);
  Engine e(m);
  const TOptResult r = e.helper.Optimize(e[L"Number"], false);
  EXPECT_FALSE(r.ok);
}

TEST(TuneupEngineJournal, RevertBringsBackWhatTheUserHad) {
  struct Case {
    const wchar_t* item;
    const wchar_t* value;
    const wchar_t* before;   // the user's own value, or empty for none
  } cases[] = {
      {L"Number", L"Dw", L"\"Dw\"=dword:00000007"},                  // not the Windows default (2)
      {L"Text", L"Sz", L"\"Sz\"=hex(2):25,00,41,00,25,00,00,00"},    // another type altogether
      {L"Bytes", L"Bin", L"\"Bin\"=hex:0a,0b"},
      {L"Number", L"Dw", L""},                                       // absent before: absent after
  };
  for (const Case& c : cases) {
    TuneupMachine m(std::wstring(kRegKey) + c.before + L"\n");
    const std::wstring journal = m.temp / L"data\\TuneupJournal.ini";
    const auto original = m.Raw(HKEY_CURRENT_USER_, kKey, c.value);
    {
      Engine e(m, kRows, journal);
      ASSERT_TRUE(e.helper.Optimize(e[c.item], false).ok);
      ASSERT_TRUE(e.helper.HasJournal(e[c.item]));
      // A second apply keeps the first record: the user's value, not ours.
      ASSERT_TRUE(e.helper.Optimize(e[c.item], false).ok);
    }
    Engine later(m, kRows, journal);   // a later run of the program
    ASSERT_TRUE(later.helper.Optimize(later[c.item], true).ok) << std::wstring(c.before);
    EXPECT_EQ(m.Raw(HKEY_CURRENT_USER_, kKey, c.value), original) << std::wstring(c.before);
    EXPECT_FALSE(later.helper.HasJournal(later[c.item]));
    // Once used, the record is gone: the next revert falls back to the default.
    ASSERT_TRUE(later.helper.Optimize(later[c.item], true).ok);
  }
}

TEST(TuneupEngineJournal, UnwritableJournalChangesNothing) {
  TuneupMachine m(std::wstring(kRegKey) + L"\"Dw\"=dword:00000007\n");
  m.temp.Write(L"blocker", {1});   // a file where the journal's folder should be
  Engine e(m, kRows, m.temp / L"blocker\\TuneupJournal.ini");
  const TOptResult r = e.helper.Optimize(e[L"Number"], false);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(m.Text(HKEY_CURRENT_USER_, kKey, L"Dw"), L"7");
}

TEST(TuneupEngineJournal, DamagedJournalFallsBackToDefaults) {
  TuneupMachine m(std::wstring(kRegKey) + L"\"Dw\"=dword:00000026\n");
  m.temp.WriteText(L"j.ini", L"[Number]\r\nValues=1\r\nRoot0=HKEY_CURRENT_USER\r\nKey0=Software\\Tune\r\nName0=Dw\r\n"
                             L"Present0=1\r\nType0=4\r\nData0=zz,qq\r\n", TextEncoding::Utf8);
  Engine e(m, kRows, m.temp / L"j.ini");
  EXPECT_FALSE(e.helper.HasJournal(e[L"Number"]));
  ASSERT_TRUE(e.helper.Optimize(e[L"Number"], true).ok);
  EXPECT_EQ(m.Text(HKEY_CURRENT_USER_, kKey, L"Dw"), L"2");
}

TEST(TuneupEngineJournal, RevertWritesOnlyTheItemsOwnValues) {
  // A journal edited to name another value: the revert leaves that value alone.
  TuneupMachine m(std::wstring(kRegKey) + L"\"Dw\"=dword:00000026\n");
  m.temp.WriteText(L"j.ini",
                   L"[Number]\r\nValues=2\r\n"
                   L"Root0=HKEY_LOCAL_MACHINE\r\nKey0=SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\r\n"
                   L"Name0=Evil\r\nPresent0=1\r\nType0=1\r\nData0=41,00,00,00\r\n"
                   L"Root1=HKEY_CURRENT_USER\r\nKey1=Software\\Tune\r\nName1=Dw\r\nPresent1=1\r\nType1=4\r\n"
                   L"Data1=07,00,00,00\r\n",
                   TextEncoding::Utf8);
  Engine e(m, kRows, m.temp / L"j.ini");
  const TOptResult r = e.helper.Optimize(e[L"Number"], true);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"Evil"));
  EXPECT_EQ(m.Text(HKEY_CURRENT_USER_, kKey, L"Dw"), L"7");   // the item's own value is restored
}
