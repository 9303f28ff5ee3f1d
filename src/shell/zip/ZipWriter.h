#pragma once
// Writes a ZIP archive entry by entry, deflated, with bounded memory (one
// 64 KB buffer each way, whatever the file size). The archive grows under
// a temporary name beside the target ("<target>.part") and replaces the
// target only when Commit succeeds, so a cancelled or failed run leaves no
// archive and keeps an older one of the same name intact.
// Thread use: one object per thread; the progress callback runs on the
// caller's thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/zip/ZipFormat.h"

namespace hw::zip {

class TZipWriter {
 public:
  explicit TZipWriter(std::wstring archivePath);
  // Removes the temporary file unless Commit succeeded.
  ~TZipWriter();
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // Adds the contents of a file under `entryName` (a relative name; "\"
  // becomes "/"). Files of 4 GB or more are refused (no ZIP64). The
  // progress callback sees the bytes read so far and the file's size.
  bool AddFile(std::wstring_view entryName, std::wstring_view sourcePath, const TZipProgress& progress = {});
  bool AddBytes(std::wstring_view entryName, std::string_view data);
  // Adds every file below `folder` under `prefix` + its relative path, and
  // an entry "name/" for each empty folder, in name order. The archive's
  // own files (target and temporary) are left out when they lie inside,
  // and so are the files named in `skip` (full paths).
  bool AddFolder(std::wstring_view folder, std::wstring_view prefix = L"", const TZipProgress& progress = {},
                 const std::vector<std::wstring>& skip = {});
  // Writes the central directory, flushes and renames onto the target.
  bool Commit();

  const std::wstring& Error() const { return fError; }
  bool Cancelled() const { return fCancelled; }
  // The time stamp given to the following entries (local date-time); now by default.
  void SetEntryTime(double localTime) { fTime = localTime; }

 private:
  struct TCentral {
    std::string name;
    bool utf8 = false;
    std::uint32_t crc = 0, csize = 0, usize = 0, offset = 0;
    std::uint16_t method = kMethodDeflate;
  };
  static void PutEntryFields(std::string& out, const TCentral& e, std::uint16_t dosTime, std::uint16_t dosDate);
  bool Begin();
  bool Fail(std::wstring error);
  // Streams `read` (which fills the buffer and returns the count, 0 at the end,
  // -1 on a read error) through deflate into the archive.
  template <class Reader>
  bool AddStream(std::wstring_view entryName, std::uint64_t knownSize, Reader read, const TZipProgress& progress);

  std::wstring fTarget, fTemp;
  THostFile fOut;
  bool fStarted = false, fFailed = false, fCommitted = false, fCancelled = false;
  double fTime = 0;
  std::vector<TCentral> fEntries;
  std::wstring fError;
};

// Packs one file into a new archive under `entryName`: the whole job of a
// full registry backup. False with the reason in `error`; no archive then.
bool ZipOneFile(std::wstring_view archivePath, std::wstring_view entryName, std::wstring_view sourcePath,
                const TZipProgress& progress, std::wstring& error, bool* cancelled = nullptr);

}  // namespace hw::zip
