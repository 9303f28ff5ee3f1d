#pragma once
// The running Windows version, read through the system port (RtlGetVersion).
#include <cstdint>
#include <string>

#include "shell/SystemPort.h"

namespace hw {

enum TWinVersion { osAll, os2K, osXP, osVista, osWin7, osWin8, osWin10, osWin11 };

// The mapping alone, for a given version.
TWinVersion WinVersionOf(const OsVersion& v);

// osAll when the version cannot be read.
TWinVersion GetWinVersion();
// Running major greater, or equal with a greater minor, or both equal with
// a build at least `build`; false when the version cannot be read.
bool IsWinVersionAtLeast(std::uint32_t major, std::uint32_t minor, std::uint32_t build);
// "major.minor.build"; empty when the version cannot be read.
std::wstring GetWinVersionText();

}  // namespace hw
