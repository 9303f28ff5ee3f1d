/*
 * Carries out and checks the tuneup steps that need more than a plain registry row, and builds the
 * items that depend on the machine instead of the catalogue. The setters for the power plan,
 * hibernation, DEP and PUA protection run a Windows tool and then read the state back, so exit
 * code 0 alone does not count as success. Probes that need a tool's output go through ProbeLines
 * and a scratch file with a fixed name, so the same probe must not run twice at once. For the
 * static address, StaticIPValues has to capture the old values before SetStaticIP overwrites them.
 */
#include "tuneup/OptCommands.h"

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "registry/RegPaths.h"
#include "shell/Codec.h"
#include "shell/FileSystemPort.h"
#include "shell/Folders.h"
#include "shell/Language.h"
#include "shell/Processes.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"
#include "tuneup/MachineDetect.h"
#include "tuneup/OptIgnoreList.h"
#include "tuneup/TuneupPorts.h"

namespace hw {
namespace {

constexpr wchar_t kPowerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Power";
constexpr wchar_t kMarkerKey[] = L"SOFTWARE\\Orvane";
constexpr wchar_t kInterfacesKey[] = L"SYSTEM\\CurrentControlSet\\services\\Tcpip\\Parameters\\Interfaces\\";
constexpr const wchar_t* kInterfaceValues[] = {L"IPAddress", L"DefaultGateway", L"SubnetMask", L"EnableDHCP",
                                                L"NameServer"};
constexpr wchar_t kIdeChannels[] = L"SYSTEM\\CurrentControlSet\\Enum\\PCIIDE\\IDEChannel";

std::wstring Quoted(std::wstring_view path) { return L"\"" + std::wstring(path) + L"\""; }

// A command's exit code as a result: it must start and end with 0.
TOptResult Ran(std::wstring_view tool, std::int64_t rc) {
  // -1 stands for a process that never started and is tested first, so that it is not reported as
  // an exit code.
  TOptResult r;
  if (rc == -1) r.Fail(std::wstring(tool) + L" could not be started");
  else if (rc != 0) r.Fail(std::wstring(tool) + L" failed (exit code " + std::to_wstring(rc) + L")");
  return r;
}

// Runs a probe whose answer lands in a scratch file in the temporary
// folder: the file is made fresh by the command and removed after reading.
void RemoveScratch(const std::wstring& scratch) {
  if (!FileSystem().Exists(scratch)) return;
  System().SetFileAttributes(scratch, 0x80);   // a read-only copy must not survive
  FileSystem().DeleteFile(scratch);
}

// Deleting the file first means that a command that fails to run gives no lines instead of an
// earlier answer; its exit code is not looked at. Redirection is off only around the command, so
// that a 32-bit process reaches the real System32, and each disable needs its revert.
std::vector<std::wstring> ProbeLines(const std::wstring& scratch, const std::wstring& commandLine) {
  RemoveScratch(scratch);
  DisableWow64Redirection();
  RunHiddenPumping(commandLine);
  RevertWow64Redirection();
  std::vector<std::wstring> lines = ReadTrimmedLines(scratch);
  RemoveScratch(scratch);
  return lines;
}

// Takes a GUID without braces: 36 characters, dashes at 8, 13, 18 and 23, hex digits elsewhere.
// SetPowerScheme relies on this, since it puts the text on a command line unquoted.
bool IsSchemeText(std::wstring_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != L'-' : HexDigit(s[i]) < 0) return false;
  }
  return true;
}

bool IsDEPPolicy(std::wstring_view p) {
  return IEquals(p, L"OptIn") || IEquals(p, L"OptOut") || IEquals(p, L"AlwaysOn") || IEquals(p, L"AlwaysOff");
}

bool InList(const std::vector<std::wstring>& list, const std::wstring& name) {
  for (const std::wstring& n : list)
    if (n == name) return true;
  return false;
}

