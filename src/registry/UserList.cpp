/*
 * Builds the list of user profiles from the machine's profile list and mounts or unmounts their
 * hives under HKEY_USERS. LoadUserList has to run first, since the bulk load and unload walk the
 * list it fills and act on checked entries other than the current user. Both go through the
 * single-profile functions, which can also serve a SID that is not in the list.
 */
#include "registry/UserList.h"

#include "registry/AccountsPort.h"
#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "registry/RegistryPort.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"

namespace hw {
namespace {

constexpr wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr wchar_t kRestorePrivilege[] = L"SeRestorePrivilege";

std::vector<TUserInfo> gUsers;
std::wstring gCurrentUserName;

}  // namespace

std::vector<TUserInfo>& UserList() { return gUsers; }
const std::wstring& CurrentUserName() { return gCurrentUserName; }
void SetCurrentUserName(std::wstring name) { gCurrentUserName = std::move(name); }

void ClearUserList() { gUsers.clear(); }

// Rebuilds the list from nothing, so references into the old one become invalid, and a name given
// to SetCurrentUserName is replaced by the accounts port's answer.
void LoadUserList() {
  gUsers.clear();
  gCurrentUserName = Accounts().UserName();
  std::vector<std::wstring> sids;
  RegSubKeyNames(HKEY_LOCAL_MACHINE_, kProfileList, sids, true);
  for (const auto& sid : sids) {
    // Eight characters or fewer are the built-in service accounts (S-1-5-18 ...).
    if (sid.size() <= 8) continue;
    std::wstring account;
    // A SID that resolves to no account is left out here, yet LoadProfileHive can still find its
    // folder in the registry.
    if (!Accounts().LookupAccount(sid, account)) continue;
    TUserInfo u;
    u.UserName = account;
    u.StringSID = sid;
    const std::wstring path = std::wstring(kProfileList) + L"\\" + sid;
    {
      TOrvaRegistry reg;
      reg.SetRootKey(HKEY_LOCAL_MACHINE_);
      reg.SetAccess(RegAccessFor(path, true));
      if (reg.OpenKeyReadOnly(path)) u.HomeDir = reg.ReadString(L"ProfileImagePath");
    }
    u.IsCurUser = ToLower(account) == ToLower(gCurrentUserName);
    // Only the current user starts checked, and LoadUserHives skips that user, so a freshly built
    // list loads nothing until another entry is checked.
    u.Checked = u.IsCurUser;
    gUsers.push_back(std::move(u));
  }
}

namespace {

std::wstring ProfileFolder(std::wstring_view sid) {
  // A listed profile answers even with an empty folder; the registry is asked only for SIDs
  // outside the list.
  for (const auto& u : gUsers)
    if (IEquals(u.StringSID, sid)) return u.HomeDir;
  const std::wstring path = std::wstring(kProfileList) + L"\\" + std::wstring(sid);
  TOrvaRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE_);
  reg.SetAccess(RegAccessFor(path, true));
  return reg.OpenKeyReadOnly(path) ? reg.ReadString(L"ProfileImagePath") : L"";
}

}  // namespace

std::int32_t LoadProfileHive(std::wstring_view sid) {
  const std::wstring folder = ProfileFolder(sid);
  if (sid.empty() || folder.empty()) return regstatus::FileNotFound;
  // The profile list stores the folder unexpanded ("%SystemDrive%\Users\x").
  bool fits = true;
  std::wstring expanded = System().ExpandEnvironment(folder, fits);
  // When the expansion fails or does not fit, the stored text is tried as it stands.
  if (!fits || expanded.empty()) expanded = folder;
  // Windows demands this privilege for mounting a hive. The outcome is not examined here; the
  // caller sees the status of LoadHive.
  System().EnablePrivilege(kRestorePrivilege, true);
  return Registry().LoadHive(HKEY_USERS_, sid, expanded + L"\\NtUser.dat");
}

std::int32_t UnloadProfileHive(std::wstring_view sid) {
  System().EnablePrivilege(kRestorePrivilege, true);
  return Registry().UnloadHive(HKEY_USERS_, sid);
}

void LoadUserHives() {
  for (const auto& u : gUsers) {
    if (!u.Checked || u.IsCurUser || u.StringSID.empty()) continue;
    // A logged-on user's hive is already there (or guarded): use it as it is.
    if (RegKeyExistsOrDenied(HKEY_USERS_, u.StringSID, false)) continue;
    if (u.HomeDir.empty()) continue;
    LoadProfileHive(u.StringSID);
  }
}

void UnloadUserHives() {
  for (const auto& u : gUsers) {
    if (!u.Checked || u.IsCurUser || u.StringSID.empty()) continue;
    RegHandle h = 0;
    if (Registry().OpenKey(HKEY_USERS_, u.StringSID, regaccess::Read, h) != regstatus::Success) continue;
    // The probe handle has to be closed first: Windows refuses to unload a hive while a key in it
    // is open.
    Registry().CloseKey(h);
    UnloadProfileHive(u.StringSID);
  }
}

}  // namespace hw
