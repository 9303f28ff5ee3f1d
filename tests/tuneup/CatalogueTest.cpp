// The catalogue: its grammar, the shipped content and the filters that
// decide which items a machine is offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tuneup/OptCatalogue.h"
#include "tuneup/TuneupFixture.h"

using namespace hw;
using namespace hw::test;

namespace {

// The expected mask has one bit for each version, so neither order nor repetition in the list
// matters.
TOSSet Set(std::initializer_list<TWinVersion> vs) {
  TOSSet s = 0;
  for (TWinVersion v : vs) s |= OSBitOf(v);
  return s;
}

// Keeps the order of the list, so comparing the whole result also checks the order in which items
// were loaded.
std::vector<std::wstring> Names(const TOptItemList& list) {
  std::vector<std::wstring> out;
  for (const auto& i : list) out.push_back(i->TranName);
  return out;
}

bool Has(const TOptItemList& list, std::wstring_view name) {
  return std::any_of(list.begin(), list.end(), [&](const auto& i) { return i->TranName == name; });
}

// The list keeps ownership: the pointer is good only while the list holds the item. It is null
// when no item has the name.
const TOptItem* Item(const TOptItemList& list, std::wstring_view name) {
  for (const auto& i : list)
    if (i->TranName == name) return i.get();
  return nullptr;
}

// Version, bitness and disk come from the arguments, but the loader also looks at the registry for
// some items, so the callers set up a TuneupMachine first. The null last member is the callback
// for the protection state, which the last test supplies.
TOptItemList LoadShipped(TWinVersion v, bool win64, bool ssd) {
  TOptItemList list;
  TMemIniFile ini;
  ini.SetText(EmbeddedCatalogueText());
  LoadOptItems(ini, list, {v, win64, ssd, nullptr});
  return list;
}

}  // namespace

TEST(TuneupCatalogueParse, VersionLists) {
  struct Case {
    const wchar_t* text;
    // Zero means that no version could be read. There is no error to catch, and the loader leaves
    // out an item with such a set, as NoOS and Broken show further down.
    TOSSet want;
  } cases[] = {
      {L"[osAll]", Set({osAll})},
      {L"[OSALL]", Set({osAll})},
      {L"[os2K,osXP]", Set({os2K, osXP})},
      {L"[osWin10, osWin11]", Set({osWin10, osWin11})},
      {L"[os2K,osXP,osVista]", Set({os2K, osXP, osVista})},
      {L"[osWin7,osWin8]", Set({osWin7, osWin8})},
      {L"[osVista,osFuture]", Set({osVista, osWin11})},   // an unknown name counts as the newest
      {L"x [osXP] y", Set({osXP})},                      // found anywhere in the text
      {L"[osXP]", Set({osXP})},
      {L"[os2]", 0},                                      // shorter than six characters
      {L"", 0},
      {L"osXP,osWin7", 0},                                // no brackets
      {L"[a,b,c,d,e,f,g]", 0},                            // seven names: no pattern fits
      {L"[,osXP]", 0},                                    // an empty name
  };
  for (const Case& c : cases) EXPECT_EQ(ParseOSSet(c.text), c.want) << std::wstring(c.text);
}

