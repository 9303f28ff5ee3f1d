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

void LoadUserList() {
  gUsers.clear();
  gCurrentUserName = Accounts().UserName();
  std::vector<std::wstring> sids;
  RegSubKeyNames(HKEY_LOCAL_MACHINE_, kProfileList, sids, true);
  for (const auto& sid : sids) {
    // Eight characters or fewer are the built-in service accounts (S-1-5-18 ...).
    if (sid.size() <= 8) continue;
    std::wstring account;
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
    u.Checked = u.IsCurUser;
    gUsers.push_back(std::move(u));
  }
}

void LoadUserHives() {
  System().EnablePrivilege(kRestorePrivilege, true);
  for (const auto& u : gUsers) {
    if (!u.Checked || u.IsCurUser || u.StringSID.empty()) continue;
    // A logged-on user's hive is already there (or guarded): use it as it is.
    if (RegKeyExistsOrDenied(HKEY_USERS_, u.StringSID, false)) continue;
    if (u.HomeDir.empty()) continue;
    Registry().LoadHive(HKEY_USERS_, u.StringSID, u.HomeDir + L"\\NtUser.dat");
  }
}

void UnloadUserHives() {
  System().EnablePrivilege(kRestorePrivilege, true);
  for (const auto& u : gUsers) {
    if (!u.Checked || u.IsCurUser || u.StringSID.empty()) continue;
    RegHandle h = 0;
    if (Registry().OpenKey(HKEY_USERS_, u.StringSID, regaccess::Read, h) != regstatus::Success) continue;
    Registry().CloseKey(h);
    Registry().UnloadHive(HKEY_USERS_, u.StringSID);
  }
}

}  // namespace hw
