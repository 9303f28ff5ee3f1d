#include "scanner/ExclusionImport.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "registry/RegPaths.h"
#include "shell/Codec.h"
#include "shell/FileSystemPort.h"
#include "shell/StdFileSystem.h"
#include "shell/Text.h"

namespace hw {
namespace {

bool IsControl(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The long name of a root a scan covers, standing alone or before "\".
bool HasScannedRoot(std::wstring_view path) {
  const std::wstring_view root = path.substr(0, path.find(L'\\'));
  for (RegHandle h : {HKEY_CLASSES_ROOT_, HKEY_CURRENT_USER_, HKEY_LOCAL_MACHINE_, HKEY_USERS_, HKEY_CURRENT_CONFIG_})
    if (IEquals(root, RootKeyName(h))) return true;
  return false;
}

// At most `cap` bytes from the start of a file: a picked file may be of
// any size, so it is never read whole.
bool ReadHead(std::wstring_view path, std::size_t cap, Bytes& data, std::uint32_t& error) {
  data.clear();
  std::FILE* f = OpenHostFile(HostPath(path), "rb");
  if (!f) {
    error = FileSystem().Exists(path, &error) ? 5 : (error ? error : 2);
    return false;
  }
  std::uint8_t buf[65536];
  while (data.size() < cap) {
    const std::size_t n = std::fread(buf, 1, std::min(sizeof buf, cap - data.size()), f);
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
  }
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) error = 30;   // ERROR_READ_FAULT
  return ok;
}

// Text of bytes cut at an arbitrary place: the encoding is told from the
// start, and a character split by the cut is left out so that it cannot
// change how the rest is read.
std::wstring DecodeCut(Bytes& data) {
  // The sample ends at a line break, so that it holds no split character either.
  std::size_t sample = std::min<std::size_t>(data.size(), 4096);
  const auto lineEnd = std::find(data.rend() - static_cast<std::ptrdiff_t>(sample), data.rend(), std::uint8_t{'\n'});
  if (lineEnd != data.rend()) sample = static_cast<std::size_t>(data.rend() - lineEnd);
  TextEncoding enc = TextEncoding::Ansi;
  DecodeText(data.data(), sample & ~std::size_t{1}, &enc);
  if (enc == TextEncoding::Utf16Le) {
    data.resize(data.size() & ~std::size_t{1});
  } else if (enc != TextEncoding::Ansi) {
    while (!data.empty() && (data.back() & 0xC0) == 0x80) data.pop_back();
    if (!data.empty() && data.back() >= 0xC0) data.pop_back();
  }
  return DecodeText(data);
}

}  // namespace

std::wstring NormalizeExclusionWildcards(std::wstring_view keyword) {
  std::wstring s(keyword);
  // One pass of each replacement, in this order, as entries were always stored.
  s = ReplaceAll(s, L"**", L"*");
  s = ReplaceAll(s, L"*?", L"*");
  return ReplaceAll(s, L"?*", L"*");
}

std::wstring SameExclusionKey(std::wstring_view entry) { return ToUpper(Trim(entry)); }

bool SameExclusion(std::wstring_view a, std::wstring_view b) { return IEquals(Trim(a), Trim(b)); }

bool ContainsExclusion(const std::vector<std::wstring>& list, std::wstring_view entry) {
  return std::any_of(list.begin(), list.end(), [&](const std::wstring& e) { return SameExclusion(e, entry); });
}

bool IsImportableExclusion(std::wstring_view line) {
  if (line.empty() || line.size() > kExclusionMaxLength) return false;
  // U+FFFD marks bytes that were not text in the file's encoding.
  if (std::any_of(line.begin(), line.end(), [](wchar_t c) { return IsControl(c) || c == L'=' || c == 0xFFFD; }))
    return false;
  if (!HasScannedRoot(line)) return false;
  // A key name is never empty; one trailing backslash is harmless.
  std::wstring_view rest = line;
  if (rest.back() == L'\\') rest.remove_suffix(1);
  return rest.find(L"\\\\") == std::wstring_view::npos && rest.back() != L'\\';
}

TExclusionImport ImportExclusionText(std::wstring_view text, const std::vector<std::wstring>& existing) {
  TExclusionImport r;
  // Keys of what is listed, so that a file of many thousand lines stays quick.
  std::unordered_set<std::wstring> listed;
  for (const auto& e : existing) listed.insert(SameExclusionKey(e));
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring_view::npos) end = text.size();
    std::wstring line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    if (!IsImportableExclusion(line)) {
      ++r.Skipped;
    } else if (!listed.insert(SameExclusionKey(line)).second) {
      ++r.Duplicates;
    } else {
      r.Added.push_back(std::move(line));
    }
  }
  return r;
}

TExclusionImport ImportExclusionFile(std::wstring_view path, const std::vector<std::wstring>& existing) {
  Bytes data;
  std::uint32_t error = 0;
  if (!ReadHead(path, kExclusionImportCap + 1, data, error)) {
    TExclusionImport r;
    r.ReadFailed = true;
    r.Error = error ? error : 2;
    return r;
  }
  const std::int64_t size = FileSystem().FileSize(path);
  const bool truncated = data.size() > kExclusionImportCap;
  if (truncated) data.resize(kExclusionImportCap);
  std::wstring text = truncated ? DecodeCut(data) : DecodeText(data);
  // The cut ends inside the last line: it is not what the file says.
  if (truncated) {
    const std::size_t lastBreak = text.rfind(L'\n');
    text.erase(lastBreak == std::wstring::npos ? 0 : lastBreak);
  }
  TExclusionImport r = ImportExclusionText(text, existing);
  r.Truncated = truncated;
  r.BytesRead = truncated ? kExclusionImportCap : data.size();
  r.FileSize = size >= 0 ? static_cast<std::uint64_t>(size) : r.BytesRead;
  return r;
}

bool ExportExclusionFile(std::wstring_view path, const std::vector<std::wstring>& entries, std::uint32_t* lastError) {
  std::wstring text;
  for (const auto& e : entries)
    if (!e.empty()) text += e + L"\r\n";
  return WriteFileReplacing(path, EncodeText(text, TextEncoding::Utf8Bom), lastError);
}

}  // namespace hw
