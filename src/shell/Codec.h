#pragma once
// The one place where bytes become text and back: UTF-16LE (registry data,
// registration and language files), UTF-8 (HTTP, JSON) and the ANSI code
// page (Windows-1252 here; the platform's own code page on Windows).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

using Bytes = std::vector<std::uint8_t>;

enum class TextEncoding { Utf16Le, Utf8Bom, Utf8, Ansi };

// UTF-16LE bytes to text. An odd trailing byte is dropped; unpaired
// surrogates are kept as they are so that a round trip is byte-exact.
std::wstring FromUtf16Le(const std::uint8_t* data, std::size_t size);
inline std::wstring FromUtf16Le(const Bytes& b) { return FromUtf16Le(b.data(), b.size()); }
// Text to UTF-16LE bytes, with a terminating NUL pair when asked.
Bytes ToUtf16Le(std::wstring_view text, bool terminate = false);
void AppendUtf16Le(Bytes& out, std::wstring_view text);

// UTF-8; invalid sequences become U+FFFD and clear *valid.
std::wstring FromUtf8(std::string_view bytes, bool* valid = nullptr);
std::string ToUtf8(std::wstring_view text);

std::wstring FromAnsi(std::string_view bytes);
std::string ToAnsi(std::wstring_view text);   // unmappable characters become '?'

// Reads a text file's bytes: a UTF-16LE or UTF-8 byte-order mark decides,
// else UTF-16LE text without its mark (NUL bytes at the odd offsets),
// else valid UTF-8 is UTF-8, else the ANSI code page.
std::wstring DecodeText(const std::uint8_t* data, std::size_t size, TextEncoding* found = nullptr);
inline std::wstring DecodeText(const Bytes& b, TextEncoding* found = nullptr) {
  return DecodeText(b.data(), b.size(), found);
}
// Writes text in the given encoding, with the byte-order mark for Utf16Le and Utf8Bom.
Bytes EncodeText(std::wstring_view text, TextEncoding enc);

}  // namespace hw