// Wired adapters with DHCP on, in the system's order, that the static address goes to.
bool QualifyingAdapters(std::vector<TAdapterAnswer>& out) {
  // False means that the adapters could not be read, and `out` is then untouched. True with an
  // empty `out` means that none qualifies; SetStaticIP reports only the first case as a failure.
  std::vector<TAdapterAnswer> all;
  if (!MachineProbes().Adapters(all)) return false;
  out.clear();
  for (const TAdapterAnswer& a : all)
    // The name becomes part of a registry path: only an interface GUID is taken.
    if (a.type == 6 && a.dhcpEnabled && IsGuidText(a.name) && !IsWirelessAdapter(a.name)) out.push_back(a);
  return true;
}

// The two bytes added are one UTF-16 null, the extra one that closes a REG_MULTI_SZ list after its
// last string.
Bytes MultiSz(std::wstring_view text) {
  Bytes b = ToUtf16Le(text, true);
  b.push_back(0);
  b.push_back(0);
  return b;
}

}  // namespace

// A full path keeps the tools independent of the search path and the current folder.
std::wstring SystemTool(std::wstring_view name) { return IncludeTrailingBackslash(System().SystemFolder()) + std::wstring(name); }
std::wstring PowerShellPath() { return SystemTool(L"WindowsPowerShell\\v1.0\\powershell.exe"); }

// Gives 0 for off, 1 for on and 3 when the answer is missing or unknown. Audit mode, which
// PowerShell reports as 2, counts as on. LoadOptItems drops the "PUA" item on 3.
int ProbePUAProtection() {
  const std::wstring scratch = GetTempFolder() + L"orvapua.txt";
  // The path is quoted for PowerShell: single quotes inside it are doubled.
  const std::vector<std::wstring> lines = ProbeLines(
      scratch, Quoted(PowerShellPath()) +
                   L" -NoProfile -NonInteractive -Command \"Get-MpPreference | Select-Object -ExpandProperty "
                   L"PUAProtection | Out-File -Encoding ascii -LiteralPath '" +
                   ReplaceAll(scratch, L"'", L"''") + L"'\"");
  if (lines.empty()) return 3;
  if (lines.front() == L"0") return 0;
  if (lines.front() == L"1" || lines.front() == L"2") return 1;
  return 3;
}

// Finds the "nx" line of the current boot entry: "nx    OptIn" gives "OptIn". The outer quotes
// after /c are there because cmd.exe strips the first and last quote of such a line, which leaves
// the inner quoted paths whole. An empty result means that no such line was found.
std::wstring ProbeDEPPolicy() {
  const std::wstring scratch = GetTempFolder() + L"orvabedemum.txt";
  const std::vector<std::wstring> lines =
      ProbeLines(scratch, Quoted(SystemTool(L"cmd.exe")) + L" /c \"" + Quoted(SystemTool(L"bcdedit.exe")) +
                              L" /enum {current} > " + Quoted(scratch) + L"\"");
  for (const std::wstring& line : lines) {
    if (!IStartsWith(line, L"nx")) continue;
    return Trim(line.substr(2));
  }
  return L"";
}

bool ProbeDEPOptOut() { return IContains(ProbeDEPPolicy(), L"optout"); }

// Picks the plan that suits the power source, writes its name and GUID into the item and tells
// whether that plan is already active. If the power state or the active plan cannot be read, it
// returns false and leaves the item as it was.
bool CheckPowerPlan(TOptItem& item) {
  TPowerStatus ps;
  std::wstring active;
  TuneupSystemPort& sys = TuneupSystem();
  if (!sys.GetPowerStatus(ps) || ps.ACLineStatus == 255 || ps.BatteryFlag == 255) return false;
  if (sys.GetActiveScheme(active) != 0) return false;
  // The comparison at the end is exact, so the plan constants have to be lower case.
  active = ToLower(active);
  // The row's Value carries the plan, so an item without rows needs one before front() is used.
  if (item.RegItem.empty()) item.RegItem.emplace_back();
  // Bit 0x80 means that there is no battery. Line status 0 with flag 0x80 still gets high
  // performance; status 0 with flag 1 gets the power saver.
  if (ps.ACLineStatus == 1 || (ps.BatteryFlag & 0x80)) {
    item.TranName = L"powercfghigh";
    item.RegItem.front().Value = kSchemeHighPerformance;
  } else {
    item.TranName = L"powercfghighminimal";
    item.RegItem.front().Value = kSchemePowerSaver;
  }
  return active == item.RegItem.front().Value;
}

