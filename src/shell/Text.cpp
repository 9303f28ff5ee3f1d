/*
 * Supplies text helpers that do not depend on the process locale: case folding, comparing and
 * searching without regard to case, trimming, splitting, replacing and hex output. Folding maps
 * one character to one character, so lengths never change and a size check can rule out a match
 * early. The equality, prefix and suffix tests all end in ICompare, and IContains rests on IFind.
 */
#include "shell/Text.h"

#include <algorithm>

namespace hw {

wchar_t FoldUpperWide(wchar_t c) {
  const std::uint32_t u = static_cast<std::uint32_t>(c);
  if (u < 0x80) return (u >= 'a' && u <= 'z') ? static_cast<wchar_t>(u - 32) : c;
  // 0xF7 is the division sign and has no case. 0xFF is handled apart because its capital, 0x178,
  // lies outside Latin-1.
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<wchar_t>(u - 0x20);
  if (u == 0xFF) return static_cast<wchar_t>(0x178);
  if (u >= 0x100 && u <= 0x17F) {
    // Latin Extended-A pairs: even upper/odd lower, except the shifted block 0x139-0x148 and 0x179-0x17E.
    if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E))
      return (u % 2 == 0) ? static_cast<wchar_t>(u - 1) : c;
    // Dotless i (0x131) and long s (0x17F) have ASCII capitals in Unicode; they stay unchanged so
    // that nothing above 0x7F folds into ASCII. The other two have no single-character capital.
    if (u == 0x131 || u == 0x138 || u == 0x149 || u == 0x17F) return c;
    return (u % 2 == 1) ? static_cast<wchar_t>(u - 1) : c;
  }
  // Final sigma (0x3C2) is left out because subtracting 0x20 would give 0x3A2, an unassigned code
  // point.
  if (u >= 0x3B1 && u <= 0x3C9 && u != 0x3C2) return static_cast<wchar_t>(u - 0x20);
  if (u >= 0x430 && u <= 0x44F) return static_cast<wchar_t>(u - 0x20);
  // This Cyrillic row lies 0x50 above its capitals, not 0x20: 0x451 becomes 0x401.
  if (u >= 0x450 && u <= 0x45F) return static_cast<wchar_t>(u - 0x50);
  if (u >= 0xFF41 && u <= 0xFF5A) return static_cast<wchar_t>(u - 0x20);   // full-width Latin
  return c;
}

wchar_t FoldLower(wchar_t c) {
  const std::uint32_t u = static_cast<std::uint32_t>(c);
  if (u < 0x80) return (u >= 'A' && u <= 'Z') ? static_cast<wchar_t>(u + 32) : c;
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<wchar_t>(u + 0x20);
  // Must come before the block below, whose even-to-odd rule would turn 0x178 into 0x179.
  if (u == 0x178) return static_cast<wchar_t>(0xFF);
  if (u >= 0x100 && u <= 0x17F) {
    // In these shifted runs the odd code is the capital, so 0x139 becomes 0x13A.
    if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E))
      return (u % 2 == 1) ? static_cast<wchar_t>(u + 1) : c;
    // 0x130, the dotted capital I, stays as it is because its simple lower case is the ASCII i.
    if (u == 0x130 || u == 0x138 || u == 0x149 || u == 0x17F) return c;
    return (u % 2 == 0) ? static_cast<wchar_t>(u + 1) : c;
  }
  if (u >= 0x391 && u <= 0x3A9 && u != 0x3A2) return static_cast<wchar_t>(u + 0x20);
  if (u >= 0x410 && u <= 0x42F) return static_cast<wchar_t>(u + 0x20);
  if (u >= 0x400 && u <= 0x40F) return static_cast<wchar_t>(u + 0x50);
  if (u >= 0xFF21 && u <= 0xFF3A) return static_cast<wchar_t>(u + 0x20);
  return c;
}

std::wstring ToUpper(std::wstring_view s) {
  std::wstring r(s);
  FoldUpperInPlace(r);
  return r;
}

std::wstring ToLower(std::wstring_view s) {
  std::wstring r(s);
  for (auto& c : r) c = FoldLower(c);
  return r;
}

namespace {
// ASCII inline, the rest through the table: registry names are mostly ASCII
// and this comparison sits under every registry path lookup.
inline std::uint32_t FoldFast(wchar_t c) {
  const auto u = static_cast<std::uint32_t>(c);
  // One unsigned comparison tests both ends of a-z: anything below 'a' wraps to a huge number and
  // fails the test.
  if (u < 0x80) return (u - 'a' < 26u) ? u - 32 : u;
  return static_cast<std::uint32_t>(FoldUpper(c));
}
}  // namespace

