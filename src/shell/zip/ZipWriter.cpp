/*
 * Builds an archive in a temporary file beside the target and renames it into place at the end.
 * AddFile, AddBytes and AddFolder all lead to AddStream, which writes a provisional local header,
 * compresses the data after it, then goes back to fill in the header and records the entry in
 * fEntries. Commit writes the central directory from that list and must come last. The first
 * failure is final: later calls are refused, and the destructor deletes the temporary file unless
 * Commit succeeded.
 */
#include "shell/zip/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <system_error>

#include "shell/Codec.h"
#include "shell/DateTime.h"
#include "shell/StdFileSystem.h"
#include "shell/Text.h"

namespace hw::zip {

// The fields the local and the central header share: version needed,
// flags, method, time, date, CRC, both sizes and the name's length.
void TZipWriter::PutEntryFields(std::string& out, const TCentral& e, std::uint16_t dosTime, std::uint16_t dosDate) {
  // These fields take 24 bytes. With signature and extra length the local header reaches 30; the
  // central header adds the rest of its own fields to reach 46. Changing the order or width here
  // breaks both.
  Put16(out, 20);
  Put16(out, e.utf8 ? kFlagUtf8 : 0);
  Put16(out, e.method);
  Put16(out, dosTime);
  Put16(out, dosDate);
  Put32(out, e.crc);
  Put32(out, e.csize);
  Put32(out, e.usize);
  Put16(out, static_cast<std::uint16_t>(e.name.size()));
}

namespace {

// A path made comparable: absolute, normalised, and without case on
// Windows, whose file names ignore it.
std::wstring SamePathKey(const std::filesystem::path& p) {
  std::error_code ec;
  // Normalising works on the text alone: "a/./b/../c" becomes "a/c", while symbolic links are not
  // resolved.
  std::filesystem::path full = std::filesystem::absolute(p, ec).lexically_normal();
#if defined(_WIN32)
  return ToLower(full.wstring());
#else
  return FromUtf8(full.string());
#endif
}

}  // namespace

// fTemp is built from fTarget, not from the moved-out parameter, so the class must declare fTarget
// first. The time is taken once, which gives an entry's local and central headers the same date.
TZipWriter::TZipWriter(std::wstring archivePath)
    : fTarget(std::move(archivePath)), fTemp(fTarget + L".part"), fTime(NowLocal()) {}

TZipWriter::~TZipWriter() {
  if (fCommitted) return;
  if (fOut) fOut.Close();
  // A writer that never began has created nothing, so a ".part" file that already existed is left
  // alone.
  if (fStarted) {
    std::error_code ec;
    std::filesystem::remove(HostPath(fTemp), ec);
  }
}

bool TZipWriter::Fail(std::wstring error) {
  fFailed = true;
  // Keeps the first message, because later errors are usually just consequences of it.
  if (fError.empty()) fError = std::move(error);
  return false;
}

bool TZipWriter::Begin() {
  // Every add and Commit passes through here, so a half-written entry can never be followed by
  // more data or a directory.
  if (fFailed) return false;
  if (fCommitted) return Fail(L"The archive is already complete.");
  if (fStarted) return true;
  fStarted = true;
  if (!fOut.Open(HostPath(fTemp), "wb")) return Fail(L"Cannot create \"" + fTemp + L"\".");
  return true;
}

// read fills the buffer and returns the byte count, 0 at the end or a negative value on failure.
// knownSize serves only the early refusal and the progress total; the header gets the size
// actually counted, so a source that changes while being read is still described correctly.
template <class Reader>
bool TZipWriter::AddStream(std::wstring_view entryName, std::uint64_t knownSize, Reader read,
                           const TZipProgress& progress) {
  if (!IsSafeEntryName(entryName)) return Fail(L"Invalid entry name \"" + std::wstring(entryName) + L"\".");
  if (knownSize > kMaxClassicSize) return Fail(L"\"" + std::wstring(entryName) + L"\" is 4 GB or larger; the archive format holds less.");
  if (!Begin()) return false;
  TCentral e;
  e.name = StoredEntryName(entryName, e.utf8);
  if (e.name.size() > 0xFFFF) return Fail(L"Entry name too long.");
  const std::uint64_t offset = fOut.Tell();
  if (offset > kMaxClassicSize) return Fail(L"The archive would reach 4 GB; the archive format holds less.");
  e.offset = static_cast<std::uint32_t>(offset);
  std::uint16_t dosTime, dosDate;
  DosDateTime(fTime, dosTime, dosDate);

  // Captures e by reference, so the second call produces the same number of bytes with the final
  // values and overwrites the first header exactly.
  auto header = [&](std::string& h) {
    Put32(h, kLocalHeaderSig);
    PutEntryFields(h, e, dosTime, dosDate);
    Put16(h, 0);   // no extra field
    h += e.name;
  };
  std::string h;
  header(h);   // sizes and CRC are filled in once the data is written
  if (!fOut.Write(h.data(), h.size())) return Fail(L"Cannot write \"" + fTemp + L"\".");

  z_stream z{};
  // Negative window bits produce raw deflate data, matching what the reader expects.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return Fail(L"The compressor could not start.");
  std::vector<unsigned char> in(kChunk), out(kChunk);
  std::uint64_t usize = 0, csize = 0;
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  bool ok = true, end = false;
  while (ok && !end) {
    const std::int64_t n = read(in.data(), in.size());
    // Failures inside the loop break instead of returning, so that deflateEnd is reached on every
    // path.
    if (n < 0) {
      ok = Fail(L"Cannot read the data for \"" + std::wstring(entryName) + L"\".");
      break;
    }
    // The empty read still goes through deflate, with Z_FINISH, to flush what is buffered and end
    // the stream. Empty data therefore also yields a short stream of 2 bytes.
    end = n == 0;
    usize += static_cast<std::uint64_t>(n);
    if (usize > kMaxClassicSize) {
      ok = Fail(L"\"" + std::wstring(entryName) + L"\" is 4 GB or larger; the archive format holds less.");
      break;
    }
    crc = static_cast<std::uint32_t>(crc32(crc, in.data(), static_cast<uInt>(n)));
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(n);
    int rc;
    // A completely filled buffer may mean that more output is waiting, so deflate is called until
    // it leaves room. If nothing was waiting, the extra call yields 0 bytes, and its Z_BUF_ERROR
    // is not treated as a failure.
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      rc = deflate(&z, end ? Z_FINISH : Z_NO_FLUSH);
      const std::size_t have = out.size() - z.avail_out;
      csize += have;
      if (rc == Z_STREAM_ERROR || !fOut.Write(out.data(), have)) {
        ok = Fail(L"Cannot write \"" + fTemp + L"\".");
        break;
      }
    } while (z.avail_out == 0);
    if (ok && progress && !progress(usize, knownSize)) {
      fCancelled = true;
      ok = Fail(L"Cancelled.");
    }
  }
  deflateEnd(&z);
  if (!ok) return false;
  // Checked before the narrowing casts below, which would otherwise cut off the high bits
  // unnoticed.
  if (csize > kMaxClassicSize || offset + h.size() + csize > kMaxClassicSize)
    return Fail(L"The archive would reach 4 GB; the archive format holds less.");
  e.crc = crc;
  e.csize = static_cast<std::uint32_t>(csize);
  e.usize = static_cast<std::uint32_t>(usize);
  std::string patched;
  header(patched);
  const std::uint64_t after = fOut.Tell();
  // For an entry at 1000 with a 5-byte name, bytes 1000 to 1034 are rewritten. The position must
  // then return to the end, or the next entry would overwrite this one's data.
  if (!fOut.Seek(offset) || !fOut.Write(patched.data(), patched.size()) || !fOut.Seek(after))
    return Fail(L"Cannot write \"" + fTemp + L"\".");
  fEntries.push_back(std::move(e));
  return true;
}

