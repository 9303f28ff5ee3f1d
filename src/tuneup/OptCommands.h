#pragma once
// The settings handled by code rather than registry rows: power plan,
// hibernation, DEP, protection against unwanted applications, the
// sticky-keys hotkey and the static address; with their probes. The tools
// are started by full path from the system folder. Caller's thread.
#include <optional>
#include <string>
#include <vector>

#include "tuneup/OptDefine.h"
#include "tuneup/OptEngine.h"

namespace hw {

// The full path of a tool in the system folder ("powercfg.exe").
std::wstring SystemTool(std::wstring_view name);
std::wstring PowerShellPath();

// 0 off, 1 on (1 or 2 read), 3 undecided.
int ProbePUAProtection();
// The "nx" policy of the current boot entry ("OptIn", "OptOut", ...); empty when undecided.
std::wstring ProbeDEPPolicy();
bool ProbeDEPOptOut();

// Power plan: the target for the power source now, in the item's row.
bool CheckPowerPlan(TOptItem& item);
bool IsIPSet();

TOptResult SetPowerScheme(const std::wstring& scheme);
TOptResult HibernationOn();
TOptResult SetDEPPolicy(const std::wstring& policy);
TOptResult SetPUAProtection(int state);
// Sets or clears the hotkey flag; false (nothing written) when the flags cannot be read or written.
bool ApplyStickyKeys(bool restore, TOptResult& result);
std::optional<std::uint32_t> ReadStickyFlags();
bool WriteStickyFlags(std::uint32_t flags);

// Static addresses for the wired DHCP adapters; the values it will write, for the journal.
std::vector<TJournalValue> StaticIPValues();
// One of the values the static address writes (an interface's addresses, or the marker).
bool IsStaticIPValue(const TJournalValue& v);
TOptResult SetStaticIP();

// Items built in code (null when not offered on this machine).
std::unique_ptr<TOptItem> BuildIDECheckItem(TWinVersion os, const std::vector<std::wstring>& ignoreList);
std::unique_ptr<TOptItem> BuildStaticIPItem(const std::vector<std::wstring>& ignoreList);
std::unique_ptr<TOptItem> BuildPowerPlanItem();

}  // namespace hw