// The default text cannot be read without the version text. Under [osAll] the brackets hold one
// value, commas included, so [10,10] is a single default; under [osXP] the text [1,2] is two.
// Where both lists have the same length they are paired by position.
TEST(TuneupCatalogueParse, DefaultLists) {
  struct Case {
    const wchar_t* os;
    const wchar_t* defaults;
    std::vector<std::pair<TWinVersion, std::wstring>> want;
  } cases[] = {
      {L"[osAll]", L"[1E,00,00,00]", {{osAll, L"1E,00,00,00"}}},
      {L"[osAll]", L"[10,10]", {{osAll, L"10,10"}}},
      {L"[osAll]", L"[nil]", {{osAll, L"nil"}}},
      {L"[osWin10, osWin11]", L"[nil,nil]", {{osWin10, L"nil"}, {osWin11, L"nil"}}},
      {L"[os2K,osXP]", L"[0,0]", {{os2K, L"0"}, {osXP, L"0"}}},
      {L"[os2K,osXP,osVista]", L"[nil,nil,nil]", {{os2K, L"nil"}, {osXP, L"nil"}, {osVista, L"nil"}}},
      // One default under a list of versions: the whole list is read as one (unknown) name.
      {L"[osWin10, osWin11]", L"[x]", {{osWin11, L"x"}}},
      // Fewer versions than defaults: the entries keep "every version".
      {L"[osXP]", L"[1,2]", {{osAll, L"1"}, {osAll, L"2"}}},
      // Five defaults stand for 2000 to 8 by position, whatever the OS text says.
      {L"[osWin10]", L"[1,2,3,4,5]", {{os2K, L"1"}, {osXP, L"2"}, {osVista, L"3"}, {osWin7, L"4"}, {osWin8, L"5"}}},
      {L"[osXP]", L"", {}},
      {L"[osXP]", L"[", {}},
      {L"[osXP]", L"no brackets", {}},
  };
  for (const Case& c : cases) {
    const ATOSDefaultValue got = ParseOSDefaults(c.os, c.defaults);
    // The sizes must agree before the loop, which uses the index of one list to read the other.
    ASSERT_EQ(got.size(), c.want.size()) << std::wstring(c.defaults);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].OSName, c.want[i].first) << std::wstring(c.defaults) << " #" << i;
      EXPECT_EQ(got[i].Value, c.want[i].second) << std::wstring(c.defaults) << " #" << i;
    }
  }
}

TEST(TuneupCatalogueParse, NamesAndCodes) {
  // Spaces around the name are dropped but its case counts, and a name that matches nothing stands
  // for the newest version. The list parser is more lenient with osAll, since it accepts [OSALL].
  EXPECT_EQ(ParseWinVersion(L" osVista "), osVista);
  EXPECT_EQ(ParseWinVersion(L"osxp"), osWin11);   // compared exactly
  EXPECT_EQ(ParseOSBit(L"bit64"), bit64);
  EXPECT_EQ(ParseOSBit(L"bit32"), bit32);
  // Text that matches neither name exactly means no restriction to one bitness, rather than an
  // error.
  EXPECT_EQ(ParseOSBit(L"BIT64"), bitAll);
  EXPECT_EQ(NameToCategory(L" NetworkSpeedup "), crNetWork);
  // An unknown category name falls back to system speed, so callers always get a usable category.
  EXPECT_EQ(NameToCategory(L"Unknown"), crSysSpeed);
  // The spelling is the one the shipped catalogue uses for this root, so the two have to change
  // together.
  EXPECT_EQ(CategoryToName(crSysecurity), L"Systemsecurity");
  EXPECT_EQ(CategoryDefaultCaption(L"SystemStable"), L"System Stability");
  // A name without a caption of its own is shown as it is.
  EXPECT_EQ(CategoryDefaultCaption(L"Other"), L"Other");
  // The catalogue numbers its types differently from the registry: code 2 becomes 4, a dword, and
  // code 4 becomes 11, a 64-bit number. Codes outside 1 to 4 give 0, no type.
  const std::map<int, std::uint32_t> codes{{0, 0}, {1, 1}, {2, 4}, {3, 3}, {4, 11}, {5, 0}, {-1, 0}};
  for (auto [code, type] : codes) EXPECT_EQ(KeyTypeFromCode(code), type) << code;
}

TEST(TuneupCatalogueShipped, CategoriesAndCounts) {
  TMemIniFile ini;
  ini.SetText(EmbeddedCatalogueText());
  // The order matters, since entry i is compared with section Root0, Root1 and so on. Adding or
  // removing an item in the shipped text means changing its count here, the total of 56, and
  // possibly the counts per machine further down.
  const std::vector<std::pair<std::wstring, int>> want{{L"BootSpeedup", 5},   {L"SystemStable", 7},
                                                       {L"SystemSpeedup", 21}, {L"NetworkSpeedup", 11},
                                                       {L"SSDSpeedup", 6},     {L"Systemsecurity", 6}};
  ASSERT_EQ(ini.ReadInteger(L"Root", L"Count", 0), 6);
  int total = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::wstring root = L"Root" + std::to_wstring(i);
    EXPECT_EQ(ini.ReadString(root, L"Name", L""), want[i].first);
    EXPECT_EQ(ini.ReadInteger(root, L"Count", 0), want[i].second) << want[i].first;
    // Item sections are named after the category plus an index from 0, so BootSpeedup with a count
    // of 5 needs BootSpeedup0 to BootSpeedup4. A gap in the numbering fails here.
    for (int j = 0; j < want[i].second; ++j)
      EXPECT_TRUE(ini.SectionExists(want[i].first + std::to_wstring(j))) << want[i].first << j;
    total += want[i].second;
  }
  EXPECT_EQ(total, 56);
}