bool TZipWriter::AddFile(std::wstring_view entryName, std::wstring_view sourcePath, const TZipProgress& progress) {
  THostFile in(HostPath(sourcePath), "rb");
  if (!in) return Fail(L"Cannot open \"" + std::wstring(sourcePath) + L"\".");
  const std::uint64_t size = in.Size();
  return AddStream(
      entryName, size,
      [&](unsigned char* buf, std::size_t cap) -> std::int64_t {
        const std::size_t n = std::fread(buf, 1, cap, in.get());
        // An error counts only when nothing was delivered; bytes read before it are passed on
        // first.
        if (n == 0 && std::ferror(in.get())) return -1;
        return static_cast<std::int64_t>(n);
      },
      progress);
}

bool TZipWriter::AddBytes(std::wstring_view entryName, std::string_view data) {
  std::size_t pos = 0;
  return AddStream(
      entryName, data.size(),
      [&](unsigned char* buf, std::size_t cap) -> std::int64_t {
        // Once pos reaches the end, n is 0, which tells AddStream that the data is complete.
        const std::size_t n = std::min(cap, data.size() - pos);
        std::copy_n(data.data() + pos, n, buf);
        pos += n;
        return static_cast<std::int64_t>(n);
      },
      {});
}

// prefix is put directly before each relative path, so it must bring its own slash: "data/" and
// "a.txt" give "data/a.txt". A path in skip excludes that item alone; the contents of a skipped
// folder are still visited.
bool TZipWriter::AddFolder(std::wstring_view folder, std::wstring_view prefix, const TZipProgress& progress,
                           const std::vector<std::wstring>& skip) {
  namespace fs = std::filesystem;
  const fs::path root = HostPath(folder);
  // Packing into the packed folder would read the growing archive into itself.
  std::vector<std::wstring> left{SamePathKey(HostPath(fTarget)), SamePathKey(HostPath(fTemp))};
  for (const std::wstring& f : skip) left.push_back(SamePathKey(HostPath(f)));
  std::error_code ec;
  std::vector<fs::path> items;
  // The whole list is gathered before anything is added. The error-code forms are used because a
  // plain ++ would throw; an error ends the loop and is reported below.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::wstring key = SamePathKey(it->path());
    if (std::find(left.begin(), left.end(), key) == left.end()) items.push_back(it->path());
  }
  if (ec) return Fail(L"Cannot read the folder \"" + std::wstring(folder) + L"\".");
  // Directory order depends on the file system; sorting gives the same entry order everywhere for
  // the same paths.
  std::sort(items.begin(), items.end());
  for (const fs::path& p : items) {
    // Host names: UTF-16 on Windows, UTF-8 bytes elsewhere.
#if defined(_WIN32)
    const std::wstring name = std::wstring(prefix) + fs::relative(p, root, ec).generic_wstring();
    const std::wstring source = p.wstring();
#else
    const std::wstring name = std::wstring(prefix) + FromUtf8(fs::relative(p, root, ec).generic_string());
    const std::wstring source = FromUtf8(p.string());
#endif
    if (fs::is_directory(p, ec)) {
      // A folder with contents is implied by the paths of its files, so only an empty one needs an
      // entry, marked by the trailing slash.
      if (!fs::is_empty(p, ec)) continue;
      if (!AddBytes(name + L"/", {})) return false;
      continue;
    }
    if (!AddFile(name, source, progress)) return false;
  }
  return true;
}

