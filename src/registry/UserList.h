#pragma once
// The user profiles a scan may cover, built once at start-up from the
// machine's profile list, and the loading of their hives under HKEY_USERS.
#include <cstdint>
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

// One profile's hive under HKEY_USERS\<SID>, loaded from "NtUser.dat" in its
// profile folder (from the user list, else from the machine's profile list;
// environment variables expanded, as the file system needs them). Success,
// or the failing status: 2 when no profile has that SID.
std::int32_t LoadProfileHive(std::wstring_view sid);
std::int32_t UnloadProfileHive(std::wstring_view sid);

}  // namespace hw
