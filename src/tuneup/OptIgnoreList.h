#pragma once
// The ignore list: the TranNames the user left unticked at the last
// Optimize, one a line in "OptIgnoreList.txt" in the data folder.
// Window thread only.
#include <string>
#include <string_view>
#include <vector>

namespace hw {

inline constexpr wchar_t kOptIgnoreListFile[] = L"OptIgnoreList.txt";

// The lines of a text file (any encoding the codec detects), trimmed, without
// empty ones; a missing or unreadable file gives none.
std::vector<std::wstring> ReadTrimmedLines(std::wstring_view path);
inline std::vector<std::wstring> LoadIgnoreList(std::wstring_view path) { return ReadTrimmedLines(path); }
// Written only when the list holds a name; false when the write fails.
bool SaveIgnoreList(std::wstring_view path, const std::vector<std::wstring>& list);

}  // namespace hw
