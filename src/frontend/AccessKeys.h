#pragma once
// Access keys for captions that come from the language files, which carry
// none: each caption of a group gets one letter marked with "&" (Alt and
// that letter presses the control), different within the group.
#include <string>
#include <string_view>
#include <vector>

namespace hw {

// In order: a caption that already marks a letter keeps it; else the first
// letter that starts a word and is not taken, else any letter not taken,
// else none. A lone "&" of the text is doubled so that it shows as itself.
std::vector<std::wstring> AddAccessKeys(const std::vector<std::wstring>& captions);

// The caption as shown: "&&" becomes "&", a single "&" goes.
std::wstring WithoutAccessKey(std::wstring_view caption);

}  // namespace hw