TEST(TuneupCatalogueShipped, SampleRowsOfEachType) {
  // Windows 10 64-bit with a solid-state disk: every item of the sample is offered.
  TuneupMachine m(L"", kWin10);
  const TOptItemList list = LoadShipped(osWin10, true, true);
  struct Row {
    const wchar_t* item;
    std::size_t row;   // index in the item's array (rows stand in reverse order)
    RegHandle root;
    const wchar_t* key;
    const wchar_t* value;
    const wchar_t* data;
    std::uint32_t type;
    std::vector<std::pair<TWinVersion, std::wstring>> defaults;
  } rows[] = {
      {L"DisableDefragBoot", 0, HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Microsoft\\Dfrg\\BootOptimizeFunction", L"Enable",
       L"n", regtype::Sz, {{osAll, L"nil"}}},
      {L"StickyKeys", 0, HKEY_CURRENT_USER_, L"Control Panel\\Accessibility\\StickyKeys", L"Flags", L"506",
       regtype::Sz, {{osAll, L"510"}}},
      {L"RemoveShotcut", 0, HKEY_CURRENT_USER_, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", L"link",
       L"00,00,00,00", regtype::Binary, {{osAll, L"1E,00,00,00"}}},
      {L"NetworkThrottlingIndex", 0, HKEY_LOCAL_MACHINE_,
       L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile", L"NetworkThrottlingIndex", L"-1",
       regtype::Dword, {{osAll, L"10,10"}}},
      {L"DownloadMode", 0, HKEY_USERS_,
       L"S-1-5-20\\Software\\Microsoft\\Windows\\CurrentVersion\\DeliveryOptimization\\Settings", L"DownloadMode", L"0",
       regtype::Dword, {{osWin10, L"1"}, {osWin11, L"1"}}},
      {L"OptDNS", 4, HKEY_LOCAL_MACHINE_, L"System\\CurrentControlSet\\Services\\Dnscache\\Parameters",
       L"negativesoacachetime", L"0", regtype::Dword, {{osAll, L"nil"}}},
      {L"OptDNS", 0, HKEY_LOCAL_MACHINE_, L"System\\CurrentControlSet\\Services\\Dnscache\\Parameters",
       L"maxnegativecachettl", L"0", regtype::Dword, {{osAll, L"nil"}}},
      {L"OptDiskSystem", 0, HKEY_LOCAL_MACHINE_, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
       L"AutoChkTimeOut", L"5", regtype::Dword, {{osAll, L"nil"}}},
      {L"LockScreenToastEnabled", 1, HKEY_CURRENT_USER_,
       L"Software\\Microsoft\\Windows\\CurrentVersion\\PushNotifications", L"LockScreenToastEnabled", L"0",
       regtype::Dword, {{osWin10, L"1"}, {osWin11, L"1"}}},
  };
  for (const Row& r : rows) {
    const TOptItem* item = Item(list, r.item);
    ASSERT_NE(item, nullptr) << std::wstring(r.item);
    // Stops the test before the row is read, as an item with too few rows would otherwise be
    // indexed past its end.
    ASSERT_LT(r.row, item->RegItem.size()) << std::wstring(r.item);
    const TRegItem& row = item->RegItem[r.row];
    EXPECT_EQ(row.RootKey, r.root) << std::wstring(r.item);
    EXPECT_EQ(row.Key, r.key) << std::wstring(r.item);
    EXPECT_EQ(row.Value, r.value) << std::wstring(r.item);
    // Data is still the catalogue's text at this point, such as -1 for a dword or 00,00,00,00 for
    // binary; loading does not convert it.
    EXPECT_EQ(row.Data, r.data) << std::wstring(r.item);
    EXPECT_EQ(row.KeyType, r.type) << std::wstring(r.item);
    // An entry for osAll is one default for every version, while DownloadMode carries two, one
    // each for Windows 10 and 11. The sizes are settled first because the loop indexes both lists.
    ASSERT_EQ(row.Default.size(), r.defaults.size()) << std::wstring(r.item);
    for (std::size_t i = 0; i < row.Default.size(); ++i) {
      EXPECT_EQ(row.Default[i].OSName, r.defaults[i].first) << std::wstring(r.item);
      EXPECT_EQ(row.Default[i].Value, r.defaults[i].second) << std::wstring(r.item);
    }
  }
  // The loop above has already asserted that this item and StickyKeys are found, so the pointers
  // are used without another test.
  const TOptItem* dl = Item(list, L"DownloadMode");
  EXPECT_EQ(dl->OSBit, bit64);
  EXPECT_FALSE(dl->Recommended);
  EXPECT_EQ(dl->Category, crSysecurity);
  EXPECT_TRUE(Item(list, L"StickyKeys")->Recommended);
  EXPECT_TRUE(Item(list, L"StickyKeys")->Checked);   // ticked as recommended
}

