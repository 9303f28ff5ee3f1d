/*
 * Converts between byte buffers and wide strings in UTF-16LE, UTF-8 and a fixed Windows-1252
 * table. DecodeText picks an encoding from the bytes, runs the matching From function and can
 * report its choice, which EncodeText accepts to write the text back. The code keeps no state
 * between calls, and bad input yields substitute characters instead of an error. Both widths of
 * wchar_t are handled: with two bytes, characters above U+FFFF stay surrogate pairs in the string;
 * with four, they are single elements.
 */
#include "shell/Codec.h"

namespace hw {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80-0x9F; the rest of the page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Splits a code point above U+FFFF when wchar_t has 16 bits: U+1F600 less 0x10000 is 0xF600, whose
// upper ten bits give 0xD83D and lower ten 0xDE00.
void PushCodePoint(std::wstring& out, char32_t cp) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (cp > 0xFFFF) {
      cp -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
      return;
    }
  }
  out.push_back(static_cast<wchar_t>(cp));
}

// Shifts instead of copying memory, so the low byte comes first on any machine: 0x20AC is stored
// as AC 20.
void PushUnit(Bytes& out, std::uint32_t u) {
  out.push_back(static_cast<std::uint8_t>(u & 0xFF));
  out.push_back(static_cast<std::uint8_t>((u >> 8) & 0xFF));
}

}  // namespace

std::wstring FromUtf16Le(const std::uint8_t* data, std::size_t size) {
  const std::size_t n = size / 2;
  // Sized once and written in place. Units are widened in one plain pass
  // (the compiler does it in blocks); only a 4-byte wchar_t must join a
  // surrogate pair, which is rare, so that is a second pass when one is seen.
  std::wstring out(n, L'\0');
  wchar_t* o = out.data();
  [[maybe_unused]] unsigned highSurrogate = 0;   // not a bool: the loop stays vectorisable
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned u = data[2 * i] | (data[2 * i + 1] << 8);
    o[i] = static_cast<wchar_t>(u);
    // The mask keeps the top six bits, so exactly 0xD800-0xDBFF match.
    highSurrogate |= (u & 0xFC00) == 0xD800;
  }
  if constexpr (sizeof(wchar_t) == 4) {
    if (!highSurrogate) return out;
    std::size_t j = 0;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint32_t u = static_cast<std::uint32_t>(o[i]);
      // Joins only a high surrogate directly followed by a low one: D83D DE00 becomes 0x1F600.
      // Compacting in place works because j never passes i.
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
        const auto lo = static_cast<std::uint32_t>(o[i + 1]);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
          ++i;
        }
      }
      o[j++] = static_cast<wchar_t>(u);
    }
    out.resize(j);
  }
  return out;
}

// Adds to what the buffer already holds, which lets EncodeText put its byte-order mark in first.
void AppendUtf16Le(Bytes& out, std::wstring_view text) {
  for (wchar_t c : text) {
    std::uint32_t u = static_cast<std::uint32_t>(c);
    if (sizeof(wchar_t) == 4 && u > 0xFFFF) {
      u -= 0x10000;
      PushUnit(out, 0xD800 + (u >> 10));
      PushUnit(out, 0xDC00 + (u & 0x3FF));
    } else {
      PushUnit(out, u);
    }
  }
}

Bytes ToUtf16Le(std::wstring_view text, bool terminate) {
  Bytes out;
  out.reserve(text.size() * 2 + 2);
  AppendUtf16Le(out, text);
  if (terminate) PushUnit(out, 0);
  return out;
}

