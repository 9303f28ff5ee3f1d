/*
 * Opens an archive from its end: the end record leads to the central directory, whose entries are
 * checked and kept in fEntries. Extraction then goes back to each entry's local header and streams
 * the data through Inflate, which counts bytes, updates the CRC and hands chunks to a sink.
 * Extract sinks into a temporary file, ReadEntry into a string, and ExtractAll calls Extract for
 * the file entries in turn. All of them share one input stream and its position, so Open must
 * succeed first and calls must not overlap.
 */
#include "shell/zip/ZipReader.h"

#include <zlib.h>

#include <algorithm>
#include <system_error>

#include "shell/StdFileSystem.h"

namespace hw::zip {

// Returns false so that callers can report and leave in one statement. A new message replaces the
// old one.
bool TZipReader::Fail(std::wstring error) {
  fError = std::move(error);
  return false;
}

bool TZipReader::Open(std::wstring_view archivePath) {
  fPath = archivePath;
  // Results of an earlier archive are dropped first, so the object can be reused and a failed Open
  // does not leave the old entries in place.
  fEntries.clear();
  fError.clear();
  fCancelled = false;
  if (!fIn.Open(HostPath(archivePath), "rb")) return Fail(L"Cannot open \"" + fPath + L"\".");
  fFileSize = fIn.Size();
  if (fFileSize < kEndOfCentralSize) return Fail(L"\"" + fPath + L"\" is not a ZIP archive (too short).");

  // The end record sits in the last 22 bytes plus at most a 65535-byte comment.
  const std::uint64_t tail = std::min<std::uint64_t>(fFileSize, kEndOfCentralSize + 0xFFFF);
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(tail));
  if (!fIn.Seek(fFileSize - tail) || !fIn.Read(buf.data(), buf.size()))
    return Fail(L"Cannot read \"" + fPath + L"\".");
  std::size_t at = std::string::npos;
  // Searches backwards, so the record nearest the end wins. The start value is one too high
  // because i-- lowers it before the first use: a 22-byte buffer starts at 1 and tests index 0.
  for (std::size_t i = buf.size() - kEndOfCentralSize + 1; i-- > 0;) {
    // The comment length must reach exactly to the end of the file. This rejects signature bytes
    // that merely happen to occur inside a comment or in entry data.
    if (Get32(&buf[i]) == kEndOfCentralSig && i + kEndOfCentralSize + Get16(&buf[i + 20]) == buf.size()) {
      at = i;
      break;
    }
  }
  if (at == std::string::npos) return Fail(L"\"" + fPath + L"\" is not a ZIP archive (no directory end).");
  const std::uint8_t* end = &buf[at];
  // Turns the buffer index into a file offset. For a 100000-byte file without a comment the buffer
  // starts at 34443 and the record is found at 65535, which gives 99978.
  const std::uint64_t endOffset = fFileSize - tail + at;
  const std::uint16_t disk = Get16(end + 4), cdDisk = Get16(end + 6);
  const std::uint16_t onDisk = Get16(end + 8), count = Get16(end + 10);
  const std::uint32_t cdSize = Get32(end + 12), cdOffset = Get32(end + 16);
  const bool zip64Locator = at >= 20 && Get32(&buf[at - 20]) == kZip64LocatorSig;
  if (zip64Locator || count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF)
    return Fail(L"\"" + fPath + L"\" is a ZIP64 archive (4 GB or more, or over 65534 entries), which is not supported.");
  if (disk != 0 || cdDisk != 0 || onDisk != count)
    return Fail(L"\"" + fPath + L"\" is part of a split archive, which is not supported.");
  // Added in 64 bits, since two 32-bit fields could wrap around. The check also limits the buffer
  // allocated below to less than the file's own size.
  if (static_cast<std::uint64_t>(cdOffset) + cdSize > endOffset)
    return Fail(L"\"" + fPath + L"\" is damaged (its directory lies outside the file).");
  fDirectoryOffset = cdOffset;

