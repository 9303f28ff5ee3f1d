#pragma once
// Values the installer leaves under HKEY_LOCAL_MACHINE\SOFTWARE\Orvane\HWD
// (read, never written), the built-in addresses they may override, and the
// per-user installation identifier under HKEY_CURRENT_USER.
#include <string>
#include <string_view>

namespace hw {

inline constexpr wchar_t kProgramKey[] = L"SOFTWARE\\Orvane\\HWD";
inline constexpr wchar_t kProgramKeyWow[] = L"SOFTWARE\\Wow6432Node\\Orvane\\HWD";
// The subkey of HKEY_CURRENT_USER that holds the installation identifier.
inline constexpr wchar_t kSetupGuidKey[] = L"SOFTWARE\\Orvane\\{6E0C3B52-94D1-4A7F-B8E2-1F5D7C9A0B34}";

// "IsJP" is 1 under the program key or, failing that, its 32-bit twin.
bool ReadIsJP();

// The address for one of the installer's values (HomeURL, SupportURL,
// HelpUrl, ContactUrl, UpdateURL, EULA, "Privacy Policy", "Uninstall
// Instruction"): the override when valid, else the built-in address
// (empty for an unknown name).
std::wstring ProgramAddress(std::wstring_view valueName);
std::wstring BuiltInAddress(std::wstring_view valueName);

// The braced GUID stored as "guid" under kSetupGuidKey; a new one is made
// and stored when it is empty. When it cannot be stored, the new GUID is
// still returned (and a new one is made at the next start).
std::wstring GetOrCreateSetupGuid();
// A new GUID from the system (through the system port) in braced
// upper-case text form; a random version-4 one when the system gives none.
std::wstring NewGuidText();

}  // namespace hw
