#pragma once
// The reasons of the COM, class-root, file-type and context-menu checks.
// The shared ones (FileNotExist, FileNotExist1, EmptyKey "Empty Key" and
// "Empty Keys") live in CheckApi.h.
#include "scanner/checks/CheckApi.h"

namespace hw::comreason {

// The server and help-folder checks word the empty key in lower case.
inline constexpr TReason EmptyKeyLower{L"EmptyKey", L"Empty key"};
inline constexpr TReason EmptyHelpdirctory{L"EmptyHelpdirctory", L"Empty Help dirctory."};
inline constexpr TReason InvalidAppID{L"InvalidAppID", L"The App ID referenced does not exist."};
inline constexpr TReason ProgId{L"progid", L"Specified program identifier does not exist:"};
inline constexpr TReason ComSourceNotExist{L"ComSourceNotExist", L"COM Source does not exist."};
inline constexpr TReason ComSourceNotExist1{
    L"ComSourceNotExist1", L"COM Source does not exist, but drive %s is %s. We recommend you ignore this error."};
inline constexpr TReason ReferActivex{L"ReferActivex", L"Refers to an invalid Activex/COM entry."};
inline constexpr TReason EmptyCLSID{L"EmptyCLSID", L"Empty CLSID."};
inline constexpr TReason InvalidShellExtensions{L"InvalidShellExtensions", L"Invalid shell extensions"};

inline constexpr TReason MimeExName{L"MimeExName", L"MIME file extension registered incorrectly: %s"};
inline constexpr TReason NoConnection{L"noconnection", L"Without file connection information."};
inline constexpr TReason InvalidPathToIcon{L"Invalidpathtoicon", L"Invalid path to icon."};
inline constexpr TReason InvalidShellCommand{L"Invalidshellcommand", L"Invalid shell command (File not exist)."};
inline constexpr TReason EmptyShellCommand{L"Emptyshellcommand", L"Shell command is empty."};
inline constexpr TReason InvalidOpenWith{L"invalidOpenWith", L"No any application associated with this type."};

}  // namespace hw::comreason