// Looks only for the marker that SetStaticIP leaves, not at the adapters' actual settings.
bool IsIPSet() { return RegValueExists(HKEY_LOCAL_MACHINE_, kMarkerKey, L"IPSetted"); }

TOptResult SetPowerScheme(const std::wstring& scheme) {
  TOptResult r;
  if (!IsSchemeText(scheme)) {
    r.Fail(L"\"" + scheme + L"\" is not a power plan");
    return r;
  }
  r = Ran(L"powercfg.exe", RunHidden(Quoted(SystemTool(L"powercfg.exe")) + L" /S " + scheme));
  if (!r.ok) return r;
  // Asks Windows which plan is active now; letter case may differ between the two texts.
  std::wstring active;
  const std::uint32_t status = TuneupSystem().GetActiveScheme(active);
  if (status != 0) r.Fail(L"the active power plan cannot be read (error " + std::to_wstring(status) + L")");
  else if (ToLower(active) != ToLower(scheme)) r.Fail(L"the power plan did not change");
  return r;
}

TOptResult HibernationOn() {
  TOptResult r = Ran(L"powercfg.exe", RunHidden(Quoted(SystemTool(L"powercfg.exe")) + L" /h on"));
  // A missing value reads as -1 and so counts as a failure too.
  if (r.ok && RegReadIntegerDef(HKEY_LOCAL_MACHINE_, kPowerKey, L"HibernateEnabled", true, -1) != 1)
    r.Fail(L"hibernation is still off");
  return r;
}

TOptResult SetDEPPolicy(const std::wstring& policy) {
  TOptResult r;
  // The policy goes on the command line unquoted, so only the four known names get through.
  if (!IsDEPPolicy(policy)) {
    r.Fail(L"\"" + policy + L"\" is not a DEP policy");
    return r;
  }
  // A 32-bit process would otherwise be sent to SysWOW64, which has no bcdedit.exe. Redirection is
  // restored before the read-back, because ProbeDEPPolicy switches it off and on itself.
  DisableWow64Redirection();
  const std::int64_t rc = RunHidden(Quoted(SystemTool(L"bcdedit.exe")) + L" /set {current} nx " + policy);
  RevertWow64Redirection();
  r = Ran(L"bcdedit.exe", rc);
  if (r.ok && !IEquals(ProbeDEPPolicy(), policy)) r.Fail(L"the DEP policy did not change");
  return r;
}

TOptResult SetPUAProtection(int state) {
  DisableWow64Redirection();
  const std::int64_t rc = RunHidden(Quoted(PowerShellPath()) +
                                    L" -NoProfile -NonInteractive -Command \"Set-MpPreference -PUAProtection " +
                                    std::to_wstring(state ? 1 : 0) + L"\"");
  RevertWow64Redirection();
  TOptResult r = Ran(L"powershell.exe", rc);
  // Any nonzero state asks for 1. A probe that answers 3 equals neither value, so a setting that
  // cannot be confirmed is reported as a failure.
  if (r.ok && ProbePUAProtection() != (state ? 1 : 0)) r.Fail(L"the protection setting did not change");
  return r;
}

std::optional<std::uint32_t> ReadStickyFlags() {
  std::uint32_t flags = 0;
  if (!TuneupSystem().GetStickyKeys(flags)) return std::nullopt;
  return flags;
}

// Succeeds only if the flags read back afterwards match in full. The broadcast tells running
// programs about the change and is sent only after a successful write.
bool WriteStickyFlags(std::uint32_t flags) {
  TuneupSystemPort& sys = TuneupSystem();
  if (!sys.SetStickyKeys(flags)) return false;
  sys.BroadcastIniChange(L"Control Panel\\Accessibility");
  const auto now = ReadStickyFlags();
  return now && *now == flags;
}

