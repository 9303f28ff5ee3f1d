#pragma once
// The ZIP container's shared pieces: record signatures, the limits of the
// classic (non-ZIP64) format, entry-name rules and the host file handle.
// Thread use: everything here is free of shared state; any thread.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace hw::zip {

inline constexpr std::uint32_t kLocalHeaderSig = 0x04034b50;
inline constexpr std::uint32_t kCentralHeaderSig = 0x02014b50;
inline constexpr std::uint32_t kEndOfCentralSig = 0x06054b50;
inline constexpr std::uint32_t kZip64LocatorSig = 0x07064b50;
inline constexpr std::uint16_t kMethodStored = 0, kMethodDeflate = 8;
inline constexpr std::uint16_t kFlagEncrypted = 0x0001, kFlagUtf8 = 0x0800;
inline constexpr std::size_t kLocalHeaderSize = 30, kCentralHeaderSize = 46, kEndOfCentralSize = 22;
// Sizes and offsets are 32-bit fields; 0xFFFFFFFF announces a ZIP64 record,
// which this container neither writes nor reads.
inline constexpr std::uint64_t kMaxClassicSize = 0xFFFFFFFEull;
inline constexpr std::size_t kChunk = 64 * 1024;   // every read and write buffer

// Called with the bytes done so far and the total; false cancels.
using TZipProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// An entry name that stays inside the folder it is extracted into: not
// empty, relative ("/x", "\x" and "C:x" are refused), no ".." or "."
// component, no ':' (streams, drives), no control characters. Both
// separators count.
bool IsSafeEntryName(std::wstring_view name);
// The stored form: "/" as separator, UTF-8.
std::string StoredEntryName(std::wstring_view name, bool& utf8);
std::wstring ReadEntryName(std::string_view stored, bool utf8Flag);

// MS-DOS time and date fields from a local date-time (days since 1899-12-30).
void DosDateTime(double localTime, std::uint16_t& time, std::uint16_t& date);

// A host file closed on scope exit.
class THostFile {
 public:
  THostFile() = default;
  THostFile(const std::filesystem::path& path, const char* mode);
  ~THostFile();
  THostFile(const THostFile&) = delete;
  THostFile& operator=(const THostFile&) = delete;
  bool Open(const std::filesystem::path& path, const char* mode);
  explicit operator bool() const { return fFile != nullptr; }
  std::FILE* get() const { return fFile; }
  bool Seek(std::uint64_t offset);
  std::uint64_t Tell();
  std::uint64_t Size();
  bool Read(void* data, std::size_t n);    // exactly n bytes
  bool Write(const void* data, std::size_t n);
  // Flushes to the disk and closes; false when any write failed.
  bool Close();

 private:
  std::FILE* fFile = nullptr;
};

// Little-endian field access.
inline std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Put16(std::string& out, std::uint16_t v);
void Put32(std::string& out, std::uint32_t v);

}  // namespace hw::zip
