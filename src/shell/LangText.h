#pragma once
// One visible text: language-file section, key and the English default.
//
// Every lookup of a text goes through a TText written with three wide
// string literals, for example
//     inline constexpr TText kNoNews{L"Message", L"NoNews", L"You have no unread message."};
//     constexpr TText kCaptions[] = {{L"Type", L"Fonts", L"Fonts"}, ...};
// so that the check of the shipped English file (tests/shell) finds every
// key the program can ask for by reading the sources. Keys made at run time
// (window controls, categories, reason ids) are listed the same way, as a
// table of TText beside the code that uses them.
#include <string_view>

namespace hw {

struct TText {
  std::wstring_view Section;
  std::wstring_view Key;
  std::wstring_view English;
};

}  // namespace hw
