#include <cstdio>

#include "app/hwcli/HwcliCore.h"
#include "registry/RegPaths.h"
#include "scanner/ReasonText.h"
#include "scanner/TextLookup.h"
#include "shell/Codec.h"
#include "shell/Text.h"

namespace hw::cli {
namespace {

std::string Utf8(std::wstring_view text) { return ToUtf8(text); }

std::string FullPath(const TResultData& r) {
  std::wstring p = RootKeyName(r.RegData.root) + L"\\" + r.RegData.key;
  if (!r.RegData.value.empty()) p += L"\\" + r.RegData.value;
  return Utf8(p);
}

const char* LevelName(TScanLevel l) { return l == slSafe ? "safe" : l == slDeep ? "deep" : "normal"; }

}  // namespace

std::string JsonString(std::wstring_view text) {
  std::string out = "\"";
  char buf[8];
  auto escape = [&](unsigned unit) {
    std::snprintf(buf, sizeof buf, "\\u%04x", unit);
    out += buf;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<std::uint32_t>(text[i]);
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F) escape(c);
    else if (c < 0x80) out += static_cast<char>(c);
    else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() &&
             static_cast<std::uint32_t>(text[i + 1]) >= 0xDC00 && static_cast<std::uint32_t>(text[i + 1]) <= 0xDFFF) {
      escape(c);
      escape(static_cast<std::uint32_t>(text[++i]));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      escape(0xFFFD);   // a lone surrogate is not text
    } else if (c > 0x10FFFF) {
      escape(0xFFFD);
    } else if (c > 0xFFFF) {
      escape(0xD800 + ((c - 0x10000) >> 10));
      escape(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      escape(c);
    }
  }
  out += '"';
  return out;
}

std::wstring FormatReason(const TResultData& r) {
  std::wstring text = ReasonText(r);
  if (!text.empty() && text.back() == L' ') text.pop_back();   // the blank before parameters, none came
  return text;
}

void WriteText(const TCliResult& result, std::ostream& out) {
  for (const TCliCategory& c : result.categories) {
    out << Utf8(c.caption) << ": " << c.count << "\n";
    for (const TResultData& r : result.results) {
      if (r.ScanSection != c.id) continue;
      out << "  " << FullPath(r) << "\n    " << Utf8(FormatReason(r)) << (r.SafeToFix ? " [safe]" : " [not safe]");
      if (!r.User.empty()) out << " (" << Utf8(r.User) << ")";
      out << "\n";
    }
  }
  out << (result.aborted ? "Scan aborted" : "Scan finished") << ": " << result.results.size() << " problems, "
      << result.keysExamined << " keys, " << result.seconds << " s\n";
}

void WriteJson(const TCliResult& result, TScanLevel level, std::ostream& out) {
  out << "{\"status\": \"" << (result.aborted ? "aborted" : "finished") << "\", \"level\": \"" << LevelName(level)
      << "\", \"keysExamined\": " << result.keysExamined << ", \"seconds\": " << result.seconds
      << ",\n \"categories\": [";
  for (std::size_t i = 0; i < result.categories.size(); ++i) {
    const TCliCategory& c = result.categories[i];
    out << (i ? ",\n  " : "\n  ") << "{\"id\": " << static_cast<int>(c.id) << ", \"section\": " << JsonString(c.section)
        << ", \"caption\": " << JsonString(c.caption) << ", \"count\": " << c.count << "}";
  }
  out << "],\n \"results\": [";
  for (std::size_t i = 0; i < result.results.size(); ++i) {
    const TResultData& r = result.results[i];
    out << (i ? ",\n  " : "\n  ") << "{\"category\": " << static_cast<int>(r.ScanSection)
        << ", \"root\": " << JsonString(RootKeyName(r.RegData.root)) << ", \"key\": " << JsonString(r.RegData.key)
        << ", \"value\": " << JsonString(r.RegData.value) << ", \"data\": " << JsonString(r.RegData.Data)
        << ", \"reason\": " << JsonString(r.StranSection) << ", \"message\": " << JsonString(FormatReason(r))
        << ", \"params\": " << JsonString(r.StranPars) << ", \"safe\": " << (r.SafeToFix ? "true" : "false")
        << ", \"removal\": \"" << (r.RegData.RemoveType == ttRegKey ? "key" : "value") << "\""
        << ", \"user\": " << JsonString(r.User) << "}";
  }
  out << "]}\n";
}

}  // namespace hw::cli