// Orders by upper-case code values, and a string that is a prefix of the other comes first. Since
// letters fold upwards, "_" (0x5F) sorts after them: "a_" against "ab" gives 1.
int ICompare(std::wstring_view a, std::wstring_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const std::uint32_t x = FoldFast(a[i]);
    const std::uint32_t y = FoldFast(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool IEquals(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && ICompare(a, b) == 0;
}

bool IStartsWith(std::wstring_view s, std::wstring_view prefix) {
  return s.size() >= prefix.size() && IEquals(s.substr(0, prefix.size()), prefix);
}

bool IEndsWith(std::wstring_view s, std::wstring_view suffix) {
  return s.size() >= suffix.size() && IEquals(s.substr(s.size() - suffix.size()), suffix);
}

std::size_t IFind(std::wstring_view s, std::wstring_view part, std::size_t from) {
  // An empty part is found at from itself, the end of the text included; beyond the end the answer
  // is npos.
  if (part.empty()) return from <= s.size() ? from : std::wstring_view::npos;
  // Must precede the subtraction, which would wrap around for a part longer than the text.
  if (part.size() > s.size()) return std::wstring_view::npos;
  const std::size_t last = s.size() - part.size();
  auto restMatches = [&](std::size_t i) {
    // Starts at 1 because the loops below have already matched the first character. They also keep
    // i at or below last, so s[i + k] stays inside the text.
    std::size_t k = 1;
    while (k < part.size() && FoldUpper(s[i + k]) == FoldUpper(part[k])) ++k;
    return k == part.size();
  };
  // The first character is folded once: most positions fail on it. Only
  // ASCII characters fold to an ASCII one, so an ASCII first character has
  // at most two forms to look for, and a caseless one ("\\", ".") is
  // found by the library's search.
  const wchar_t first = FoldUpper(part[0]);
  if (static_cast<std::uint32_t>(first) < 0x80) {
    const wchar_t lower = (first >= L'A' && first <= L'Z') ? static_cast<wchar_t>(first + 32) : first;
    if (lower == first) {
      // find may return a position past last, where the part no longer fits; the i <= last test
      // ends the search there.
      for (std::size_t i = s.find(first, from); i != std::wstring_view::npos && i <= last; i = s.find(first, i + 1))
        if (restMatches(i)) return i;
      return std::wstring_view::npos;
    }
    for (std::size_t i = from; i <= last; ++i)
      if ((s[i] == first || s[i] == lower) && restMatches(i)) return i;
    return std::wstring_view::npos;
  }
  for (std::size_t i = from; i <= last; ++i)
    if (FoldUpper(s[i]) == first && restMatches(i)) return i;
  return std::wstring_view::npos;
}

bool IContains(std::wstring_view s, std::wstring_view part) {
  return IFind(s, part) != std::wstring_view::npos;
}

// Cuts control characters as well as blanks, that is, codes up to 0x20. The result points into the
// caller's text and must not outlive it.
std::wstring_view TrimView(std::wstring_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<std::uint32_t>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<std::uint32_t>(s[e - 1]) <= 0x20) --e;
  return s.substr(b, e - b);
}

std::wstring Trim(std::wstring_view s) { return std::wstring(TrimView(s)); }

// Empty fields are kept, so n separators give n + 1 items: "a,,b" gives "a", "" and "b", and an
// empty text gives one empty item.
std::vector<std::wstring> Split(std::wstring_view s, wchar_t sep) {
  std::vector<std::wstring> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t p = s.find(sep, start);
    out.emplace_back(s.substr(start, p == std::wstring_view::npos ? std::wstring_view::npos : p - start));
    if (p == std::wstring_view::npos) break;
    start = p + 1;
  }
  return out;
}

std::wstring ReplaceAll(std::wstring_view s, std::wstring_view from, std::wstring_view to) {
  // An empty search text would match without advancing pos, and the loop would never end.
  if (from.empty()) return std::wstring(s);
  std::wstring r;
  r.reserve(s.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t p = s.find(from, pos);
    if (p == std::wstring_view::npos) break;
    r.append(s.substr(pos, p - pos));
    r.append(to);
    // The search goes on after the match in the source, so inserted text is not searched again:
    // replacing "aa" by "b" in "aaa" gives "ba".
    pos = p + from.size();
  }
  r.append(s.substr(pos));
  return r;
}

std::size_t Utf16Length(std::wstring_view s) {
  if constexpr (sizeof(wchar_t) == 2) {
    return s.size();
  } else {
    std::size_t n = 0;
    // With a 4-byte wchar_t, a character above 0xFFFF counts as 2, the surrogate pair it needs in
    // UTF-16.
    for (wchar_t c : s) n += (static_cast<std::uint32_t>(c) >> 16) != 0 ? 2 : 1;
    return n;
  }
}

std::wstring Widen(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string Narrow(std::wstring_view text) {
  std::string r;
  r.reserve(text.size());
  // Each non-ASCII wchar_t becomes one "?", so the length is kept.
  for (wchar_t c : text) r.push_back(static_cast<std::uint32_t>(c) < 0x80 ? static_cast<char>(c) : '?');
  return r;
}

std::wstring HexByte(std::uint8_t b) {
  static const wchar_t* digits = L"0123456789ABCDEF";
  return {digits[b >> 4], digits[b & 15]};
}

std::wstring HexPreview(const std::uint8_t* data, std::size_t n) {
  constexpr std::size_t kShown = 64;
  // 64 bytes are shown in full; 65 give the first 64 followed by "...".
  return n <= kShown ? HexBytes(data, n) : HexBytes(data, kShown) + L"...";
}

std::wstring HexBytes(const std::uint8_t* data, std::size_t n) {
  static const wchar_t* digits = L"0123456789ABCDEF";
  std::wstring r;
  if (n == 0) return r;
  // Two digits per byte and a comma between bytes: 3 bytes need 8 characters. The early return for
  // n == 0 keeps this from wrapping.
  r.resize(n * 3 - 1);
  for (std::size_t i = 0; i < n; ++i) {
    r[i * 3] = digits[data[i] >> 4];
    r[i * 3 + 1] = digits[data[i] & 15];
    if (i + 1 < n) r[i * 3 + 2] = L',';
  }
  return r;
}

// Returns -1 for anything but a hex digit; 0 is a valid result, so callers must test for a
// negative value.
int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

}  // namespace hw
