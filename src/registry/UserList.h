#pragma once
// The user profiles a scan may cover, built once at start-up from the
// machine's profile list, and the loading of their hives under HKEY_USERS.
#include <string>
#include <vector>

namespace hw {

struct TUserInfo {
  bool IsCurUser = false;
  std::wstring UserName;
  std::wstring StringSID;
  std::wstring HomeDir;
  bool Checked = false;
};

// The process-wide list. Filled on the main thread; a scan only reads it.
std::vector<TUserInfo>& UserList();
const std::wstring& CurrentUserName();
// For tests and callers that know the logon name without the accounts port.
void SetCurrentUserName(std::wstring name);

void LoadUserList();
void ClearUserList();
// Loads NtUser.dat of every checked other profile whose hive is not there
// yet; failures leave that profile out silently.
void LoadUserHives();
void UnloadUserHives();

}  // namespace hw
