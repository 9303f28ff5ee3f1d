/*
 * Reduces the version numbers from the system port to an enum value, a comparison or a text,
 * testing for an unknown version first.
 */
#include "shell/WinVersion.h"

namespace hw {

TWinVersion WinVersionOf(const OsVersion& v) {
  if (!v.known) return osAll;
  switch (v.major) {
    case 5: return v.minor == 0 ? os2K : osXP;
    case 6: return v.minor == 0 ? osVista : v.minor == 1 ? osWin7 : osWin8;
    // Windows 11 still reports major 10, so the build decides: 19045 gives osWin10, 22000 gives
    // osWin11.
    case 10: return v.build < 22000 ? osWin10 : osWin11;
    case 11: return osWin11;
    default: return osAll;
  }
}

TWinVersion GetWinVersion() { return WinVersionOf(System().Version()); }

bool IsWinVersionAtLeast(std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
  const OsVersion v = System().Version();
  if (!v.known) return false;
  // The first part that differs decides: 10.0 passes a test for 6.1 on the major alone.
  if (v.major != major) return v.major > major;
  if (v.minor != minor) return v.minor > minor;
  return v.build >= build;
}

std::wstring GetWinVersionText() {
  const OsVersion v = System().Version();
  if (!v.known) return L"";
  return std::to_wstring(v.major) + L"." + std::to_wstring(v.minor) + L"." + std::to_wstring(v.build);
}

}  // namespace hw
