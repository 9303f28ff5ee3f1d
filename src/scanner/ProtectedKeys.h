#pragma once
// Keys that Windows creates empty by design. The empty-key rules never
// offer them for removal (a cleaner that offers to delete the classes
// root's "*" is not trusted again); what lies below them is still checked.
// Pure functions: any thread.
#include <string_view>

#include "registry/RegTypes.h"

namespace hw {

// Whether root\key is one of those keys, wherever it is seen: through the
// classes root, the machine's or a user's Software\Classes, a user's
// classes hive, HKEY_CURRENT_USER or another profile under HKEY_USERS.
bool IsProtectedEmptyKey(RegHandle root, std::wstring_view key);

// The reasons of the empty-key rules ("EmptyKey"), which the protection applies to.
bool IsEmptyKeyReason(std::wstring_view reasonId);

}  // namespace hw
