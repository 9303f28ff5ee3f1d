/*
 * Routes text requests to one process-wide function, or returns a copy of the English default
 * while none is installed.
 */
#include "scanner/TextLookup.h"

namespace hw {
namespace {
TTextLookup gLookup;
}

std::wstring LookupText(std::wstring_view section, std::wstring_view key, std::wstring_view englishDefault) {
  if (gLookup) return gLookup(section, key, englishDefault);
  return std::wstring(englishDefault);
}

void SetTextLookup(TTextLookup lookup) { gLookup = std::move(lookup); }

}  // namespace hw
