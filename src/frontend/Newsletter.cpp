/*
 * Prepares the newsletter window: it registers the program for a browser engine version and
 * filters the size and colour that came with a news item.
 */
#include "frontend/Newsletter.h"

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"

namespace hw {

std::uint32_t BrowserEmulationValue(int engineMajor) {
  // Version 11 gives 11000, while 7 or 13 gives 0, which WriteBrowserEmulation takes as nothing to
  // write.
  return engineMajor >= 8 && engineMajor <= 12 ? static_cast<std::uint32_t>(engineMajor) * 1000u : 0u;
}

bool WriteBrowserEmulation(const std::wstring& programFileName, int engineMajor) {
  const std::uint32_t value = BrowserEmulationValue(engineMajor);
  if (!value || programFileName.empty()) return false;
  try {
    TOrvaRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE_);
    reg.SetAccess(RegAccessFor(kBrowserEmulationKey, false));
    // Here a missing key is created, unlike in UpdateUninstallInfo.
    if (!reg.OpenKey(kBrowserEmulationKey, true)) return false;
    reg.WriteInteger(programFileName, static_cast<std::int32_t>(value));
    return true;
  } catch (...) {
    return false;
  }
}

TNewsletterOptions NewsletterOptions(int width, int height, std::int64_t color) {
  TNewsletterOptions o;
  // A negative size from the news service is no size at all.
  o.UseSize = width > 0 && height > 0;
  if (o.UseSize) {
    o.Width = width;
    o.Height = height;
  }
  // Zero counts as not set, so colour value 0 cannot be requested.
  o.UseColor = color > 0;
  if (o.UseColor) o.Color = static_cast<std::uint32_t>(color);
  return o;
}

}  // namespace hw
