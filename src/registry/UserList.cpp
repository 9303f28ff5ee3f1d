#include "registry/UserList.h"

#include "registry/RegHelpers.h"
#include "shell/SystemPort.h"

namespace hw {
namespace {
std::vector<TUserInfo> gUsers;
std::wstring gCurrentUser;

bool HiveMounted(const TUserInfo& u) { return RegKeyExistsOrDenied(HKEY_USERS_, u.StringSID); }
}  // namespace

std::vector<TUserInfo>& UserList() { return gUsers; }
const std::wstring& CurrentUserName() { return gCurrentUser; }
void SetCurrentUserName(std::wstring name) { gCurrentUser = std::move(name); }

void LoadUserHives() {
  System().EnablePrivilege(L"SeRestorePrivilege", true);
  for (const TUserInfo& u : gUsers) {
    if (!u.Checked || u.IsCurUser || u.StringSID.empty() || HiveMounted(u)) continue;
    Registry().LoadHive(HKEY_USERS_, u.StringSID, u.HomeDir + L"\\NtUser.dat");
  }
}

void UnloadUserHives() {
  System().EnablePrivilege(L"SeRestorePrivilege", true);
  for (const TUserInfo& u : gUsers) {
    if (!u.Checked || u.IsCurUser || u.StringSID.empty()) continue;
    if (RegKeyExists(HKEY_USERS_, u.StringSID)) Registry().UnloadHive(HKEY_USERS_, u.StringSID);
  }
}

}  // namespace hw
