#pragma once
// Visible texts of the scanner (category captions, composed reason texts)
// are looked up by language-file section and key with an English default.
// The language module installs its lookup; until then the default is used.
#include <functional>
#include <string>
#include <string_view>

namespace hw {

using TTextLookup = std::function<std::wstring(std::wstring_view section, std::wstring_view key,
                                               std::wstring_view englishDefault)>;

std::wstring LookupText(std::wstring_view section, std::wstring_view key, std::wstring_view englishDefault);
// Installs the lookup (an empty function restores the English defaults).
// Call while no scan runs.
void SetTextLookup(TTextLookup lookup);

}  // namespace hw