// The count covers the whole offer, while the names catch one item taking the place of another. On
// 64-bit Windows 7 a solid-state disk raises the count only from 44 to 47, because items such as
// BootPartition go as others come. On Windows 10 the step from 32 to 64 bits adds one item,
// DownloadMode.
TEST(TuneupCatalogueShipped, OfferedItemsByMachine) {
  struct Case {
    TWinVersion version;
    bool win64, ssd;
    std::size_t count;
    std::vector<const wchar_t*> present, absent;
  } cases[] = {
      {osXP, false, false, 46, {L"BootDelay", L"OptIEConnection", L"BootPartition"},
       {L"DisableInsiderBuilds", L"EnableTRIM", L"DownloadMode"}},
      {osVista, true, false, 45, {L"OptIEConnection"}, {L"BootDelay", L"DisableSuperPrefetch"}},
      {osWin7, true, false, 44, {L"PrefetchParameters", L"OptDiskIdle"}, {L"OptIEConnection", L"DisableHibernate"}},
      {osWin7, true, true, 47, {L"DisableSuperPrefetch", L"DisableHibernate", L"EnableTRIM"},
       {L"BootPartition", L"PrefetchParameters", L"OptDiskIdle"}},
      {osWin8, false, true, 47, {L"DisableSuperPrefetch"}, {L"DownloadMode"}},
      {osWin10, true, false, 48, {L"DownloadMode", L"DataCollection", L"DisableInsiderBuilds"}, {L"BootDelay"}},
      {osWin10, false, false, 47, {L"DataCollection"}, {L"DownloadMode"}},
      {osWin11, true, true, 50, {L"DownloadMode", L"EnableTRIM"}, {L"DisableSuperPrefetch", L"OptDiskIdle"}},
      // A version the table does not know: only the items for every version.
      {osAll, true, false, 44, {L"ErrorReport"}, {L"BootDelay", L"DataCollection"}},
  };
  for (const Case& c : cases) {
    // Each case gets its own machine, because the offer also depends on the registry: a
    // HibernateEnabled value of 0 would take DisableHibernate out of the list.
    TuneupMachine m;
    const TOptItemList list = LoadShipped(c.version, c.win64, c.ssd);
    EXPECT_EQ(list.size(), c.count) << "version " << c.version << " ssd " << c.ssd << " 64 " << c.win64;
    for (const wchar_t* n : c.present) EXPECT_TRUE(Has(list, n)) << std::wstring(n) << " on " << c.version;
    for (const wchar_t* n : c.absent) EXPECT_FALSE(Has(list, n)) << std::wstring(n) << " on " << c.version;
  }
}

// Categories keep the order of the text, but the items inside each one, and the rows inside each
// item, run from the highest index down to 0.
TEST(TuneupCatalogueShipped, ItemsArriveHighestIndexFirstWithRowsReversed) {
  TuneupMachine m;
  const std::vector<std::wstring> names = Names(LoadShipped(osWin7, true, false));
  const auto first = std::find(names.begin(), names.end(), L"RemoveShotcut");
  const auto last = std::find(names.begin(), names.end(), L"ErrorReport");
  ASSERT_NE(first, names.end());
  EXPECT_EQ(*(first - 1), L"AutoKill");   // the previous category ends with its index 0
  // A distance of 20 spans 21 items, as many as SystemSpeedup has in the text, so none of them is
  // filtered out on this machine.
  EXPECT_EQ(last - first, 20);
  EXPECT_EQ(names.front(), L"PrefetchParameters");
  const TOptItemList list = LoadShipped(osWin7, true, false);
  const TOptItem* timeOut = Item(list, L"TimeOut");
  ASSERT_EQ(timeOut->RegItem.size(), 4u);
  // With four rows, the front one is row 3 of the text and the back one is row 0.
  EXPECT_EQ(timeOut->RegItem.front().Value, L"LowLevelHooksTimeout");
  EXPECT_EQ(timeOut->RegItem.back().Value, L"WaitToKillAppTimeout");
}

