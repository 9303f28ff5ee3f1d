#pragma once
// The newsletter window's rules: the browser emulation entry that makes
// the embedded browser render in the installed engine's own mode, and the
// window's size and caption colour options. Window thread only.
#include <cstdint>
#include <string>

namespace hw {

inline constexpr wchar_t kBrowserEmulationKey[] =
    L"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";

// 8000 to 12000 for engine versions 8 to 12; 0 (write nothing) otherwise.
std::uint32_t BrowserEmulationValue(int engineMajor);
// Writes the value under HKEY_LOCAL_MACHINE for the program's file name;
// errors are ignored. False when nothing was written.
bool WriteBrowserEmulation(const std::wstring& programFileName, int engineMajor);

// Size and caption colour options of ShowNewsletter: the size only when
// both are above 0, the colour only when above 0.
struct TNewsletterOptions {
  bool UseSize = false;
  int Width = 0, Height = 0;
  bool UseColor = false;
  std::uint32_t Color = 0;
};
TNewsletterOptions NewsletterOptions(int width, int height, std::int64_t color);

}  // namespace hw
