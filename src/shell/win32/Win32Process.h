#pragma once
// CreateProcessW with a show mode, waiting for the end: the exit code, the
// wait status when the process did not end in time, -1 when it cannot start.
#include <cstdint>
#include <string_view>

namespace hw {

std::int64_t Win32RunAndWait(std::wstring_view commandLine, int showMode, std::uint32_t timeoutMs);

}  // namespace hw