TEST(TuneupCatalogueLoad, MalformedTextIsSkippedNotFatal) {
  TuneupMachine m;
  // The sections bend the grammar in different ways: NoOS has no version list, Broken has an
  // unclosed one and a count that is no number, and Mystery is no known category. NeverRead is
  // well formed, so its absence can only come from the empty category before it.
  const TMemIniFile ini = Catalogue(LR"([Root]
Count=4
[Root0]
Name=SystemSpeedup
Count=3
[SystemSpeedup0]
TranName=Good
OS=[osAll]
Count=2
Key0=A
Value0=V
Data0=1
KeyType0=2
KeyType1=99
[SystemSpeedup1]
TranName=NoOS
[SystemSpeedup2]
TranName=Broken
OS=[osAll
Count=lots
Default0=[
RootKey0=HKEY_NOWHERE
[Root1]
Name=Mystery
Count=1
[Mystery0]
TranName=Odd
OS=[osAll]
OSBit=bit32
[Root2]
Name=NetworkSpeedup
Count=0
[Root3]
Name=SystemStable
Count=1
[SystemStable0]
TranName=NeverRead
OS=[osAll]
)");
  TOptItemList list;
  LoadOptItems(ini, list, {osWin7, true, false, nullptr});
  // NoOS and Broken have no versions; Odd is 32-bit only, which no rule admits;
  // the empty NetworkSpeedup category ends the loading.
  ASSERT_EQ(Names(list), std::vector<std::wstring>{L"Good"});
  const TOptItem& good = *list.front();
  // Count decides how many rows there are: row 1 exists although the text gives only its type
  // code. Rows are reversed, so it stands at index 0 and the complete row 0 at index 1.
  ASSERT_EQ(good.RegItem.size(), 2u);
  EXPECT_EQ(good.RegItem[0].KeyType, regtype::None);   // unknown code
  EXPECT_EQ(good.RegItem[0].RootKey, HKEY_LOCAL_MACHINE_);   // missing root: the default
  EXPECT_TRUE(good.RegItem[0].Default.empty());
  EXPECT_EQ(good.RegItem[1].KeyType, regtype::Dword);
  EXPECT_EQ(good.Category, crSysSpeed);
  EXPECT_TRUE(good.Optimized);
}

TEST(TuneupCatalogueLoad, HibernateAndProtectionItemsDependOnTheMachine) {
  const std::wstring text = LR"([Root]
Count=1
[Root0]
Name=SystemSpeedup
Count=2
[SystemSpeedup0]
TranName=DisableHibernate
OS=[osAll]
[SystemSpeedup1]
TranName=PUA
OS=[osAll]
)";
  // DisableHibernate goes only when HibernateEnabled is 0; a missing value counts as enabled. PUA
  // is offered when the callback answers 0 or 1 and not when it answers 3. The second and third
  // cases each remove one item, which shows that the two rules work independently.
  struct Case {
    const wchar_t* reg;
    int pua;
    std::vector<std::wstring> want;
  } cases[] = {
      {L"", 1, {L"PUA", L"DisableHibernate"}},
      {L"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Power]\n\"HibernateEnabled\"=dword:00000000\n", 0,
       {L"PUA"}},
      {L"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Power]\n\"HibernateEnabled\"=dword:00000001\n", 3,
       {L"DisableHibernate"}},
  };
  for (const Case& c : cases) {
    // The registry content has to be in place before loading, since the filter reads it then.
    TuneupMachine m(c.reg);
    TOptItemList list;
    int asked = 0;
    LoadOptItems(Catalogue(text), list, {osWin7, true, false, [&] { ++asked; return c.pua; }});
    // PUA comes first where both are offered, because index 1 is loaded before index 0.
    EXPECT_EQ(Names(list), c.want) << c.pua;
    // The callback runs once per load, whether or not its answer keeps the item.
    EXPECT_EQ(asked, 1);
  }
}