bool TZipWriter::Commit() {
  // Also creates the file when nothing was added, so an archive without entries is valid and
  // consists of the 22-byte end record.
  if (!Begin()) return false;
  const std::uint64_t cdOffset = fOut.Tell();
  std::string cd;
  std::uint16_t dosTime, dosDate;
  DosDateTime(fTime, dosTime, dosDate);
  for (const TCentral& e : fEntries) {
    Put32(cd, kCentralHeaderSig);
    Put16(cd, 20);   // made by: MS-DOS attributes, version 2.0
    PutEntryFields(cd, e, dosTime, dosDate);
    Put16(cd, 0);   // no extra field
    // Comment length, starting disk and internal attributes, all zero.
    Put16(cd, 0);
    Put16(cd, 0);
    Put16(cd, 0);
    Put32(cd, 0x20);   // FILE_ATTRIBUTE_ARCHIVE
    Put32(cd, e.offset);
    cd += e.name;
  }
  // 65535 is refused as well as anything above it, because the reader takes 0xFFFF as the mark of
  // a ZIP64 archive. The largest count is 65534.
  if (fEntries.size() >= 0xFFFF || cdOffset + cd.size() > kMaxClassicSize)
    return Fail(L"The archive would reach the format's limits (65535 entries, 4 GB).");
  std::string end;
  Put32(end, kEndOfCentralSig);
  Put16(end, 0);
  Put16(end, 0);
  // Entries on this disk and entries in total; the reader rejects an archive as split when the two
  // differ.
  Put16(end, static_cast<std::uint16_t>(fEntries.size()));
  Put16(end, static_cast<std::uint16_t>(fEntries.size()));
  Put32(end, static_cast<std::uint32_t>(cd.size()));
  Put32(end, static_cast<std::uint32_t>(cdOffset));
  Put16(end, 0);
  // Close comes before the rename because it forces the data to disk and reports late write
  // errors. The old archive thus stays in place until the new one is complete.
  if (!fOut.Write(cd.data(), cd.size()) || !fOut.Write(end.data(), end.size()) || !fOut.Close())
    return Fail(L"Cannot write \"" + fTemp + L"\".");
  std::error_code ec;
  std::filesystem::rename(HostPath(fTemp), HostPath(fTarget), ec);
  if (ec) return Fail(L"Cannot rename \"" + fTemp + L"\" to \"" + fTarget + L"\".");
  // Set only after the rename succeeded, so that the destructor still removes the temporary file
  // if it did not.
  fCommitted = true;
  return true;
}

bool ZipOneFile(std::wstring_view archivePath, std::wstring_view entryName, std::wstring_view sourcePath,
                const TZipProgress& progress, std::wstring& error, bool* cancelled) {
  TZipWriter w{std::wstring(archivePath)};
  // A failed add skips Commit, and the writer's destructor then cleans up. error is assigned only
  // on failure, while cancelled, if given, is set in both cases.
  const bool ok = w.AddFile(entryName, sourcePath, progress) && w.Commit();
  if (!ok) error = w.Error();
  if (cancelled) *cancelled = w.Cancelled();
  return ok;
}

}  // namespace hw::zip
