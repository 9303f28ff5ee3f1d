/*
 * Keeps INI text as a vector of sections, each with a vector of key-value pairs, so that order and
 * spelling survive a load and save. Beside each vector runs a hash index from the upper-cased name
 * to its position, which makes lookups fast and blind to case. Loading decodes bytes and parses
 * them with SetText; saving goes through GetText and encodes the result. The read methods rest on
 * Find and FindValue, the write methods on WriteString. Whatever moves an element must rebuild the
 * index concerned.
 */
#include "shell/IniFile.h"

#include <limits>

#include "shell/DateTime.h"
#include "shell/FileSystemPort.h"
#include "shell/Text.h"

namespace hw {
namespace {

// A line break inside a key or value would split it into lines of its own
// (and could start a new section), so it is written as a blank.
std::wstring OneLine(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out)
    if (c == L'\r' || c == L'\n' || c == L'\0') c = L' ';
  return out;
}

bool AnsiCanHold(std::wstring_view text) {
  // A character the code page lacks does not survive the trip there and back, so the texts differ.
  return FromAnsi(ToAnsi(text)) == text;
}

}  // namespace

// `out` is written only on success. The sign comes before the base prefix, so "-$10" is -16.
bool TryParseInteger(std::wstring_view text, std::int64_t& out) {
  const std::wstring s = Trim(text);
  std::size_t p = 0;
  bool negative = false;
  if (p < s.size() && (s[p] == L'-' || s[p] == L'+')) negative = s[p++] == L'-';
  int base = 10;
  if (p < s.size() && s[p] == L'$') { base = 16; ++p; }
  else if (p + 1 < s.size() && s[p] == L'0' && (s[p + 1] == L'x' || s[p + 1] == L'X')) { base = 16; p += 2; }
  // Nothing follows the sign or prefix, as in "-" or "0x", or the text is blank.
  if (p >= s.size()) return false;
  unsigned long long v = 0;
  // The negative range reaches one further than the positive one.
  const unsigned long long limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
  for (; p < s.size(); ++p) {
    const int digit = base == 16 ? HexDigit(s[p]) : (s[p] >= L'0' && s[p] <= L'9' ? s[p] - L'0' : -1);
    if (digit < 0) return false;
    // Tested before multiplying, so v cannot overflow. For 9223372036854775808 without a sign, the
    // last digit 8 gives (limit - 8) / 10 = 922337203685477579, less than the v of
    // 922337203685477580, and the text is refused; a last digit of 7 would pass.
    if (v > (limit - static_cast<unsigned>(digit)) / static_cast<unsigned>(base)) return false;
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
  }
  out = negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
  return true;
}

// The encoding is left alone, so a cleared store still saves in the one it had.
void TMemIniFile::Clear() {
  fSections.clear();
  fIndex.clear();
}

void TMemIniFile::SetText(std::wstring_view text) {
  Clear();
  Section* current = nullptr;
  std::size_t pos = 0;
  // pos may equal the size, which gives one last empty line; the next pos is past the end and
  // stops the loop. CR LF ends two lines here, the second one empty and skipped.
  while (pos <= text.size()) {
    std::size_t end = text.find_first_of(L"\r\n", pos);
    if (end == std::wstring_view::npos) end = text.size();
    std::wstring line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    // A byte-order mark left in the text would hide the "[" of the first header. Blanks behind the
    // mark need a second trim.
    if (!line.empty() && line[0] == L'\uFEFF') line = Trim(std::wstring_view(line).substr(1));
    if (line.empty() || line[0] == L';' || line[0] == L'#') continue;
    if (line[0] == L'[') {
      const std::size_t close = line.find(L']');
      // Without a "]" the rest of the line is the name; text after a "]" is dropped. Obtain may
      // move the sections in memory, but `current` is set anew from its answer, so it never points
      // at an old place.
      current = &Obtain(Trim(std::wstring_view(line).substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1)));
      continue;
    }
    const std::size_t eq = line.find(L'=');
    if (!current || eq == std::wstring::npos) continue;
    std::wstring key = Trim(std::wstring_view(line).substr(0, eq));
    if (key.empty()) continue;
    std::wstring upper = ToUpper(key);
    // A later duplicate is dropped here, unlike in WriteString, which replaces the value.
    if (current->index.count(upper)) continue;
    // The size before the append is the position the new pair will get.
    current->index.emplace(std::move(upper), current->items.size());
    current->items.emplace_back(std::move(key), Trim(std::wstring_view(line).substr(eq + 1)));
  }
}

