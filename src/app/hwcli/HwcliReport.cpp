/*
 * Renders a scan, finished or aborted, as text or JSON. Both writers take the message from
 * FormatReason. The text nests results under their category, while the JSON keeps two flat lists
 * joined by the category number.
 */
#include "app/hwcli/HwcliCore.h"
#include "registry/RegPaths.h"
#include "scanner/ReasonText.h"
#include "scanner/TextLookup.h"
#include "shell/Codec.h"
#include "shell/Json.h"
#include "shell/Text.h"

namespace hw::cli {
namespace {

std::string Utf8(std::wstring_view text) { return ToUtf8(text); }

// Key "Software\Foo" with value "Bar" gives the root's name followed by "\Software\Foo\Bar". With
// an empty value name the path ends at the key.
std::string FullPath(const TResultData& r) {
  std::wstring p = RootKeyName(r.RegData.root) + L"\\" + r.RegData.key;
  if (!r.RegData.value.empty()) p += L"\\" + r.RegData.value;
  return Utf8(p);
}

// The same words that --level accepts; a level other than safe or deep reads "normal".
const char* LevelName(TScanLevel l) { return l == slSafe ? "safe" : l == slDeep ? "deep" : "normal"; }

}  // namespace

std::string JsonString(std::wstring_view text) { return JsonQuote(text); }

std::wstring FormatReason(const TResultData& r) {
  std::wstring text = ReasonText(r);
  if (!text.empty() && text.back() == L' ') text.pop_back();   // the blank before parameters, none came
  return text;
}

void WriteText(const TCliResult& result, std::ostream& out) {
  for (const TCliCategory& c : result.categories) {
    out << Utf8(c.caption) << ": " << c.count << "\n";
    for (const TResultData& r : result.results) {
      // The whole result list is walked once per category, which groups the lines without sorting.
      // A result whose category is not listed gets no line but still counts in the total at the
      // end.
      if (r.ScanSection != c.id) continue;
      out << "  " << FullPath(r) << "\n    " << Utf8(FormatReason(r)) << (r.SafeToFix ? " [safe]" : " [not safe]");
      if (!r.User.empty()) out << " (" << Utf8(r.User) << ")";
      out << "\n";
    }
  }
  out << (result.aborted ? "Scan aborted" : "Scan finished") << ": " << result.results.size() << " problems, "
      << result.keysExamined << " keys, " << result.seconds << " s\n";
}

// The level is a parameter because TCliResult does not carry it.
void WriteJson(const TCliResult& result, TScanLevel level, std::ostream& out) {
  Json categories = Json::array();
  for (const TCliCategory& c : result.categories)
    categories.push_back({{"id", static_cast<int>(c.id)}, {"section", JsonValue(c.section)},
                          {"caption", JsonValue(c.caption)}, {"count", c.count}});
  Json results = Json::array();
  // Results keep their stored order, and "category" matches an "id" in the list above. "reason"
  // and "params" give the stored fields, "message" the finished text.
  for (const TResultData& r : result.results)
    results.push_back({{"category", static_cast<int>(r.ScanSection)},
                       {"root", JsonValue(RootKeyName(r.RegData.root))},
                       {"key", JsonValue(r.RegData.key)},
                       {"value", JsonValue(r.RegData.value)},
                       {"data", JsonValue(r.RegData.Data)},
                       {"reason", JsonValue(r.StranSection)},
                       {"message", JsonValue(FormatReason(r))},
                       {"params", JsonValue(r.StranPars)},
                       {"safe", r.SafeToFix},
                       {"removal", r.RegData.RemoveType == ttRegKey ? "key" : "value"},
                       {"user", JsonValue(r.User)}});
  // An aborted scan is written with whatever it had found, so a reader must look at "status"
  // before taking the list as complete. Both arrays are moved into the document and must not be
  // used afterwards.
  const Json doc = {{"status", result.aborted ? "aborted" : "finished"},
                    {"level", LevelName(level)},
                    {"keysExamined", result.keysExamined},
                    {"seconds", result.seconds},
                    {"categories", std::move(categories)},
                    {"results", std::move(results)}};
  out << JsonDump(doc) << "\n";
}

}  // namespace hw::cli
