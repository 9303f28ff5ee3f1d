/*
 * Puts the file-system port on top of std::filesystem and C stdio. Paths arrive as Windows text
 * and pass through HostPath before the library sees them. Whole-file reads and writes use FILE*,
 * while queries, renames, deletes and listings use the error_code overloads. Failures from either
 * side are folded into Win32 error numbers, so callers handle one set of codes on each host.
 */
#include "shell/StdFileSystem.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace hw {

fs::path HostPath(std::wstring_view p) {
#if defined(_WIN32)
  return fs::path(std::wstring(p));
#else
  std::wstring s(p);
  for (auto& c : s)
    if (c == L'\\') c = L'/';
  // Linux file names are bytes; UTF-8 whatever the process locale, so a
  // name outside ASCII never throws in the path conversion.
  return fs::path(ToUtf8(s));
#endif
}

FILE* OpenHostFile(const fs::path& p, const char* mode) {
#if defined(_WIN32)
  std::wstring m(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(p.c_str(), m.c_str());
#else
  return std::fopen(p.c_str(), mode);
#endif
}

namespace {

fs::path ToPath(std::wstring_view p) { return HostPath(p); }

// On Windows a system_category value already is a Win32 code and passes unchanged. Other values
// are read as errno numbers, so ENOSPC becomes 112; one outside the list becomes 31.
std::uint32_t Win32Code(const std::error_code& ec) {
  if (!ec) return 0;
#if defined(_WIN32)
  if (ec.category() == std::system_category()) return static_cast<std::uint32_t>(ec.value());
#endif
  switch (ec.value()) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES: case EPERM: case EROFS: return 5;
    case ENOSPC: return 112;
    case EBUSY: case ETXTBSY: return 32;
    case ENAMETOOLONG: return 206;
    case EINVAL: return 123;
    default: return 31;
  }
}

void Set(std::uint32_t* out, std::uint32_t v) { if (out) *out = v; }

// Reads the global errno, so call it before another library call can overwrite it.
std::uint32_t ErrnoCode() { return Win32Code(std::error_code(errno, std::generic_category())); }

FILE* OpenFile(const fs::path& p, const char* mode) { return OpenHostFile(p, mode); }

// The order matters: fflush hands the stdio buffer to the system, and only then can the commit
// push those bytes to the disk.
bool FlushToDisk(FILE* f) {
  if (std::fflush(f) != 0) return false;
#if defined(_WIN32)
  return _commit(_fileno(f)) == 0;
#else
  return fsync(fileno(f)) == 0;
#endif
}

std::uint64_t ToFileTime(fs::file_time_type t) {
  using namespace std::chrono;
  // The file clock's epoch depends on the library, so the time is shifted by the difference
  // between the two clocks' current readings.
  const auto sys = time_point_cast<system_clock::duration>(t - fs::file_time_type::clock::now() + system_clock::now());
  const auto ticks = duration_cast<nanoseconds>(sys.time_since_epoch()).count() / 100;
  // FILETIME counts 100 ns ticks from 1601; the constant is the tick count from there to 1970. One
  // second after the 1970 epoch gives 116444736010000000.
  return static_cast<std::uint64_t>(ticks) + 116444736000000000ULL;
}

}  // namespace

bool StdFileSystem::Exists(std::wstring_view path, std::uint32_t* lastError) {
  std::error_code ec;
  const bool ok = !path.empty() && fs::exists(ToPath(path), ec);
  // A missing file is no error to the library and an empty path never reaches it; in both cases ec
  // is clear and 2 is reported.
  Set(lastError, ok ? 0 : (ec ? Win32Code(ec) : 2));
  return ok;
}

bool StdFileSystem::IsDirectory(std::wstring_view path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(ToPath(path), ec);
}

std::int64_t StdFileSystem::FileSize(std::wstring_view path) {
  std::error_code ec;
  const auto n = fs::file_size(ToPath(path), ec);
  // -1 keeps a failure apart from an empty file, whose size is 0.
  return ec ? -1 : static_cast<std::int64_t>(n);
}

bool StdFileSystem::ReadFile(std::wstring_view path, Bytes& data, std::uint32_t* lastError) {
  // Cleared before the open, so a failed open leaves no old content; a read that fails midway
  // leaves the bytes read so far.
  data.clear();
  FILE* f = OpenFile(ToPath(path), "rb");
  if (!f) { Set(lastError, ErrnoCode()); return false; }
  std::uint8_t buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  // fread returns 0 both at the end and on an error. Only ferror tells them apart, and it must be
  // asked before fclose.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  Set(lastError, ok ? 0 : 30);
  return ok;
}

bool StdFileSystem::WriteFile(std::wstring_view path, const Bytes& data, bool append, std::uint32_t* lastError) {
  FILE* f = OpenFile(ToPath(path), append ? "ab" : "wb");
  if (!f) { Set(lastError, ErrnoCode()); return false; }
  // Empty data skips fwrite, but the open has already created the file or, without append, emptied
  // it.
  bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // The flush stands on the left of && so that it runs even after a short write.
  ok = FlushToDisk(f) && ok;
  // Taken before fclose, which may change errno. If only the close fails, err is 0 and 29 is
  // reported.
  const std::uint32_t err = ok ? 0 : ErrnoCode();
  ok = std::fclose(f) == 0 && ok;
  Set(lastError, ok ? 0 : (err ? err : 29));
  return ok;
}

bool StdFileSystem::ReplaceFile(std::wstring_view from, std::wstring_view to, std::uint32_t* lastError) {
  std::error_code ec;
  fs::rename(ToPath(from), ToPath(to), ec);
  Set(lastError, Win32Code(ec));
  return !ec;
}

bool StdFileSystem::DeleteFile(std::wstring_view path, std::uint32_t* lastError) {
  std::error_code ec;
  // remove returns false without an error when nothing was there, hence the 2 below. It also
  // deletes an empty directory.
  const bool removed = fs::remove(ToPath(path), ec);
  Set(lastError, ec ? Win32Code(ec) : (removed ? 0 : 2));
  return removed && !ec;
}

bool StdFileSystem::CreateDirectories(std::wstring_view path) {
  std::error_code ec;
  fs::create_directories(ToPath(path), ec);
  // create_directories returns false for a folder that already exists, so success is judged by
  // whether the folder is there afterwards.
  return fs::is_directory(ToPath(path), ec);
}

std::vector<FileEntry> StdFileSystem::List(std::wstring_view folder, std::wstring_view pattern) {
  std::vector<FileEntry> out;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list; an error while advancing ends the loop and
  // keeps the entries gathered so far.
  for (fs::directory_iterator it(ToPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    FileEntry e;
    e.name = it->path().filename().wstring();
    if (!WildcardMatchName(pattern, e.name)) continue;
    // A separate code, so a failed query on one entry does not end the whole listing through ec.
    std::error_code ec2;
    e.isDirectory = it->is_directory(ec2);
    if (!e.isDirectory) e.size = it->file_size(ec2);
    e.lastWriteTime = ToFileTime(it->last_write_time(ec2));
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace hw