  std::vector<std::uint8_t> cd(cdSize);
  if (!fIn.Seek(cdOffset) || !fIn.Read(cd.data(), cd.size())) return Fail(L"Cannot read \"" + fPath + L"\".");
  std::size_t p = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    // The length is tested before the signature is read, so a truncated directory never leads to a
    // read past the buffer.
    if (p + kCentralHeaderSize > cd.size() || Get32(&cd[p]) != kCentralHeaderSig)
      return Fail(L"\"" + fPath + L"\" is damaged (directory entry " + std::to_wstring(i + 1) + L").");
    const std::uint8_t* h = &cd[p];
    TZipEntry e;
    e.flags = Get16(h + 8);
    e.method = Get16(h + 10);
    e.crc = Get32(h + 16);
    e.compressedSize = Get32(h + 20);
    e.size = Get32(h + 24);
    const std::size_t nameLen = Get16(h + 28), extraLen = Get16(h + 30), commentLen = Get16(h + 32);
    const std::uint16_t startDisk = Get16(h + 34);
    e.localOffset = Get32(h + 42);
    // The three variable lengths come from the archive, so their sum is checked before the name is
    // taken and p moves on.
    if (p + kCentralHeaderSize + nameLen + extraLen + commentLen > cd.size())
      return Fail(L"\"" + fPath + L"\" is damaged (directory entry " + std::to_wstring(i + 1) + L").");
    e.name = ReadEntryName(
        std::string_view(reinterpret_cast<const char*>(h + kCentralHeaderSize), nameLen), e.flags & kFlagUtf8);
    p += kCentralHeaderSize + nameLen + extraLen + commentLen;
    const std::wstring quoted = L"\"" + e.name + L"\"";
    if (e.compressedSize == 0xFFFFFFFF || e.size == 0xFFFFFFFF || e.localOffset == 0xFFFFFFFF ||
        startDisk == 0xFFFF)
      return Fail(L"Entry " + quoted + L" declares 4 GB or more (ZIP64), which is not supported.");
    if (!IsSafeEntryName(e.name))
      return Fail(L"Entry " + quoted + L" has a name that would leave the target folder.");
    if (e.flags & kFlagEncrypted) return Fail(L"Entry " + quoted + L" is encrypted, which is not supported.");
    if (e.method != kMethodStored && e.method != kMethodDeflate)
      return Fail(L"Entry " + quoted + L" uses compression method " + std::to_wstring(e.method) +
                  L", which is not supported.");
    if (e.method == kMethodStored && e.compressedSize != e.size)
      return Fail(L"\"" + fPath + L"\" is damaged (entry " + quoted + L").");
    // A first check with the fixed 30-byte header only. The local name and extra field lengths are
    // not known yet; Inflate repeats the test with them.
    if (e.localOffset + kLocalHeaderSize + e.compressedSize > fDirectoryOffset)
      return Fail(L"\"" + fPath + L"\" is damaged (entry " + quoted + L" lies outside the data).");
    fEntries.push_back(std::move(e));
  }
  // Bytes left over after the last entry mean that the entry count and the directory size
  // disagree.
  if (p != cd.size()) return Fail(L"\"" + fPath + L"\" is damaged (directory size).");
  return true;
}

// The sink receives at most kChunk bytes per call and returns false to stop. It sees data before
// the final size and CRC checks, so callers must discard what they collected when this returns
// false. base is added to the progress count only.
template <class Sink>
bool TZipReader::Inflate(const TZipEntry& e, Sink sink, const TZipProgress& progress, std::uint64_t base,
                         std::uint64_t total) {
  const std::wstring quoted = L"\"" + e.name + L"\"";
  std::uint8_t h[kLocalHeaderSize];
  if (!fIn.Seek(e.localOffset) || !fIn.Read(h, sizeof h) || Get32(h) != kLocalHeaderSig)
    return Fail(L"\"" + fPath + L"\" is damaged (entry " + quoted + L" has no header).");
  // The local header has its own name and extra field lengths, which may differ from those in the
  // directory. With offset 0, a 5-byte name and no extra field, the data starts at 35.
  const std::uint64_t dataStart = e.localOffset + kLocalHeaderSize + Get16(h + 26) + Get16(h + 28);
  if (Get16(h + 8) != e.method || dataStart + e.compressedSize > fDirectoryOffset || !fIn.Seek(dataStart))
    return Fail(L"\"" + fPath + L"\" is damaged (entry " + quoted + L" does not match its directory).");

  std::vector<unsigned char> in(kChunk), out(kChunk);
  std::uint64_t left = e.compressedSize, produced = 0;
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  // Both methods pass their output through here. The declared size is tested before the sink is
  // called, so a stream that expands beyond it cannot fill the disk or memory.
  auto emit = [&](const unsigned char* data, std::size_t n) {
    produced += n;
    if (produced > e.size) return false;   // more data than declared: damaged
    crc = static_cast<std::uint32_t>(crc32(crc, data, static_cast<uInt>(n)));
    return sink(data, n);
  };
  const std::wstring damaged = L"\"" + fPath + L"\" is damaged (entry " + quoted + L" does not decompress).";
  if (e.method == kMethodStored) {
    while (left > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
      if (!fIn.Read(in.data(), n)) return Fail(damaged);
      left -= n;
      // A sink that failed has left its own message in fError, and that text is kept in place of
      // the general one.
      if (!emit(in.data(), n)) return Fail(fError.empty() ? damaged : fError);
      // The comma expression sets the flag first and then returns the false from Fail.
      if (progress && !progress(base + produced, total)) return fCancelled = true, Fail(L"Cancelled.");
    }
  } else {
    z_stream z{};
    // Negative window bits select raw deflate data, because ZIP entries carry no zlib header or
    // checksum.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return Fail(L"The decompressor could not start.");
    int rc = Z_OK;
    bool ok = true;
    while (ok && rc != Z_STREAM_END) {
      // Refilled only when the previous chunk is used up: inflate also stops when the output
      // buffer is full, and unread input must then stay in place.
      if (z.avail_in == 0) {
        if (left == 0) {
          ok = false;   // the stream needs more than the entry holds
          break;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
        if (!fIn.Read(in.data(), n)) {
          ok = false;
          break;
        }
        left -= n;
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
      }
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      rc = inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) ok = false;
      else if (!emit(out.data(), out.size() - z.avail_out)) ok = false;
      else if (progress && !progress(base + produced, total)) {
        // This return bypasses the shared inflateEnd below, so the decompressor is released here.
        inflateEnd(&z);
        fCancelled = true;
        return Fail(L"Cancelled.");
      }
    }
    inflateEnd(&z);
    if (!ok) return Fail(fError.empty() ? damaged : fError);
  }
  // Surplus data was already stopped in emit, so this catches output that ended too early.
  if (produced != e.size) return Fail(L"\"" + fPath + L"\" is damaged (entry " + quoted + L" is shorter than declared).");
  if (crc != e.crc) return Fail(L"\"" + fPath + L"\" is damaged (entry " + quoted + L" fails its CRC check).");
  return true;
}

