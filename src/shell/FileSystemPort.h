#pragma once
// Files and folders as the core sees them. Paths are Windows paths; the
// portable adapter maps backslashes to the host's separator, so native runs
// can use real temporary folders. Last-error values are Win32 codes
// (2 file not found, 3 path not found, 5 access denied, 32 in use, 112 disk full).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/Codec.h"

namespace hw {

struct FileEntry {
  std::wstring name;          // name only, no folder
  bool isDirectory = false;
  std::uint64_t size = 0;
  std::uint64_t lastWriteTime = 0;   // FILETIME ticks
};

class FileSystemPort {
 public:
  virtual ~FileSystemPort() = default;

  // A file or folder exists; `lastError` gets the Win32 code of a failed test.
  virtual bool Exists(std::wstring_view path, std::uint32_t* lastError = nullptr) = 0;
  virtual bool IsDirectory(std::wstring_view path) = 0;
  // -1 when the file cannot be found.
  virtual std::int64_t FileSize(std::wstring_view path) = 0;
  virtual bool ReadFile(std::wstring_view path, Bytes& data, std::uint32_t* lastError = nullptr) = 0;
  // Creates or truncates (or appends to) the file and writes the bytes,
  // flushed to the disk before it returns true.
  virtual bool WriteFile(std::wstring_view path, const Bytes& data, bool append = false,
                         std::uint32_t* lastError = nullptr) = 0;
  // Renames `from` onto `to`, replacing it in one step.
  virtual bool ReplaceFile(std::wstring_view from, std::wstring_view to, std::uint32_t* lastError = nullptr) = 0;
  virtual bool DeleteFile(std::wstring_view path, std::uint32_t* lastError = nullptr) = 0;
  virtual bool CreateDirectories(std::wstring_view path) = 0;
  // Entries of a folder whose names match a pattern with * and ? ("*.reg").
  virtual std::vector<FileEntry> List(std::wstring_view folder, std::wstring_view pattern = L"*") = 0;
};

FileSystemPort& FileSystem();
void SetFileSystem(std::shared_ptr<FileSystemPort> port);

// Writes a file the program owns so that a crash or a full disk never
// leaves it half-written: a temporary file beside it, flushed, then renamed
// over the old one. The old file stays when anything fails.
bool WriteFileReplacing(std::wstring_view path, const Bytes& data, std::uint32_t* lastError = nullptr);

// "*" and "?" matching, case-insensitive, for file names.
bool WildcardMatchName(std::wstring_view pattern, std::wstring_view name);

// The folder part of a path, with its trailing separator ("C:\a\b.txt" -> "C:\a\").
std::wstring ExtractFilePath(std::wstring_view path);
std::wstring ExtractFileName(std::wstring_view path);

}  // namespace hw