// Changes just the hotkey bit and keeps the user's other sticky-key flags: restoring sets the bit,
// optimizing clears it. If the current flags cannot be read, nothing is written.
bool ApplyStickyKeys(bool restore, TOptResult& result) {
  const auto flags = ReadStickyFlags();
  if (!flags) return false;
  const std::uint32_t want = restore ? (*flags | kSkfHotkeyAvailable) : (*flags & ~kSkfHotkeyAvailable);
  return WriteStickyFlags(want);
}

// Captures five values per adapter plus the marker, so two adapters give 11 entries. It must run
// before SetStaticIP: that turns DHCP off, and an adapter without DHCP no longer qualifies here.
// If the adapters cannot be read, only the marker is captured.
std::vector<TJournalValue> StaticIPValues() {
  std::vector<TJournalValue> out;
  std::vector<TAdapterAnswer> adapters;
  if (QualifyingAdapters(adapters))
    for (const TAdapterAnswer& a : adapters)
      for (const wchar_t* name : kInterfaceValues)
        out.push_back(TOptJournal::Capture(HKEY_LOCAL_MACHINE_, kInterfacesKey + a.name, name));
  out.push_back(TOptJournal::Capture(HKEY_LOCAL_MACHINE_, kMarkerKey, L"IPSetted"));
  return out;
}

// Accepts just the places that StaticIPValues can name. The rest of the key after the prefix must
// be a GUID by itself, which rules out deeper subkeys.
bool IsStaticIPValue(const TJournalValue& v) {
  if (v.root != HKEY_LOCAL_MACHINE_) return false;
  if (IEquals(v.key, kMarkerKey)) return IEquals(v.name, L"IPSetted");
  const std::wstring_view prefix = kInterfacesKey;
  if (!IStartsWith(v.key, prefix) || !IsGuidText(std::wstring_view(v.key).substr(prefix.size()))) return false;
  for (const wchar_t* name : kInterfaceValues)
    if (IEquals(v.name, name)) return true;
  return false;
}

// Gives each qualifying adapter a fixed address and the current DNS servers, then sets the marker.
// An adapter that fails is recorded in the result and the loop goes on to the next one.
TOptResult SetStaticIP() {
  TOptResult r;
  std::vector<TAdapterAnswer> adapters;
  if (!QualifyingAdapters(adapters)) {
    r.Fail(L"the network adapters cannot be read: nothing was changed");
    return r;
  }
  std::vector<std::wstring> dns;
  GetDnsServers(dns);
  // At most the first two servers are kept, joined by a comma; with none, the value is written
  // empty.
  std::wstring dnsText = dns.empty() ? L"" : Trim(dns[0]);
  if (dns.size() > 1) dnsText += L"," + Trim(dns[1]);
  for (std::size_t n = 0; n < adapters.size(); ++n) {
    TOrvaRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE_);
    reg.SetAccess(regaccess::AllAccess);
    if (!reg.OpenKey(kInterfacesKey + adapters[n].name, false)) {
      r.Fail(adapters[n].name + L": the interface key cannot be opened");
      continue;
    }
    // The last number follows the adapter's position: the first gets 101, the second 102. A
    // skipped adapter still uses up its number.
    const std::wstring ip = L"192.168.1." + std::to_wstring(101 + n);
    // An exception skips the values still to be written for this adapter but not the adapters
    // after it.
    try {
      for (const auto& [name, text] : {std::pair{L"IPAddress", ip}, std::pair{L"DefaultGateway", std::wstring(L"192.168.1.1")},
                                       std::pair{L"SubnetMask", std::wstring(L"255.255.255.0")}}) {
        const Bytes b = MultiSz(text);
        reg.WriteRaw(name, regtype::MultiSz, b.data(), static_cast<std::uint32_t>(b.size()));
      }
      reg.WriteInteger(L"EnableDHCP", 0);
      reg.WriteString(L"NameServer", dnsText);
    } catch (const ERegistryException& e) {
      r.Fail(e.Message());
    }
  }
  // Once this is written, IsIPSet is true and BuildStaticIPItem stops offering the item.
  TOrvaRegistry marker;
  marker.SetRootKey(HKEY_LOCAL_MACHINE_);
  marker.SetAccess(RegAccessFor(kMarkerKey, false));
  try {
    if (!marker.OpenKey(kMarkerKey, true)) r.Fail(L"the static-address marker cannot be written");
    else marker.WriteInteger(L"IPSetted", 1);
  } catch (const ERegistryException& e) {
    r.Fail(e.Message());
  }
  return r;
}

