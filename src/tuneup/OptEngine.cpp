/*
 * Finds which tuneup items still differ from their optimized state, applies them and puts them
 * back. Construction builds the item list; a search then sets Optimized on each item from a live
 * probe or a comparison of its registry rows. An apply or revert branches on TranName to a
 * command, a power plan call or the generic row writer. Before an apply changes the system, the
 * present state goes into the journal, and a failed record stops the apply. A revert prefers that
 * record and otherwise uses defaults, except for the static address, which needs the record.
 */
#include "tuneup/OptEngine.h"

#include <algorithm>

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "shell/Processes.h"
#include "shell/SystemFlags.h"
#include "shell/Text.h"
#include "tuneup/MachineDetect.h"
#include "tuneup/OptCatalogue.h"
#include "tuneup/OptCommands.h"
#include "tuneup/TuneupPorts.h"

namespace hw {
namespace {

// The first is what an apply writes and the search expects, the second what a default revert
// writes. Both replace the row's text wherever NtfsAsQword holds.
constexpr std::int64_t kNtfsLastAccessOn = 0x80000001LL, kNtfsLastAccessDefault = 0x80000002LL;

// Empty text counts as nil, so such a default deletes the value on revert instead of writing an
// empty string.
bool IsNilText(std::wstring_view t) { return t.empty() || ToLower(t) == L"nil"; }
bool IsStringType(std::uint32_t t) { return t == regtype::None || t == regtype::Sz || t == regtype::ExpandSz; }
bool IsNumberType(std::uint32_t t) { return t == regtype::Dword || t == regtype::Qword; }
bool IsIoPageLockLimit(std::wstring_view name) { return ToLower(name) == L"iopagelocklimit"; }
// Windows 10 1803 keeps the last-access setting as a 64-bit value with the system-managed bit.
bool NtfsAsQword(std::wstring_view name) {
  return name == L"NtfsDisableLastAccessUpdate" && IsWinVersionAtLeast(10, 0, 17134);
}

// The caller's figure is used only above 1000 MiB of memory: 768 MiB gives 0x4000000 whatever is
// passed in, and 512 MiB or less gives 0x1000000.
std::int32_t IoPageLockTier(std::int32_t large) {
  const std::uint64_t mib = GetPhysicalMemoryMiB();
  if (mib > 1000) return large;
  if (mib > 512) return 0x4000000;
  return 0x1000000;
}

// Parses in 64 bits and then narrows, so unsigned DWORD text fits: "4294967295" becomes -1, the
// same 32 bits that ReadInteger yields. On failure `out` keeps its old value.
bool ParseNumber(std::wstring_view text, std::int32_t& out) {
  std::int64_t v = 0;
  if (!TryParseInteger(Trim(text), v)) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

std::wstring RowName(const TRegItem& row) { return row.Key + L"\\" + row.Value; }

bool OpenRow(TOrvaRegistry& reg, const TRegItem& row) {
  reg.SetRootKey(row.RootKey);
  reg.SetAccess(RegAccessFor(row.Key, false));
  return reg.OpenKey(row.Key, true);
}

// Writes one text form of the row's type; false when the text does not fit the type.
void WriteTyped(TOrvaRegistry& reg, const TRegItem& row, const std::wstring& text, std::int64_t ntfsQword,
                TOptResult& r) {
  if (IsStringType(row.KeyType)) {
    reg.WriteString(row.Value, text);
  } else if (row.KeyType == regtype::Binary) {
    std::vector<std::uint8_t> bytes;
    try {
      // Bad hex is turned into a failure naming the row; registry exceptions pass on to the
      // handler in ApplyRows.
      bytes = HexTextToBytes(text);
    } catch (const std::invalid_argument&) {
      return r.Fail(RowName(row) + L": \"" + text + L"\" is not hexadecimal data");
    }
    reg.WriteBinaryData(row.Value, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  } else if (IsNumberType(row.KeyType)) {
    if (NtfsAsQword(row.Value)) return reg.WriteInt64(row.Value, ntfsQword);
    std::int32_t v = 0;
    if (!ParseNumber(text, v)) return r.Fail(RowName(row) + L": \"" + text + L"\" is not a number");
    reg.WriteInteger(row.Value, v);
  }
}

}  // namespace

std::wstring JournalId(const TOptItem& item) {
  return item.TranName.starts_with(L"powercfg") ? std::wstring(L"powercfg") : item.TranName;
}

void LoadCatalogue(TMemIniFile& ini) {
  std::wstring text = TuneupSystem().CatalogueResource();
  if (text.empty()) text = EmbeddedCatalogueText();
  ini.SetText(text);
}

// fSetup is declared before fJournal, so the moved setup is in place when its path is read.
// LoadItems needs fOS and the ignore list, hence it runs in the body.
TOptSettingsHelper::TOptSettingsHelper(const TMemIniFile& config, TOptSetup setup)
    : fOS(GetWinVersion()), fSetup(std::move(setup)), fJournal(fSetup.journalPath) {
  LoadItems(config);
}

TOptSettingsHelper::~TOptSettingsHelper() = default;

void TOptSettingsHelper::LoadItems(const TMemIniFile& config) {
  fRegItems.clear();
  TCatalogueMachine machine;
  machine.version = fOS;
  machine.isWin64 = Flags().isWin64;
  machine.hasSSD = HasSSD();
  machine.probePUA = ProbePUAProtection;
  LoadOptItems(config, fRegItems, machine);
  if (auto item = BuildIDECheckItem(fOS, fSetup.ignoreList)) fRegItems.push_back(std::move(item));
  if (fOS == os2K || fOS == osXP)
    if (auto item = BuildStaticIPItem(fSetup.ignoreList)) fRegItems.push_back(std::move(item));
  if (auto item = BuildPowerPlanItem()) fRegItems.push_back(std::move(item));
}

// Items start with Optimized false, so without the fSearched test each one would count as open
// before any search.
int TOptSettingsHelper::UnOptCount() const {
  if (!fSearched) return 0;
  return static_cast<int>(std::count_if(fRegItems.begin(), fRegItems.end(), [](const auto& i) { return !i->Optimized; }));
}

int TOptSettingsHelper::UnOptCountEx() const {
  if (!fSearched) return 0;
  return static_cast<int>(
      std::count_if(fRegItems.begin(), fRegItems.end(), [](const auto& i) { return !i->Optimized && i->Checked; }));
}

// The pointer stays owned by the list and is valid only as long as this helper; an index out of
// range gives null.
POptItem TOptSettingsHelper::Get(int index) const {
  return index >= 0 && index < Count() ? fRegItems[static_cast<std::size_t>(index)].get() : nullptr;
}

POptItem TOptSettingsHelper::Find(std::wstring_view tranName) const {
  for (const auto& i : fRegItems)
    if (IEquals(i->TranName, tranName)) return i.get();
  return nullptr;
}

bool TOptSettingsHelper::HasJournal(const TOptItem& item) const { return fJournal.Find(JournalId(item)).has_value(); }

void TOptSettingsHelper::SearchUnOptimizedItems() {
  for (auto& item : fRegItems) {
    // Holds only until the probe returns; an item whose probe throws stays at true.
    item->Optimized = true;
    item->Optimized = SearchItem(*item);
  }
  // Set after the full pass, so an interrupted first search leaves both counts at zero.
  fSearched = true;
}

bool TOptSettingsHelper::SearchItem(TOptItem& item) {
  const std::wstring& name = item.TranName;
  // True means nothing to do. The item is open only when all four conditions hold, so a laptop or
  // a machine without a RAS connection counts as optimized.
  if (name == L"StaticIP")
    return !(HasRasConnection() && HasDhcpAdapter() && !IsIPSet() && IsDesktopChassis());
  if (name.starts_with(L"powercfg")) return CheckPowerPlan(item);
  // Only a stored 0 settles it; a missing value reads as -1 and leaves the decision to the rows.
  if (name.starts_with(L"DisableHibernate") &&
      RegReadIntegerDef(HKEY_LOCAL_MACHINE_, L"SYSTEM\\CurrentControlSet\\Control\\Power", L"HibernateEnabled", true,
                        -1) == 0)
    return true;
  if (name == L"DEP") return ProbeDEPOptOut();
  if (name == L"PUA") return ProbePUAProtection() == 1;
  // Unreadable flags fall through to the registry rows, just as an apply does when it cannot set
  // them.
  if (name == L"StickyKeys")
    if (const auto flags = ReadStickyFlags()) return (*flags & kSkfHotkeyAvailable) == 0;
  return RowsMatch(item);
}

bool TOptSettingsHelper::RowsMatch(const TOptItem& item) {
  // An item not meant for this Windows version reports as optimized, which keeps it out of the
  // counts.
  if (!OSSetHas(item.OS, fOS) && item.OS != OSBitOf(osAll)) return true;
  for (const TRegItem& row : item.RegItem) {
    TOrvaRegistry reg;
    if (!OpenRow(reg, row)) continue;
    // A missing value decides the whole item at once: absence counts as optimized for these three
    // names and as open for others.
    if (!reg.ValueExists(row.Value))
      return row.Value == L"EnableSuperfetch" || row.Value == L"SmartScreenEnabled" ||
             row.Value == L"EnableWebContentEvaluation";
    // The type must match as well as the data: a string "1" does not satisfy a DWORD row that
    // wants 1.
    if (reg.GetDataTypeEx(row.Value) != row.KeyType) return false;
    if (IsStringType(row.KeyType)) {
      // Only the stored side is trimmed, so Data must carry no outer spaces; case does not matter
      // here, but it does for binary text below.
      if (ToLower(Trim(reg.ReadString(row.Value))) != ToLower(row.Data)) return false;
    } else if (row.KeyType == regtype::Binary) {
      if (Trim(reg.GetDataAsString(row.Value, false)) != row.Data) return false;
    } else if (IsNumberType(row.KeyType)) {
      const std::int32_t v = reg.ReadInteger(row.Value);
      if (IsIoPageLockLimit(row.Value)) {
        // Above 1000 MiB an apply writes the row's Data, so Data must equal 0x8000000 (134217728)
        // for the search to agree with it.
        if (v != IoPageLockTier(0x8000000)) return false;
      } else if (NtfsAsQword(row.Value)) {
        if (reg.ReadInteger64(row.Value) != kNtfsLastAccessOn) return false;
      } else {
        std::int32_t want = 0;
        if (ParseNumber(row.Data, want) && v != want) return false;
      }
    }
  }
  return true;
}

TOptResult TOptSettingsHelper::ApplyRows(const TOptItem& item, bool restore) {
  TOptResult r;
  for (const TRegItem& row : item.RegItem) {
    TOrvaRegistry reg;
    if (!OpenRow(reg, row)) {
      r.Fail(row.Key + L": the key cannot be opened for writing (error " + std::to_wstring(reg.LastError()) + L")");
      continue;
    }
    // The defaults also act as the version filter for an apply: a row listing only osXP is left
    // alone on other versions. JournalBefore uses the same test, so the record covers the values
    // written here.
    for (const TOSDefaultValue& d : row.Default) {
      if (d.OSName != fOS && d.OSName != osAll) continue;
      try {
        if (restore && IsNilText(d.Value)) {
          // A value that is already absent is at its default, so only a failed deletion is an
          // error.
          if (reg.ValueExists(row.Value) && !reg.DeleteValue(row.Value)) r.Fail(RowName(row) + L": cannot be deleted");
        } else if (restore) {
          // A value of another type is removed first, so the default does not land on data of the
          // wrong type.
          if (reg.ValueExists(row.Value) && reg.GetDataType(row.Value) != row.KeyType) reg.DeleteValue(row.Value);
          WriteTyped(reg, row, d.Value, kNtfsLastAccessDefault, r);
        } else if (IsIoPageLockLimit(row.Value)) {
          std::int32_t large = 0;
          if (!ParseNumber(row.Data, large)) r.Fail(RowName(row) + L": \"" + row.Data + L"\" is not a number");
          else reg.WriteInteger(row.Value, IoPageLockTier(large));
        } else {
          WriteTyped(reg, row, row.Data, kNtfsLastAccessOn, r);
        }
      } catch (const ERegistryException& e) {
        // The failure is noted and the loop goes on, so one refused value does not stop the
        // remaining rows.
        r.Fail(e.Message());
      }
    }
  }
  return r;
}

TOptResult TOptSettingsHelper::JournalBefore(const TOptItem& item, const std::wstring& state) {
  TOptResult r;
  // The first record wins. Applying twice must not replace the user's own values with the
  // optimized ones.
  if (!fJournal.Enabled() || fJournal.Find(JournalId(item))) return r;
  TJournalEntry e;
  e.state = state;
  for (const TRegItem& row : item.RegItem) {
    const bool written = std::any_of(row.Default.begin(), row.Default.end(),
                                     [&](const TOSDefaultValue& d) { return d.OSName == fOS || d.OSName == osAll; });
    if (written) e.values.push_back(TOptJournal::Capture(row.RootKey, row.Key, row.Value));
  }
  if (item.TranName == L"StaticIP") e.values = StaticIPValues();
  if (!fJournal.Record(JournalId(item), e))
    r.Fail(L"the undo journal " + fJournal.Path() + L" cannot be written: nothing was changed");
  return r;
}

TOptResult TOptSettingsHelper::RestoreFromJournal(const TOptItem& item, const TJournalEntry& e) {
  TOptResult r;
  // The journal lies in the user's data folder; a revert runs with the
  // program's rights, so it writes only the values this item changes.
  auto permitted = [&](const TJournalValue& v) {
    for (const TRegItem& row : item.RegItem)
      if (row.RootKey == v.root && IEquals(row.Key, v.key) && IEquals(row.Value, v.name)) return true;
    return item.TranName == L"StaticIP" && IsStaticIPValue(v);
  };
  for (const TJournalValue& v : e.values) {
    if (!permitted(v)) r.Fail(v.key + L"\\" + v.name + L": not a value of this item, left alone");
    else if (!TOptJournal::Put(v)) r.Fail(v.key + L"\\" + v.name + L": cannot be restored");
  }
  // The entry goes only after each value was put back, so a partly failed revert can be repeated.
  // The entry's state text is left to the caller.
  if (r.ok && !fJournal.Remove(JournalId(item))) r.Fail(L"the undo journal cannot be updated");
  return r;
}

TOptResult TOptSettingsHelper::Optimize(TOptItem& item, bool restore) {
  const std::wstring& name = item.TranName;
  const std::optional<TJournalEntry> journal = restore ? fJournal.Find(JournalId(item)) : std::nullopt;
  auto finish = [&](TOptResult r) {
    // An entry left behind after a successful revert would make the next JournalBefore skip
    // recording, hence the failure if it cannot be removed.
    if (restore && journal && r.ok && !fJournal.Remove(JournalId(item))) r.Fail(L"the undo journal cannot be updated");
    return r;
  };

  if (name == L"StaticIP") {
    if (restore) {
      if (!journal) {
        TOptResult r;
        r.Fail(L"the addresses before the change were not recorded: nothing was restored");
        return r;
      }
      return RestoreFromJournal(item, *journal);
    }
    TOptResult r = JournalBefore(item, L"");
    return r.ok ? SetStaticIP() : r;
  }
  // This item's row holds no registry path: Key is the plan a revert falls back to, Value the plan
  // an apply activates.
  if (name.starts_with(L"powercfg")) {
    if (item.RegItem.empty()) item.RegItem.push_back({HKEY_LOCAL_MACHINE_, kSchemeBalanced});   // a catalogue item without its row
    if (restore) {
      const std::wstring target = journal && !journal->state.empty() ? journal->state : item.RegItem.front().Key;
      return finish(SetPowerScheme(target));
    }
    std::wstring active;
    const std::uint32_t status = TuneupSystem().GetActiveScheme(active);
    if (status != 0 && item.RegItem.front().Value.empty()) {
      // No search could choose a target: the system does not tell its power plan.
      TOptResult r;
      r.Fail(L"the active power plan cannot be read (error " + std::to_wstring(status) + L")");
      return r;
    }
    // With a known target the apply proceeds, but the record's state is empty and a revert will
    // use the fallback plan in Key.
    if (status != 0) active.clear();
    TOptResult r = JournalBefore(item, active);
    return r.ok ? SetPowerScheme(item.RegItem.front().Value) : r;
  }
  if (name == L"DEP") {
    if (restore) return finish(SetDEPPolicy(journal && !journal->state.empty() ? journal->state : L"OptIn"));
    TOptResult r = JournalBefore(item, ProbeDEPPolicy());
    return r.ok ? SetDEPPolicy(L"OptOut") : r;
  }
  if (name == L"PUA") {
    if (restore) {
      // A recorded "1" gives 1 by character arithmetic; a missing or undecided state gives 0.
      const int state = journal && (journal->state == L"0" || journal->state == L"1") ? journal->state[0] - L'0' : 0;
      return finish(SetPUAProtection(state));
    }
    const int now = ProbePUAProtection();
    TOptResult r = JournalBefore(item, now == 3 ? L"" : std::to_wstring(now));
    return r.ok ? SetPUAProtection(1) : r;
  }

  if (restore && journal) {
    // Exact undo: the sticky-keys flags as they were (where the system
    // refuses them, the recorded registry value below carries the same
    // setting, as it did on apply), and the user's own values.
    std::int64_t flags = 0;
    if (name == L"StickyKeys" && TryParseInteger(journal->state, flags))
      WriteStickyFlags(static_cast<std::uint32_t>(flags));
    return RestoreFromJournal(item, *journal);
  }

  TOptResult r;
  if (!restore) {
    std::wstring state;
    if (name == L"StickyKeys")
      if (const auto flags = ReadStickyFlags()) state = std::to_wstring(*flags);
    r = JournalBefore(item, state);
    if (!r.ok) return r;
  }
  // Reached only when no record exists. A failed command is kept in the result and the default
  // rows are still written.
  if (name == L"DisableHibernate" && restore) {
    TOptResult h = HibernationOn();
    if (!h.ok) r.Fail(h.error);
  }
  // True means the flags call dealt with the setting and the rows are skipped; false means nothing
  // was written, so the rows carry it instead.
  if (name == L"StickyKeys" && ApplyStickyKeys(restore, r)) return r;
  TOptResult rows = ApplyRows(item, restore);
  if (!rows.ok) r.Fail(rows.error);
  return r;
}

}  // namespace hw
