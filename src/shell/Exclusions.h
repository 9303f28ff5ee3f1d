#pragma once
// The exclusion file: an INI file with one section, "Exclusion", whose key
// names are the registry paths the scanner never reports ("path=" lines).
#include <string>
#include <string_view>
#include <vector>

namespace hw {

inline constexpr wchar_t kExclusionSection[] = L"Exclusion";

// The key names of the "Exclusion" section; empty when the file is missing
// or unreadable.
std::vector<std::wstring> ReadExclusionFile(std::wstring_view path);

// Replaces the file with the given entries (entries that differ only in
// case become one). The new file is written completely before it replaces
// the old one; an empty list removes the file. False when the file could
// not be written; the old file then stays as it was.
bool WriteExclusionFile(std::wstring_view path, const std::vector<std::wstring>& entries);

}  // namespace hw