// Offers the item on Windows XP only, and only if some channel has a position whose detected
// device type is 0. Such a position gets a row that sets its user device type to 3, with 0 as the
// default to go back to.
std::unique_ptr<TOptItem> BuildIDECheckItem(TWinVersion os, const std::vector<std::wstring>& ignoreList) {
  if (os != osXP) return nullptr;
  auto item = std::make_unique<TOptItem>();
  item->TranName = L"DisableIDECheck";
  item->LongName = Translate(L"Tuneup", L"DisableIDECheck",
                             L"Disable Windows checks IDE Channel automatically to improve the boot speed.");
  item->Category = crBoot;
  item->OS = OSBitOf(osAll);
  item->Recommended = true;   // a boot-time check of empty channels only: safe to offer ticked
  item->Checked = !InList(ignoreList, item->TranName);
  std::vector<std::wstring> channels;
  RegSubKeyNames(HKEY_LOCAL_MACHINE_, kIdeChannels, channels);
  for (const std::wstring& ch : channels) {
    std::wstring driver;
    RegReadValueText(HKEY_LOCAL_MACHINE_, std::wstring(kIdeChannels) + L"\\" + ch, L"Driver", true, driver);
    if (driver.empty()) continue;
    const std::wstring classKey = L"SYSTEM\\CurrentControlSet\\Control\\Class\\" + driver;
    // Master and slave are judged separately: types 0 and 1 give one row, for the master. A
    // missing type reads as -1 and gives none.
    for (const auto& [probe, user] : {std::pair{L"MasterDeviceType", L"UserMasterDeviceType"},
                                      std::pair{L"SlaveDeviceType", L"UserSlaveDeviceType"}})
      if (RegReadIntegerDef(HKEY_LOCAL_MACHINE_, classKey, probe, true, -1) == 0)
        item->RegItem.push_back({HKEY_LOCAL_MACHINE_, classKey, user, L"3", {{osAll, L"0"}}, regtype::Dword});
  }
  if (item->RegItem.empty()) return nullptr;
  return item;
}

// Needs a dial-up connection, an adapter with DHCP and no marker yet. The item has no registry
// rows, because the values depend on the adapters and are worked out by StaticIPValues and
// SetStaticIP.
std::unique_ptr<TOptItem> BuildStaticIPItem(const std::vector<std::wstring>& ignoreList) {
  if (!(HasRasConnection() && HasDhcpAdapter() && !IsIPSet())) return nullptr;
  auto item = std::make_unique<TOptItem>();
  item->TranName = L"StaticIP";
  item->LongName =
      Translate(L"Tuneup", L"StaticIP", L"Set a static IP for your local connection to improve boot speed.");
  item->Category = crBoot;
  item->OS = OSBitOf(osAll);
  item->Recommended = false;   // it changes how the machine joins its network: only on request
  item->Checked = !InList(ignoreList, item->TranName);
  return item;
}

// Makes a provisional item; CheckPowerPlan later replaces its TranName and fills in the first
// row's Value. Without a known power state there is no item.
std::unique_ptr<TOptItem> BuildPowerPlanItem() {
  TPowerStatus ps;
  if (!TuneupSystem().GetPowerStatus(ps) || ps.ACLineStatus == 255 || ps.BatteryFlag == 255) return nullptr;
  auto item = std::make_unique<TOptItem>();
  item->TranName = item->LongName = L"powercfg";
  item->Category = crSysSpeed;
  item->OS = OSBitOf(osAll);
  TRegItem row;
  // Holds a plan GUID here, not a registry path.
  row.Key = kSchemeBalanced;   // the restore target
  item->RegItem.push_back(row);
  return item;
}

}  // namespace hw
