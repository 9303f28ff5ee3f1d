#pragma once
// The file-system port over the C++ standard library: the real disk on
// Linux (native runs and tests) and on Windows.
#include <cstdio>
#include <filesystem>

#include "shell/FileSystemPort.h"

namespace hw {

// A Windows path as the host's file functions take it (backslashes become
// the host's separator off Windows). For code that must stream a file
// rather than read it whole.
std::filesystem::path HostPath(std::wstring_view path);
// fopen on a host path (wide on Windows).
std::FILE* OpenHostFile(const std::filesystem::path& path, const char* mode);

class StdFileSystem : public FileSystemPort {
 public:
  bool Exists(std::wstring_view path, std::uint32_t* lastError = nullptr) override;
  bool IsDirectory(std::wstring_view path) override;
  std::int64_t FileSize(std::wstring_view path) override;
  bool ReadFile(std::wstring_view path, Bytes& data, std::uint32_t* lastError = nullptr) override;
  bool WriteFile(std::wstring_view path, const Bytes& data, bool append = false,
                 std::uint32_t* lastError = nullptr) override;
  bool ReplaceFile(std::wstring_view from, std::wstring_view to, std::uint32_t* lastError = nullptr) override;
  bool DeleteFile(std::wstring_view path, std::uint32_t* lastError = nullptr) override;
  bool CreateDirectories(std::wstring_view path) override;
  std::vector<FileEntry> List(std::wstring_view folder, std::wstring_view pattern = L"*") override;
};

}  // namespace hw
