#pragma once
// Text helpers shared by every subsystem. Case-insensitive comparison of
// registry names goes through FoldUpper: the registry compares names by
// their upper-case form, independent of the user's locale.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

// Simple upper-case mapping for Latin, Greek and Cyrillic letters; other
// characters map to themselves.
wchar_t FoldUpperWide(wchar_t c);
// ASCII inline: registry names are mostly ASCII and this sits under every
// registry name lookup.
inline wchar_t FoldUpper(wchar_t c) {
  const auto u = static_cast<std::uint32_t>(c);
  if (u < 0x80) return (u - 'a' < 26u) ? static_cast<wchar_t>(u - 32) : c;
  return FoldUpperWide(c);
}
wchar_t FoldLower(wchar_t c);

// A table key that keeps its text's hash: the library's tables store no
// hashes for a hash function that cannot throw and hash every entry they
// pass in a bucket again, which for this key is a load. The text is held
// by whoever owns the table, e.g. an arena that outlives it.
struct THashedText {
  std::size_t hash;
  std::wstring_view text;
  static THashedText Of(std::wstring_view t) noexcept { return {std::hash<std::wstring_view>{}(t), t}; }
  friend bool operator==(const THashedText& a, const THashedText& b) noexcept {
    return a.hash == b.hash && a.text == b.text;
  }
};
struct THashedTextHash {
  std::size_t operator()(const THashedText& k) const noexcept { return k.hash; }
};

std::wstring ToUpper(std::wstring_view s);
inline void FoldUpperInPlace(std::wstring& s) {
  for (auto& c : s) c = FoldUpper(c);
}
std::wstring ToLower(std::wstring_view s);
bool IEquals(std::wstring_view a, std::wstring_view b);
int ICompare(std::wstring_view a, std::wstring_view b);   // <0, 0, >0 by upper-case form
bool IStartsWith(std::wstring_view s, std::wstring_view prefix);
bool IEndsWith(std::wstring_view s, std::wstring_view suffix);
bool IContains(std::wstring_view s, std::wstring_view part);
std::size_t IFind(std::wstring_view s, std::wstring_view part, std::size_t from = 0);

std::wstring Trim(std::wstring_view s);          // blanks and control characters at both ends
std::wstring_view TrimView(std::wstring_view s);   // the same without a copy
std::vector<std::wstring> Split(std::wstring_view s, wchar_t sep);
std::wstring ReplaceAll(std::wstring_view s, std::wstring_view from, std::wstring_view to);

// Length of a text in UTF-16 code units (the registry's unit on every platform).
std::size_t Utf16Length(std::wstring_view s);

// Narrow ASCII to wide; for literals and numbers only.
std::wstring Widen(std::string_view ascii);
std::string Narrow(std::wstring_view text);      // non-ASCII becomes '?'

std::wstring HexByte(std::uint8_t b);            // two upper-case digits
std::wstring HexBytes(const std::uint8_t* data, std::size_t n);   // "0A,FF,10"
// Binary data for people to read: the first 64 bytes as HexBytes, then "..." when there are more.
std::wstring HexPreview(const std::uint8_t* data, std::size_t n);
int HexDigit(wchar_t c);                         // -1 when not a hex digit

}  // namespace hw