bool TZipReader::Extract(const TZipEntry& entry, std::wstring_view targetFile, const TZipProgress& progress) {
  const std::wstring temp = std::wstring(targetFile) + L".part";
  THostFile out;
  if (!out.Open(HostPath(temp), "wb")) return Fail(L"Cannot create \"" + temp + L"\".");
  const bool ok = Inflate(
      entry,
      [&](const unsigned char* d, std::size_t n) {
        if (out.Write(d, n)) return true;
        fError = L"Cannot write \"" + temp + L"\".";
        return false;
      },
      progress, 0, entry.size);
  // Closed before the rename or removal, since Windows normally refuses both on an open file. The
  // result also reveals write errors that appear only on flushing.
  const bool closed = out.Close();
  std::error_code ec;
  if (!ok || !closed) {
    std::filesystem::remove(HostPath(temp), ec);
    // After a failed Inflate the message is already set and must not be overwritten.
    return ok ? Fail(L"Cannot write \"" + temp + L"\".") : false;
  }
  // An existing target is replaced only now, after the checks; until then a failure leaves the old
  // file untouched.
  std::filesystem::rename(HostPath(temp), HostPath(targetFile), ec);
  if (ec) {
    std::filesystem::remove(HostPath(temp), ec);
    return Fail(L"Cannot rename \"" + temp + L"\".");
  }
  return true;
}

bool TZipReader::ExtractAll(std::wstring_view folder, const TZipProgress& progress) {
  std::uint64_t total = 0, done = 0;
  // Summed up front so that progress covers the whole archive and not one entry at a time.
  for (const TZipEntry& e : fEntries) total += e.size;
  if (folder.empty()) return Fail(L"No folder to extract into.");
  std::wstring base(folder);
  if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
  for (const TZipEntry& e : fEntries) {
    std::wstring rel = e.name;
    for (auto& c : rel)
      if (c == L'/') c = L'\\';
    const std::wstring target = base + rel;
    std::error_code ec;
    if (e.IsFolder()) {
      std::filesystem::create_directories(HostPath(target), ec);
      if (ec) return Fail(L"Cannot create \"" + target + L"\".");
      continue;
    }
    const std::size_t slash = target.find_last_of(L'\\');
    // The error code is not examined here: if the folder is missing, Extract fails when it creates
    // its temporary file.
    std::filesystem::create_directories(HostPath(target.substr(0, slash)), ec);
    TZipProgress inner;
    // Shifts an entry's count by the entries already done. With sizes 100 and 50, byte 20 of the
    // second is reported as 120 of 150.
    if (progress) inner = [&](std::uint64_t d, std::uint64_t) { return progress(done + d, total); };
    // Stops at the first failure; files extracted before it stay in the folder.
    if (!Extract(e, target, inner)) return false;
    done += e.size;
  }
  return true;
}

bool TZipReader::ReadEntry(const TZipEntry& entry, std::string& data, std::uint64_t limit) {
  data.clear();
  // Testing the declared size is enough, because Inflate never passes on more than that.
  if (entry.size > limit) return Fail(L"Entry \"" + entry.name + L"\" is too large to read into memory.");
  return Inflate(
      entry,
      [&](const unsigned char* d, std::size_t n) {
        data.append(reinterpret_cast<const char*>(d), n);
        return true;
      },
      {}, 0, entry.size);
}

}  // namespace hw::zip