std::wstring FromUtf8(std::string_view s, bool* valid) {
  std::wstring out;
  out.reserve(s.size());
  bool ok = true;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    int len = 0;
    char32_t cp = 0;
    if (b < 0x80) { cp = b; len = 1; }
    else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; len = 2; }
    else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; len = 3; }
    else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; len = 4; }
    else { ok = false; PushCodePoint(out, kReplacement); ++i; continue; }
    // A sequence cut off by the end of the input yields one replacement character for the whole
    // remainder and ends the loop, so the continuation loop below never reads past the end.
    if (i + len > s.size()) { ok = false; PushCodePoint(out, kReplacement); break; }
    bool seqOk = true;
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<std::uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80) { seqOk = false; break; }
      cp = (cp << 6) | (c & 0x3F);
    }
    // Reject overlong forms, surrogates and values past U+10FFFF.
    if (seqOk && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                  cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
      seqOk = false;
    // Skips only the lead byte, so the bytes after it are examined again: E2 41 gives U+FFFD and
    // then "A" when more input follows, while the overlong C0 80 gives two U+FFFD.
    if (!seqOk) { ok = false; PushCodePoint(out, kReplacement); ++i; continue; }
    PushCodePoint(out, cp);
    i += len;
  }
  if (valid) *valid = ok;
  return out;
}

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = static_cast<std::uint32_t>(text[i]);
    if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
      const char32_t lo = static_cast<std::uint32_t>(text[i + 1]);
      if (lo >= 0xDC00 && lo <= 0xDFFF) { cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00); ++i; }
    }
    // Surrogates still here had no partner. UTF-8 cannot carry them, so they are replaced, and
    // such text does not survive a round trip as it does in UTF-16LE.
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = kReplacement;
    if (cp < 0x80) out.push_back(static_cast<char>(cp));
    else if (cp < 0x800) { out.push_back(static_cast<char>(0xC0 | (cp >> 6))); out.push_back(static_cast<char>(0x80 | (cp & 0x3F))); }
    else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::wstring FromAnsi(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    out.push_back(static_cast<wchar_t>(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b));
  }
  return out;
}

// The table maps 0x81, 0x8D, 0x8F, 0x90 and 0x9D to themselves, so every byte read by FromAnsi
// comes back unchanged here.
std::string ToAnsi(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) { out.push_back(static_cast<char>(u)); continue; }
    char mapped = '?';
    for (int k = 0; k < 32; ++k)
      if (kCp1252High[k] == u) { mapped = static_cast<char>(0x80 + k); break; }
    out.push_back(mapped);
  }
  return out;
}

namespace {
// UTF-16LE without a byte-order mark: text files in UTF-8 or an ANSI code
// page hold no NUL bytes, while UTF-16LE text of mostly Latin letters has
// one in every other byte, at the odd offsets.
bool LooksLikeUtf16Le(const std::uint8_t* data, std::size_t size) {
  std::size_t oddZeros = 0, evenZeros = 0;
  for (std::size_t i = 0; i < size; ++i)
    if (data[i] == 0) ++(i % 2 ? oddZeros : evenZeros);
  // At least a quarter of the units need a zero high byte, and zeros at even offsets may be at
  // most a quarter of those. For 100 bytes that means 13 odd zeros, with no more than 3 even ones.
  // Empty input fails the first test.
  return oddZeros > 0 && oddZeros * 4 >= size / 2 && evenZeros * 4 <= oddZeros;
}
}  // namespace

std::wstring DecodeText(const std::uint8_t* data, std::size_t size, TextEncoding* found) {
  auto set = [&](TextEncoding e) { if (found) *found = e; };
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    set(TextEncoding::Utf16Le);
    return FromUtf16Le(data + 2, size - 2);
  }
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    set(TextEncoding::Utf8Bom);
    return FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));
  }
  // Must come before the UTF-8 attempt: NUL is valid UTF-8, so 48 00 69 00 would otherwise decode
  // as "Hi" with NULs in between.
  if (LooksLikeUtf16Le(data, size)) {
    set(TextEncoding::Utf16Le);
    return FromUtf16Le(data, size);
  }
  const std::string_view sv(reinterpret_cast<const char*>(data), size);
  bool valid = false;
  std::wstring utf8 = FromUtf8(sv, &valid);
  // Pure ASCII and empty input end here and are reported as Utf8.
  if (valid) { set(TextEncoding::Utf8); return utf8; }
  set(TextEncoding::Ansi);
  return FromAnsi(sv);
}

// Text decoded from unmarked UTF-16LE gains a mark when written back, since DecodeText reports
// both forms as Utf16Le.
Bytes EncodeText(std::wstring_view text, TextEncoding enc) {
  Bytes out;
  switch (enc) {
    case TextEncoding::Utf16Le:
      out = {0xFF, 0xFE};
      AppendUtf16Le(out, text);
      break;
    case TextEncoding::Utf8Bom:
    case TextEncoding::Utf8: {
      if (enc == TextEncoding::Utf8Bom) out = {0xEF, 0xBB, 0xBF};
      const std::string s = ToUtf8(text);
      out.insert(out.end(), s.begin(), s.end());
      break;
    }
    case TextEncoding::Ansi: {
      const std::string s = ToAnsi(text);
      out.assign(s.begin(), s.end());
      break;
    }
  }
  return out;
}

}  // namespace hw
