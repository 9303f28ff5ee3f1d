#pragma once
// Reasons of the software, start-up, service, system-list and history
// checks, beyond the shared ones of CheckApi.h (FileNotExist,
// FileNotExist1, EmptyKey/EmptyKeys).
#include <string>
#include <string_view>

#include "scanner/checks/CheckApi.h"

namespace hw::sysreason {

inline constexpr TReason NodeEmpty{L"NodeEmpty", L"Empty Node"};
inline constexpr TReason SharedFileNotExist{L"SharedFilenotexist", L"Shared File does not exist."};
inline constexpr TReason SharedFileNotUsed{L"sharedfilenotbeuse", L"Shared file not be use."};
inline constexpr TReason FontNotExist{L"Fontsnotexist", L"Fonts File does not exist."};
inline constexpr TReason InvalidUninstall{L"invalidUnistall", L"Invalid uninstall information."};
inline constexpr TReason ServiceNotExists{L"ServiceNotExists", L"Service program specified not exists."};
inline constexpr TReason SoundFileNotExist{L"SoundFilenotexist", L"Sound File does not exist."};
inline constexpr TReason AudioFileNotExist{L"Filenotexist", L"Sound File does not exist."};
inline constexpr TReason ObsoleteStartMenuItem{L"ObsoleteStartMenuItem", L"Obsolete Start Menu Item."};
inline constexpr TReason EmptyValue{L"EmptyValue", L"Empty value"};
inline constexpr TReason MuiError{L"MUIError", L"Missing MUI reference"};
inline constexpr TReason MuiError1{
    L"MUIError1", L"Missing MUI reference, but drive \"%s\" is %s, recommend you ignore this error."};
inline constexpr TReason MruLists{L"MRULists", L"User MRU Lists"};
inline constexpr TReason IeUrlHistory{L"IEUrlHistory", L"IE Url History"};

// The image-file hijack text: its reason id, and the two language-file
// entries (section "ErrorMessage") it is composed of.
inline constexpr std::wstring_view kHijackingId = L"Hijacking";
inline constexpr std::wstring_view kHijackingDefault = L"%s has been hijacked by %s.";
inline constexpr std::wstring_view kTrojanKey = L"Trojan";
inline constexpr std::wstring_view kTrojanDefault =
    L"This is typical behavior of the Trojan. We strongly recommend that you immediately remove the entry and use "
    L"anti-virus software to scan your computer.";

// "<image> has been hijacked by <debugger>." and the Trojan advice, in the
// active language; a translation without exactly two "%s" falls back to English.
std::wstring HijackText(std::wstring_view image, std::wstring_view debugger);

}  // namespace hw::sysreason

namespace hw {
// The program of a firewall rule text ("...|App=C:\x.exe|..."): the
// path of its first "app=" field, none for an empty field or "System".
std::wstring FirewallRuleApp(std::wstring_view rule);
}  // namespace hw