std::wstring TMemIniFile::GetText() const {
  std::wstring out;
  for (std::size_t i = 0; i < fSections.size(); ++i) {
    if (i) out += L"\r\n";
    // Line breaks are replaced only on output; the store keeps names and values as they were
    // given.
    out += L"[" + OneLine(fSections[i].name) + L"]\r\n";
    for (const auto& [k, v] : fSections[i].items) out += OneLine(k) + L"=" + OneLine(v) + L"\r\n";
  }
  return out;
}

void TMemIniFile::LoadFromBytes(const Bytes& data) {
  TextEncoding enc = TextEncoding::Utf16Le;
  const std::wstring text = DecodeText(data, &enc);
  SetText(text);
  // Empty data says nothing about its encoding, so the default of a new store applies.
  fEncoding = data.empty() ? TextEncoding::Utf16Le : enc;
}

Bytes TMemIniFile::SaveToBytes() const {
  const std::wstring text = GetText();
  TextEncoding enc = fEncoding;
  // Changes this save only: fEncoding stays ANSI, and a later text that fits is written as ANSI
  // again.
  if (enc == TextEncoding::Ansi && !AnsiCanHold(text)) enc = TextEncoding::Utf16Le;
  return EncodeText(text, enc);
}

bool TMemIniFile::LoadFromFile(std::wstring_view path, std::uint32_t* lastError) {
  Bytes data;
  if (!FileSystem().ReadFile(path, data, lastError)) {
    Clear();
    return false;
  }
  LoadFromBytes(data);
  return true;
}

bool TMemIniFile::SaveToFile(std::wstring_view path, std::uint32_t* lastError) const {
  return WriteFileReplacing(path, SaveToBytes(), lastError);
}

// The pointer is good only until sections are added or removed, as that can move them.
const TMemIniFile::Section* TMemIniFile::Find(std::wstring_view section) const {
  const auto it = fIndex.find(ToUpper(section));
  return it == fIndex.end() ? nullptr : &fSections[it->second];
}

// Adds the section at the end when it is missing, so writing to an unknown section creates it. The
// reference is good until the next section is added or removed.
TMemIniFile::Section& TMemIniFile::Obtain(std::wstring_view section) {
  std::wstring upper = ToUpper(section);
  const auto it = fIndex.find(upper);
  if (it != fIndex.end()) return fSections[it->second];
  fIndex.emplace(std::move(upper), fSections.size());
  fSections.push_back(Section{std::wstring(section), {}, {}});
  return fSections.back();
}

// Null means that the key or its section is missing; an empty value gives a pointer to an empty
// string. The readers use this difference to decide on the default.
const std::wstring* TMemIniFile::FindValue(std::wstring_view section, std::wstring_view key) const {
  const Section* s = Find(section);
  if (!s) return nullptr;
  const auto it = s->index.find(ToUpper(key));
  return it == s->index.end() ? nullptr : &s->items[it->second].second;
}

// Rebuilds both levels of index from the vectors, which hold the true order.
void TMemIniFile::Reindex() {
  fIndex.clear();
  for (std::size_t i = 0; i < fSections.size(); ++i) {
    fIndex.emplace(ToUpper(fSections[i].name), i);
    auto& s = fSections[i];
    s.index.clear();
    for (std::size_t k = 0; k < s.items.size(); ++k) s.index.emplace(ToUpper(s.items[k].first), k);
  }
}

bool TMemIniFile::SectionExists(std::wstring_view section) const { return Find(section) != nullptr; }

bool TMemIniFile::ValueExists(std::wstring_view section, std::wstring_view key) const {
  return FindValue(section, key) != nullptr;
}

