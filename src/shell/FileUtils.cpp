/*
 * Helpers over the system port that delete files despite restrictive attributes, test for use by
 * others and read sizes.
 */
#include "shell/FileUtils.h"

#include "shell/Folders.h"
#include "shell/SystemPort.h"

namespace hw {
namespace {
constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFFu;
constexpr std::uint32_t kNormal = 0x80;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kSharingViolation = 32;
}  // namespace

bool DeleteFileForced(std::wstring_view path) {
  SystemPort& sys = System();
  if (sys.FileAttributes(path) == kInvalidAttributes) return true;
  // Windows refuses to delete a read-only file, so its attributes are reset first.
  sys.SetFileAttributes(path, kNormal);
  return sys.DeleteFile(path);
}

bool NtDeleteFileForced(std::wstring_view path) {
  SystemPort& sys = System();
  std::uint32_t error = 0;
  // Access denied does not prove the file is gone, so deletion is still attempted; other errors
  // count as already deleted.
  if (sys.FileAttributes(path, &error) == kInvalidAttributes && error != kAccessDenied) return true;
  sys.SetFileAttributes(path, kNormal);
  return sys.NtDeleteFile(path);
}

bool IsFileInUse(std::wstring_view path) {
  SystemPort& sys = System();
  if (sys.FileAttributes(path) == kInvalidAttributes) return false;
  // Other open errors, such as access denied, do not count as in use.
  return sys.OpenExclusive(path) == kSharingViolation;
}

std::uint64_t GetFileSize64(std::wstring_view path) {
  std::uint64_t size = 0;
  return System().FindFileSize(ExpandEnvText(path), size) ? size : 0;
}

}  // namespace hw
