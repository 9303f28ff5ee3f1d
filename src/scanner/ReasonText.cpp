/*
 * Builds one line from a looked-up text and a comma-separated parameter string. The placeholders
 * are counted first, and that count decides whether the parameters are filled in or appended
 * whole.
 */
#include "scanner/ReasonText.h"

#include <vector>

#include "scanner/TextLookup.h"
#include "shell/Text.h"

namespace hw {
namespace {

std::size_t CountOf(std::wstring_view text, std::wstring_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::wstring_view::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Fills "%s" placeholders in order; the caller has matched their number.
std::wstring FillPlaceholders(std::wstring_view text, const std::vector<std::wstring>& parts) {
  std::wstring out;
  std::size_t pos = 0, next = 0;
  // The search resumes behind each placeholder in the source text, so a "%s" inside a parameter is
  // never filled itself.
  for (std::size_t hit; (hit = text.find(L"%s", pos)) != std::wstring_view::npos; pos = hit + 2) {
    out.append(text.substr(pos, hit - pos));
    if (next < parts.size()) out += parts[next++];
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace

std::wstring ReasonText(const TResultData& entry) {
  std::wstring text = LookupText(L"ErrorMessage", entry.StranSection, entry.ErrorMsg) + L" ";
  if (entry.StranPars.empty()) return text;
  const std::size_t holes = CountOf(text, L"%s");
  if (holes == 0) return text + entry.StranPars;
  // Parts are split strictly: blanks stay part of them.
  std::vector<std::wstring> parts = Split(entry.StranPars, L',');
  if (parts.size() < holes) return text + entry.StranPars;
  std::wstring surplus;
  // With one placeholder and "a,b,c", "a" is filled in and "b c" follows the blank that ends the
  // text.
  for (std::size_t i = holes; i < parts.size(); ++i) surplus += (i > holes ? L" " : L"") + parts[i];
  parts.resize(holes);
  return FillPlaceholders(text, parts) + surplus;
}

}  // namespace hw