std::vector<std::wstring> TMemIniFile::ReadSections() const {
  std::vector<std::wstring> out;
  for (const auto& s : fSections) out.push_back(s.name);
  return out;
}

std::vector<std::wstring> TMemIniFile::ReadSection(std::wstring_view section) const {
  std::vector<std::wstring> out;
  if (const Section* s = Find(section))
    for (const auto& item : s->items) out.push_back(item.first);
  return out;
}

std::vector<TMemIniFile::Pair> TMemIniFile::ReadSectionValues(std::wstring_view section) const {
  const Section* s = Find(section);
  // The caller gets a copy, so it may change the store while walking through the pairs.
  return s ? s->items : std::vector<Pair>{};
}

std::wstring TMemIniFile::ReadString(std::wstring_view section, std::wstring_view key, std::wstring_view def) const {
  const std::wstring* v = FindValue(section, key);
  return v ? *v : std::wstring(def);
}

bool TMemIniFile::TryReadString(std::wstring_view section, std::wstring_view key, std::wstring& out) const {
  const std::wstring* v = FindValue(section, key);
  if (!v) return false;
  out = *v;
  return true;
}

std::int64_t TMemIniFile::ReadInt64(std::wstring_view section, std::wstring_view key, std::int64_t def) const {
  const std::wstring* v = FindValue(section, key);
  std::int64_t n = 0;
  return v && TryParseInteger(*v, n) ? n : def;
}

std::int32_t TMemIniFile::ReadInteger(std::wstring_view section, std::wstring_view key, std::int32_t def) const {
  const std::int64_t n = ReadInt64(section, key, def);
  // A number outside 32 bits gives the default. A plain cast would turn 4294967297 into 1.
  return n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()
             ? def
             : static_cast<std::int32_t>(n);
}

bool TMemIniFile::ReadBool(std::wstring_view section, std::wstring_view key, bool def) const {
  // Words such as "true" are not numbers and so give the default.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TMemIniFile::TryReadFloat(std::wstring_view section, std::wstring_view key, double& out) const {
  const std::wstring* v = FindValue(section, key);
  return v && TryTextToFloat(*v, out);
}

void TMemIniFile::WriteString(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  Section& s = Obtain(section);
  std::wstring upper = ToUpper(key);
  const auto it = s.index.find(upper);
  if (it != s.index.end()) {
    // An existing key keeps its place and its first spelling; only the value changes.
    s.items[it->second].second = value;
    return;
  }
  s.index.emplace(std::move(upper), s.items.size());
  s.items.emplace_back(std::wstring(key), std::wstring(value));
}

void TMemIniFile::WriteInteger(std::wstring_view section, std::wstring_view key, std::int64_t value) {
  WriteString(section, key, std::to_wstring(value));
}

void TMemIniFile::WriteBool(std::wstring_view section, std::wstring_view key, bool value) {
  // Written as digits because ReadBool understands only numbers.
  WriteString(section, key, value ? L"1" : L"0");
}

void TMemIniFile::WriteFloat(std::wstring_view section, std::wstring_view key, double value) {
  WriteString(section, key, FloatToText(value));
}

bool TMemIniFile::DeleteKey(std::wstring_view section, std::wstring_view key) {
  const auto sit = fIndex.find(ToUpper(section));
  if (sit == fIndex.end()) return false;
  Section& s = fSections[sit->second];
  const auto it = s.index.find(ToUpper(key));
  if (it == s.index.end()) return false;
  // Later pairs move down by one, so their stored positions are wrong until the index is rebuilt
  // below. The section stays, even when this was its last key.
  s.items.erase(s.items.begin() + static_cast<std::ptrdiff_t>(it->second));
  s.index.clear();
  for (std::size_t k = 0; k < s.items.size(); ++k) s.index.emplace(ToUpper(s.items[k].first), k);
  return true;
}

void TMemIniFile::EraseSection(std::wstring_view section) {
  const auto it = fIndex.find(ToUpper(section));
  if (it == fIndex.end()) return;
  fSections.erase(fSections.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Sections behind the erased one have moved down, so fIndex must be renewed before the next
  // lookup.
  Reindex();
}

}  // namespace hw
