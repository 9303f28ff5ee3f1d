/*
 * Implements the rules and primitives that the ZIP reader and writer share. Names are checked and
 * converted between wide text and stored bytes, dates are packed into DOS fields, and integers are
 * appended low byte first. THostFile wraps one C stream with 64-bit positions; apart from Open,
 * Close and the destructor, its methods expect an open stream. Code that writes must call Close
 * and test its result, because the destructor closes without reporting errors.
 */
#include "shell/zip/ZipFormat.h"

#include "shell/Codec.h"
#include "shell/DateTime.h"
#include "shell/StdFileSystem.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace hw::zip {

bool IsSafeEntryName(std::wstring_view name) {
  if (name.empty() || name.front() == L'/' || name.front() == L'\\') return false;
  // Without this the empty part after the final slash would be the only sign of a folder; just one
  // slash is dropped, so "a/" is checked as "a".
  if (name.back() == L'/') name.remove_suffix(1);   // a folder entry
  if (name.empty()) return false;
  for (wchar_t c : name)
    if (c < 0x20 || c == 0x7F || c == L':') return false;
  std::size_t start = 0;
  // The bound includes size() so that a name without separators is still checked once. For "a/..",
  // the parts are "a" and then "..", which is refused.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of(L"/\\", start);
    if (end == std::wstring_view::npos) end = name.size();
    const std::wstring_view part = name.substr(start, end - start);
    if (part == L".." || part == L".") return false;
    // Windows drops trailing dots and blanks, so "..." or ".. " would name the parent too.
    if (!part.empty() && part.find_first_not_of(L". ") == std::wstring_view::npos) return false;
    start = end + 1;
  }
  return true;
}

std::string StoredEntryName(std::wstring_view name, bool& utf8) {
  std::wstring s(name);
  for (auto& c : s)
    if (c == L'\\') c = L'/';
  // The flag is set only when a character needs it; plain ASCII has the same bytes in either
  // encoding.
  utf8 = false;
  for (wchar_t c : s)
    if (c >= 0x80) utf8 = true;
  return ToUtf8(s);
}

std::wstring ReadEntryName(std::string_view stored, bool utf8Flag) {
  bool ascii = true;
  for (unsigned char c : stored)
    if (c >= 0x80) ascii = false;
  if (utf8Flag || ascii) return FromUtf8(stored);
  // Names without the UTF-8 flag are in the archiver's OEM code page; the
  // bytes above 0x7F are kept as their Latin-1 characters, which is enough
  // to validate and compare them.
  std::wstring out;
  for (unsigned char c : stored) out.push_back(static_cast<wchar_t>(c));
  return out;
}

void DosDateTime(double localTime, std::uint16_t& time, std::uint16_t& date) {
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(localTime, y, mo, d, h, mi, s, ms);
  // The year field counts from 1980 in 7 bits, so 1980 to 2107 is all it can hold. Earlier times
  // become the first moment of 1980; later ones keep their month, day and time.
  if (y < 1980) y = 1980, mo = 1, d = 1, h = mi = s = 0;
  if (y > 2107) y = 2107;
  // Seconds are stored in steps of two: 13:45:31 gives 26624 + 1440 + 15 = 28079, which reads back
  // as 13:45:30.
  time = static_cast<std::uint16_t>((h << 11) | (mi << 5) | (s / 2));
  date = static_cast<std::uint16_t>(((y - 1980) << 9) | (mo << 5) | d);
}

void Put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

THostFile::THostFile(const std::filesystem::path& path, const char* mode) : fFile(OpenHostFile(path, mode)) {}

bool THostFile::Open(const std::filesystem::path& path, const char* mode) {
  // Closing the old stream first lets one object be opened repeatedly without leaking it.
  if (fFile) std::fclose(fFile);
  fFile = OpenHostFile(path, mode);
  return fFile != nullptr;
}

THostFile::~THostFile() {
  if (fFile) std::fclose(fFile);
}

bool THostFile::Seek(std::uint64_t offset) {
#if defined(_WIN32)
  return _fseeki64(fFile, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return fseeko(fFile, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// A failed query returns -1, which the cast turns into a huge value; the writer's size limit in
// AddStream then refuses it.
std::uint64_t THostFile::Tell() {
#if defined(_WIN32)
  return static_cast<std::uint64_t>(_ftelli64(fFile));
#else
  return static_cast<std::uint64_t>(ftello(fFile));
#endif
}

std::uint64_t THostFile::Size() {
  const std::uint64_t here = Tell();
#if defined(_WIN32)
  _fseeki64(fFile, 0, SEEK_END);
#else
  fseeko(fFile, 0, SEEK_END);
#endif
  const std::uint64_t size = Tell();
  Seek(here);
  return size;
}

bool THostFile::Read(void* data, std::size_t n) { return n == 0 || std::fread(data, 1, n, fFile) == n; }

bool THostFile::Write(const void* data, std::size_t n) { return n == 0 || std::fwrite(data, 1, n, fFile) == n; }

bool THostFile::Close() {
  if (!fFile) return false;
  // The stream's error mark persists, so a write that failed earlier is still noticed here even if
  // the caller ignored it.
  bool ok = std::fflush(fFile) == 0 && !std::ferror(fFile);
#if defined(_WIN32)
  ok = ok && _commit(_fileno(fFile)) == 0;
#else
  ok = ok && fsync(fileno(fFile)) == 0;
#endif
  // fclose stands on the left of && so that it runs even after a failure. Clearing the pointer
  // afterwards keeps the destructor from closing the stream again.
  ok = std::fclose(fFile) == 0 && ok;
  fFile = nullptr;
  return ok;
}

}  // namespace hw::zip
