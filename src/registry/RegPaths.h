#pragma once
// The text form of registry locations: root names and handles, paths,
// GUID texts, and the small registry services the windows use.
#include <cstddef>
#include <string>
#include <string_view>

#include "registry/RegTypes.h"

namespace hw {

std::wstring RootKeyName(RegHandle root);            // long name, "Unknown" outside the table
std::wstring_view RootKeyNameView(RegHandle root);   // the same, without a copy
RegHandle RootKeyFromName(std::wstring_view name);   // long or short name; HKEY_CLASSES_ROOT otherwise
// 3 HKLM, 2 HKCU, 1 HKCR, 5 HKU when the rest of the path opens for reading; else 0.
int RootOfPath(std::wstring_view fullPath);
// The root handle of a RootOfPath kind (0 for none).
RegHandle RootOfKind(int kind);

std::wstring AddTrailingBackslash(std::wstring_view s);
std::wstring AddLeadingBackslash(std::wstring_view s);
std::size_t CountOccurrences(std::wstring_view text, std::wstring_view part);
bool IsGuidText(std::wstring_view text);
std::wstring DoubleBackslashes(std::wstring_view s);

bool IsRegEditDisabled();
bool RemoveRegEditLock();
std::wstring GetRegistryComputerName();

}  // namespace hw
