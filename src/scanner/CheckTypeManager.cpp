/*
 * Turns a fixed table of scan categories into the list of entries that other code ticks and reads.
 * The constant rows hold ids, keys and recommendations and never change; the manager copies them
 * into its own entries once, looking up captions on the way. CheckTypes() hands out one shared
 * manager, so a tick made through it is seen wherever that table is used. For captions to use a
 * text lookup, it must be installed before the first CheckTypes() call.
 */
#include "scanner/CheckTypeManager.h"

#include <array>
#include <stdexcept>

#include "scanner/TextLookup.h"
#include "shell/Text.h"

namespace hw {
namespace {

using A = TCategoryInfo;
// Row order must follow the numeric ids, because CategoryInfo uses the id directly as an index.
const std::array<TCategoryInfo, kScanTypeCount> kTable = {{
    {_ACTIVEX, L"Activex", L"Activex", L"ActiveX/COM", true, A::Yes},
    {_SoftWare, L"SoftwareSection", L"SoftwareSection", L"Software Section", true, A::Parts},
    {_AppPath, L"ApplicationPaths", L"ApplicationPaths", L"Application Paths", true, A::Parts},
    {_FileType, L"FileTypes", L"FileTypes", L"File Types", true, A::Parts},
    {_HelpFiles, L"HelpFiles", L"HelpFiles", L"Help Files", true, A::Yes},
    {_FWALL, L"Firewall", L"FireWall", L"Firewall Settings", true, A::Yes},
    {_Fonts, L"Fonts", L"Fonts", L"Fonts", true, A::Yes},
    {_SharedDLL, L"SharedDLL", L"SharedDLL", L"Shared DLL", true, A::Yes},
    {_MRU, L"MRULists", L"MRULists", L"User MRU Lists", true, A::No},
    {_Uninstall, L"UninstallSection", L"UninstallSection", L"Uninstall Section", true, A::Parts},
    {_StartMenu, L"StartMenu", L"StartMenu", L"Start Menu", true, A::No},
    {_Startup, L"StartupProgram", L"StartupProgram", L"Startup Program", true, A::Parts},
    {_Sound, L"SoundandAppEvents", L"SoundandAppEvents", L"Sound and AppEvents", true, A::Parts},
    {_IEUrl, L"IEUrlHistory", L"IEUrlHistory", L"IE Url History", false, A::No},
    {_IFEO, L"IFEO", L"IFEO", L"Image File Execution Options", true, A::Yes},
    {_EMPTY, L"EmptyKey", L"EmptyKey", L"Empty Key", false, A::Yes},
    {_APP, L"App", L"App", L"Applications", true, A::Yes},
    {_Services, L"Services", L"Services", L"Windows Services", true, A::Yes},
    {_MUICache, L"MUICache", L"MUICache", L"MUI Cache", true, A::No},
    {_ContextMenu, L"ContextMenu", L"ContextMenu", L"Context Menu", true, A::Yes},
}};

}  // namespace

const TCategoryInfo& CategoryInfo(TScanType id) {
  if (id >= kScanTypeCount) throw std::out_of_range("category id");
  return kTable[id];
}

// Entries start unticked: the recommendation is copied beside Checked, not into it.
TCheckTypeManager::TCheckTypeManager() {
  FList.reserve(kTable.size());
  for (const TCategoryInfo& c : kTable) {
    TEntry e;
    e.Caption = LookupText(L"Type", c.captionKey, c.caption);
    e.Section = c.section;
    e.ScanID = c.id;
    e.image = c.id;
    e.Recommended = c.recommended;
    FList.push_back(std::move(e));
  }
}

int TCheckTypeManager::GetCheckedCount() const {
  int n = 0;
  for (const TEntry& e : FList) n += e.Checked ? 1 : 0;
  return n;
}

// The pointer aims into FList, which does not grow after construction, so it stays valid as long
// as the manager does.
TEntry* TCheckTypeManager::FindSection(std::wstring_view section) {
  for (TEntry& e : FList)
    if (IEquals(e.Section, section)) return &e;
  return nullptr;
}

TCheckTypeManager& CheckTypes() {
  static TCheckTypeManager table;
  return table;
}

}  // namespace hw
