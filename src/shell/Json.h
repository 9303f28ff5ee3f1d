#pragma once
// JSON through nlohmann-json: reports written by the console front end and
// the answers of the online services, which come from the network and are
// read defensively (nothing here throws). Any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace hw {

// Members keep the order in which they were written.
using Json = nlohmann::ordered_json;

// Answers are small; anything past this is refused before it is parsed.
inline constexpr std::size_t kMaxJsonAnswerBytes = 256 * 1024;
// Nesting past this is refused (no answer of ours goes beyond three levels).
inline constexpr int kMaxJsonDepth = 32;

// Text as a JSON value: always valid UTF-8 (a lone surrogate becomes U+FFFD).
Json JsonValue(std::wstring_view text);
// A JSON string literal in ASCII ("\u00e9" for anything else).
std::string JsonQuote(std::wstring_view text);
// The document in ASCII, one line.
std::string JsonDump(const Json& doc);

// None when the bytes are over maxBytes, nested deeper than kMaxJsonDepth,
// or not JSON (invalid UTF-8 and lone surrogate escapes included).
std::optional<Json> ParseJsonAnswer(std::string_view bytes, std::size_t maxBytes = kMaxJsonAnswerBytes);

// Typed members of an object: false when the member is missing, the value
// is not an object, or the member has another type (an integer must fit in
// 32 bits; a number with a fraction is not an integer).
bool JsonHas(const Json& object, const char* name);
bool JsonGetInt(const Json& object, const char* name, int& out);
bool JsonGetText(const Json& object, const char* name, std::wstring& out);

}  // namespace hw
