/*
 * Reads the tuneup catalogue, an INI text, into the items that suit this machine. LoadOptItems
 * walks the "Root0", "Root1" sections for the categories, then each category's numbered item
 * sections, whose numbered keys become registry rows. The small parsers above it turn the text
 * fields into enums, version sets and per-version defaults; they do not report errors but fall
 * back to a fixed value, so a misspelt catalogue entry still loads with a different meaning.
 */
#include "tuneup/OptCatalogue.h"

#include <array>

#include "registry/RegHelpers.h"
#include "registry/RegPaths.h"
#include "shell/Codec.h"
#include "shell/Language.h"
#include "shell/Text.h"

// Declared outside the namespace, so the definitions must be global too. They also need external
// linkage: a const array defined without "extern" or a prior declaration is private to its source
// file and would not link.
extern const unsigned char kOptCfgBytes[];
extern const std::size_t kOptCfgSize;

namespace hw {
namespace {

struct TCategoryRow {
  const wchar_t* name;
  TCategory category;
  const wchar_t* caption;
};
constexpr std::array<TCategoryRow, 6> kCategories{{
    {L"BootSpeedup", crBoot, L"Boot/Shutdown Speedup"},
    {L"SystemSpeedup", crSysSpeed, L"System Speedup"},
    {L"NetworkSpeedup", crNetWork, L"Network Speedup"},
    {L"SystemStable", crStable, L"System Stability"},
    {L"SSDSpeedup", crSSD, L"SSD Optimize"},
    {L"Systemsecurity", crSysecurity, L"Systemsecurity"},
}};

// The whole text must match, in any letter case; "[osAll,osXP]" is treated as an ordinary list.
bool IsOsAllText(std::wstring_view text) { return ToLower(text) == L"[osall]"; }

// The catalogue's bracket lists, "[a,b,c]", split into exactly `groups`
// comma-separated parts, as a search for the pattern anywhere in the text.
// Version lists take parts without commas that are not empty, so a list
// with more or fewer parts does not match; default lists take any parts,
// the earlier ones greedy, so extra commas stay in the first part.
bool SplitVersionList(std::wstring_view text, std::size_t groups, std::vector<std::wstring>& parts) {
  for (std::size_t open = text.find(L'['); open != std::wstring_view::npos; open = text.find(L'[', open + 1)) {
    // A bracket that failed to match may have left some parts behind.
    parts.clear();
    std::size_t pos = open + 1;
    bool ok = true;
    for (std::size_t g = 0; g + 1 < groups && ok; ++g) {
      const std::size_t comma = text.find(L',', pos);
      // Rejects an empty part as well as a missing comma.
      ok = comma != std::wstring_view::npos && comma > pos;
      if (ok) {
        parts.emplace_back(text.substr(pos, comma - pos));
        pos = comma + 1;
      }
    }
    if (!ok) continue;
    // The last part runs to the last "]" before the next comma (greedy).
    const std::size_t comma = text.find(L',', pos);
    const std::wstring_view rest = text.substr(pos, comma == std::wstring_view::npos ? text.npos : comma - pos);
    const std::size_t close = rest.rfind(L']');
    if (close == std::wstring_view::npos || close == 0) continue;
    parts.emplace_back(rest.substr(0, close));
    return true;
  }
  return false;
}

// With two groups, "[a,b,c]" gives "a,b" and "c". `groups` must be at least 1, because groups - 1
// is unsigned and would wrap. Unlike SplitVersionList, this leaves `parts` untouched when it
// fails.
bool SplitAnyList(std::wstring_view text, std::size_t groups, std::vector<std::wstring>& parts) {
  const std::size_t open = text.find(L'[');
  const std::size_t close = text.rfind(L']');
  if (open == std::wstring_view::npos || close == std::wstring_view::npos || close <= open) return false;
  const std::wstring_view inner = text.substr(open + 1, close - open - 1);
  // Greedy parts: the split falls on the last groups-1 commas.
  std::vector<std::size_t> commas;
  for (std::size_t i = 0; i < inner.size(); ++i)
    if (inner[i] == L',') commas.push_back(i);
  if (commas.size() < groups - 1) return false;
  parts.clear();
  std::size_t start = 0;
  for (std::size_t c = commas.size() - (groups - 1); c < commas.size(); ++c) {
    parts.emplace_back(inner.substr(start, commas[c] - start));
    start = commas[c] + 1;
  }
  parts.emplace_back(inner.substr(start));
  return true;
}

}  // namespace

// Spaces around the name are ignored but letter case counts, so "bootspeedup" ends up in the
// fallback category.
TCategory NameToCategory(std::wstring_view name) {
  const std::wstring t = Trim(name);
  for (const TCategoryRow& c : kCategories)
    if (t == c.name) return c.category;
  return crSysSpeed;
}

std::wstring CategoryToName(TCategory category) {
  for (const TCategoryRow& c : kCategories)
    if (c.category == category) return c.name;
  return L"SystemSpeedup";
}

std::wstring CategoryDefaultCaption(std::wstring_view name) {
  for (const TCategoryRow& c : kCategories)
    if (name == c.name) return c.caption;
  return std::wstring(name);
}

// "osWin11" has no row of its own: it is reached through the fallback, together with any name that
// is not in the table.
TWinVersion ParseWinVersion(std::wstring_view name) {
  static constexpr std::array<std::pair<const wchar_t*, TWinVersion>, 7> kNames{{
      {L"osAll", osAll}, {L"os2K", os2K}, {L"osXP", osXP}, {L"osVista", osVista},
      {L"osWin7", osWin7}, {L"osWin8", osWin8}, {L"osWin10", osWin10}}};
  const std::wstring t = Trim(name);
  for (const auto& [text, v] : kNames)
    if (t == text) return v;
  return osWin11;
}

TOSSet ParseOSSet(std::wstring_view text) {
  // Six characters is the shortest list possible, such as "[osXP]".
  if (text.size() < 6) return 0;
  if (IsOsAllText(text)) return OSBitOf(osAll);
  std::vector<std::wstring> parts;
  // At most one group count fits a plain list. "[osXP,osVista]" fails with one group, because no
  // "]" comes before the comma, and matches with two. A list of seven or more versions matches
  // none and gives the empty set, which LoadOptItems then drops.
  for (std::size_t groups = 1; groups <= 6; ++groups) {
    if (!SplitVersionList(text, groups, parts)) continue;
    TOSSet set = 0;
    for (const std::wstring& p : parts) set |= OSBitOf(ParseWinVersion(p));
    return set;
  }
  return 0;
}

// The match is exact, without trimming; an empty or unknown text means no restriction.
TOSBit ParseOSBit(std::wstring_view text) {
  if (text == L"bit32") return bit32;
  if (text == L"bit64") return bit64;
  return bitAll;
}

ATOSDefaultValue ParseOSDefaults(std::wstring_view osText, std::wstring_view defaultText) {
  ATOSDefaultValue out;
  // Empty or one-character text has no room for a bracket pair, so the row gets no defaults.
  if (defaultText.size() <= 1) return out;
  if (IsOsAllText(osText)) {
    // For all versions the text is one value, commas included: "[1,2]" becomes "1,2".
    std::wstring_view v = defaultText;
    if (v.starts_with(L'[')) v.remove_prefix(1);
    if (v.ends_with(L']')) v.remove_suffix(1);
    out.push_back({osAll, std::wstring(v)});
    return out;
  }
  std::vector<std::wstring> parts, versions;
  // Counting down finds the largest number of parts, up to six: "[0,1]" has one comma, fails for
  // six to three and splits at two. Text without brackets fails for every count and leaves the
  // result empty.
  for (std::size_t groups = 6; groups >= 1; --groups) {
    if (!SplitAnyList(defaultText, groups, parts)) continue;
    for (const std::wstring& p : parts) out.push_back({osAll, p});
    if (groups <= 4) {
      // If the version list has fewer parts than there are defaults, the split fails and they all
      // keep osAll.
      if (SplitAnyList(osText, groups, versions))
        for (std::size_t n = 0; n < groups; ++n) out[n].OSName = ParseWinVersion(versions[n]);
    } else {
      // Five (or six) defaults stand for the versions from 2000 on by position.
      static constexpr TWinVersion kByPosition[] = {os2K, osXP, osVista, osWin7, osWin8, osWin10};
      // Six is the largest group count tried, so the index stays inside the table.
      for (std::size_t n = 0; n < out.size(); ++n) out[n].OSName = kByPosition[n];
    }
    return out;
  }
  return out;
}

std::uint32_t KeyTypeFromCode(std::int32_t code) {
  switch (code) {
    case 1: return regtype::Sz;
    case 2: return regtype::Dword;
    case 3: return regtype::Binary;
    case 4: return regtype::Qword;
    default: return regtype::None;
  }
}

void LoadOptItems(const TMemIniFile& ini, TOptItemList& list, const TCatalogueMachine& machine) {
  const int categories = ini.ReadInteger(L"Root", L"Count", 0);
  for (int i = 0; i < categories; ++i) {
    const std::wstring root = L"Root" + std::to_wstring(i);
    const std::wstring name = ini.ReadString(root, L"Name", L"");
    // An empty name or a zero item count ends the whole load, not just this category, so the
    // categories must be numbered without gaps.
    if (name.empty()) break;
    if (name == L"SSDSpeedup" && !machine.hasSSD) continue;
    const TCategory category = NameToCategory(name);
    const int count = ini.ReadInteger(root, L"Count", 0);
    if (count == 0) break;
    for (int j = count - 1; j >= 0; --j) {
      const std::wstring section = name + std::to_wstring(j);
      if (machine.hasSSD && ini.ReadInteger(section, L"HideSSD", 0) == 1) continue;
      auto item = std::make_unique<TOptItem>();
      item->Optimized = true;
      item->TranName = ini.ReadString(section, L"TranName", L"");
      // The cheap name test comes first because the probe starts PowerShell when it is
      // ProbePUAProtection; a missing probe keeps the item.
      if (item->TranName == L"PUA" && machine.probePUA && machine.probePUA() == 3) continue;
      // Hibernation that is already off leaves nothing to offer. A missing value reads as -1, so
      // the item stays.
      if (item->TranName.starts_with(L"DisableHibernate") &&
          RegReadIntegerDef(HKEY_LOCAL_MACHINE_, L"SYSTEM\\CurrentControlSet\\Control\\Power", L"HibernateEnabled",
                            true, -1) == 0)
        continue;
      item->LongName = Translate(L"Tuneup", item->TranName, ini.ReadString(section, L"DefaultTran", L""));
      item->Recommended = ini.ReadBool(section, L"Recommended", false);
      item->Checked = item->Recommended;
      item->Category = category;
      const std::wstring osText = ini.ReadString(section, L"OS", L"");
      item->OS = ParseOSSet(osText);
      item->OSBit = ParseOSBit(ini.ReadString(section, L"OSBit", L""));
      // A section without a count has one row, read from the keys ending in 0.
      const int rows = ini.ReadInteger(section, L"Count", 1);
      for (int k = rows - 1; k >= 0; --k) {
        const std::wstring n = std::to_wstring(k);
        TRegItem row;
        row.RootKey = RootKeyFromName(ini.ReadString(section, L"RootKey" + n, L"HKEY_LOCAL_MACHINE"));
        row.Key = ini.ReadString(section, L"Key" + n, L"");
        row.Value = ini.ReadString(section, L"Value" + n, L"");
        row.Data = ini.ReadString(section, L"Data" + n, L"");
        row.Default = ParseOSDefaults(osText, ini.ReadString(section, L"Default" + n, L""));
        row.KeyType = KeyTypeFromCode(ini.ReadInteger(section, L"KeyType" + n, 0));
        item->RegItem.push_back(std::move(row));
      }
      // An item with an empty version set, from a missing or unreadable OS text, fails both tests
      // and is dropped.
      if (!OSSetHas(item->OS, osAll) && !OSSetHas(item->OS, machine.version)) continue;
      if (!(item->OSBit == bitAll || (item->OSBit == bit64 && machine.isWin64))) continue;
      list.push_back(std::move(item));
    }
  }
}

std::wstring EmbeddedCatalogueText() { return DecodeText(kOptCfgBytes, kOptCfgSize); }

}  // namespace hw
