#pragma once
// Reads a ZIP archive through its central directory and extracts entries
// with bounded memory. Everything an archive declares is checked before it
// is used: entry names must stay inside the target folder, data must lie
// inside the file, ZIP64 and encrypted entries and methods other than
// stored and deflate are refused, and an extracted file must have the
// declared size and CRC-32, else it is deleted and the call fails.
// Thread use: one object per thread; the progress callback runs on the
// caller's thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/zip/ZipFormat.h"

namespace hw::zip {

struct TZipEntry {
  std::wstring name;          // as stored, "/" separators
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0, size = 0;
  std::uint64_t localOffset = 0;
  bool IsFolder() const { return !name.empty() && name.back() == L'/'; }
};

class TZipReader {
 public:
  // Opens the archive and reads its directory; false with Error() set when
  // the file is not a ZIP archive this reader accepts.
  bool Open(std::wstring_view archivePath);
  const std::vector<TZipEntry>& Entries() const { return fEntries; }

  // Extracts one entry into `targetFile` (written as "<target>.part" and
  // renamed when its size and CRC match).
  bool Extract(const TZipEntry& entry, std::wstring_view targetFile, const TZipProgress& progress = {});
  // Extracts every entry below `folder` (which must exist).
  bool ExtractAll(std::wstring_view folder, const TZipProgress& progress = {});
  // The contents of a small entry (at most `limit` bytes) in memory.
  bool ReadEntry(const TZipEntry& entry, std::string& data, std::uint64_t limit = 16u << 20);

  const std::wstring& Error() const { return fError; }
  bool Cancelled() const { return fCancelled; }

 private:
  bool Fail(std::wstring error);
  template <class Sink>
  bool Inflate(const TZipEntry& entry, Sink sink, const TZipProgress& progress, std::uint64_t base,
               std::uint64_t total);

  THostFile fIn;
  std::wstring fPath;
  std::uint64_t fFileSize = 0, fDirectoryOffset = 0;
  std::vector<TZipEntry> fEntries;
  std::wstring fError;
  bool fCancelled = false;
};

}  // namespace hw::zip
