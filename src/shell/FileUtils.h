#pragma once
// Forced deletion, in-use test and size of files, through the system port.
#include <cstdint>
#include <string_view>

namespace hw {

// A missing file counts as deleted. The read-only attribute is cleared first.
bool DeleteFileForced(std::wstring_view path);
// The same through the native API, also when the existence test is denied.
bool NtDeleteFileForced(std::wstring_view path);
// The file exists and another handle keeps it from being opened exclusively.
bool IsFileInUse(std::wstring_view path);
// The size from a directory search on the expanded name; 0 when not found.
std::uint64_t GetFileSize64(std::wstring_view path);

}  // namespace hw
