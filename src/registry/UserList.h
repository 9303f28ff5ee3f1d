#pragma once
// The user profiles whose hives a scan may cover, and loading of the
// other profiles' hives under HKEY_USERS.
#include <string>
#include <vector>

namespace hw {

struct TUserInfo {
  bool IsCurUser = false;   // the account the process runs as
  std::wstring UserName;    // account name without domain
  std::wstring StringSID;   // the profile's key name under HKEY_USERS
  std::wstring HomeDir;     // profile folder
  bool Checked = false;     // include this profile in scans
};

// The process-wide list; filled at start-up, read by the scanner.
std::vector<TUserInfo>& UserList();
// The process user's logon name.
const std::wstring& CurrentUserName();
void SetCurrentUserName(std::wstring name);

// Loads <HomeDir>\NtUser.dat as HKEY_USERS\<SID> for every checked other
// profile whose hive is not there yet; failures leave that profile out.
void LoadUserHives();
// Unloads the hives of the checked other profiles; failures are ignored.
void UnloadUserHives();

}  // namespace hw
