#pragma once
// An INI file held in memory: sections and keys compare without regard to
// case and keep their order and spelling. Reads UTF-16LE with byte-order
// mark, UTF-8 and the ANSI code page, and writes in the encoding it read.
// Used for the configuration, the exclusion file, the language files and
// the tuneup catalogue.
//
// Reading rules: lines are trimmed; "[name]" starts a section (a repeated
// header continues the first section of that name); "key=value" splits at
// the first "="; lines before the first section, lines without "=" and
// comment lines (";" or "#") are skipped; the first of two equal keys wins.
//
// Thread-safety: const members may run on several threads at once; any
// change needs the caller's exclusive access.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shell/Codec.h"

namespace hw {

class TMemIniFile {
 public:
  using Pair = std::pair<std::wstring, std::wstring>;

  TMemIniFile() = default;

  void Clear();
  void SetText(std::wstring_view text);
  std::wstring GetText() const;   // CR LF line ends, a blank line between sections
  // Decodes bytes (byte-order mark, else UTF-8 when valid, else ANSI) and
  // remembers the encoding for the next save.
  void LoadFromBytes(const Bytes& data);
  Bytes SaveToBytes() const;

  // Through the file-system port. A file that cannot be read leaves the
  // store empty and gives false with the Win32 code.
  bool LoadFromFile(std::wstring_view path, std::uint32_t* lastError = nullptr);
  // Writes a temporary file beside `path` and renames it over the old one,
  // so the old file stays whole when the write fails.
  bool SaveToFile(std::wstring_view path, std::uint32_t* lastError = nullptr) const;

  // The encoding of the next save. A store that never read a file writes
  // UTF-16LE. When the text holds a character that the ANSI code page
  // cannot show, an ANSI store writes UTF-16LE instead of losing it.
  TextEncoding Encoding() const { return fEncoding; }
  void SetEncoding(TextEncoding enc) { fEncoding = enc; }

  bool SectionExists(std::wstring_view section) const;
  bool ValueExists(std::wstring_view section, std::wstring_view key) const;
  std::vector<std::wstring> ReadSections() const;
  std::vector<std::wstring> ReadSection(std::wstring_view section) const;   // key names in order
  std::vector<Pair> ReadSectionValues(std::wstring_view section) const;

  std::wstring ReadString(std::wstring_view section, std::wstring_view key, std::wstring_view def) const;
  bool TryReadString(std::wstring_view section, std::wstring_view key, std::wstring& out) const;
  // Decimal, or hexadecimal with "0x" or "$"; the default when missing or not a number.
  std::int32_t ReadInteger(std::wstring_view section, std::wstring_view key, std::int32_t def) const;
  std::int64_t ReadInt64(std::wstring_view section, std::wstring_view key, std::int64_t def) const;
  // An integer, non-zero for true; the default when missing or not a number.
  bool ReadBool(std::wstring_view section, std::wstring_view key, bool def) const;
  // False when the key is missing or not a number (the value is left alone).
  bool TryReadFloat(std::wstring_view section, std::wstring_view key, double& out) const;

  void WriteString(std::wstring_view section, std::wstring_view key, std::wstring_view value);
  void WriteInteger(std::wstring_view section, std::wstring_view key, std::int64_t value);
  void WriteBool(std::wstring_view section, std::wstring_view key, bool value);
  void WriteFloat(std::wstring_view section, std::wstring_view key, double value);
  bool DeleteKey(std::wstring_view section, std::wstring_view key);
  void EraseSection(std::wstring_view section);

 private:
  struct Section {
    std::wstring name;
    std::vector<Pair> items;
    std::unordered_map<std::wstring, std::size_t> index;   // upper-cased key -> position
  };

  const Section* Find(std::wstring_view section) const;
  Section& Obtain(std::wstring_view section);
  const std::wstring* FindValue(std::wstring_view section, std::wstring_view key) const;
  void Reindex();

  std::vector<Section> fSections;
  std::unordered_map<std::wstring, std::size_t> fIndex;   // upper-cased section -> position
  TextEncoding fEncoding = TextEncoding::Utf16Le;
};

// Integer text as the store reads it: optional sign, decimal or "0x"/"$" hexadecimal.
bool TryParseInteger(std::wstring_view text, std::int64_t& out);

}  // namespace hw
