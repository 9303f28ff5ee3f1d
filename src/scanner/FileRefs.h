#pragma once
// Turning messy registry texts (command lines, resource references, device
// paths, URLs, lists) into one checkable path, and testing whether a path
// exists with the fallbacks a 32-bit program on 64-bit Windows needs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hw {

// --- Drive classification ------------------------------------------------
inline constexpr std::wstring_view kDriveRemovable = L"Removable Disk";   // also: no such drive
inline constexpr std::wstring_view kDriveHard = L"Hard Disk";
inline constexpr std::wstring_view kDriveCd = L"CD\\DVD-ROM";
inline constexpr std::wstring_view kDriveUnknown = L"UnKonw";

// "C:" or "C:\" (the first three characters of a path) -> one of the four texts.
std::wstring_view DriveTypeText(std::wstring_view drive);
// A missing file there is reported with the drive hint, not as missing:
// the classification is "Removable Disk" or "CD\DVD-ROM".
bool IsDriveHintType(std::wstring_view driveText);
bool StartsWithDrive(std::wstring_view text);   // "^\w:\\.*"

// --- Existence -------------------------------------------------------------
bool PathExistsOrDenied(std::wstring_view path);
bool FileExistsEx(std::wstring_view path);
bool FileExistsWow(std::wstring_view path);

// --- Extraction --------------------------------------------------------------
// The path a check tests, or empty. `expand` false: texts with "%" are skipped.
std::wstring ExtractFileRef(std::wstring_view text, bool expand);
bool IsMissingFileRef(std::wstring_view text);
// Whether a value's text (RenderValueText, no type prefix) can give
// ExtractFileRef a path, read off the value's bytes: false for a value
// that is no string, and for a string with neither ':' nor '%' nor '\'
// before its first NUL. A walk skips rendering most values on it.
bool MayNameFile(std::uint32_t type, const std::uint8_t* data, std::size_t size);

std::wstring UnquotePath(std::wstring_view text);
std::wstring TrimCharAtEnds(std::wstring_view text, wchar_t c);
std::wstring DosPathFromDevicePath(std::wstring_view text);
std::wstring ExtractCommandFile(std::wstring_view text);
std::wstring ExtractPathByPattern(std::wstring_view text);
bool HasNoBadPathChars(std::wstring_view text);
bool LooksLikeDrivePath(std::wstring_view text);

// --- Per-scan answers ----------------------------------------------------------
// While one exists on a thread, that thread's file, drive and device answers
// are remembered, so each distinct question reaches the system once. The
// scanner holds one for the duration of a scan.
class TFileTestCache {
 public:
  TFileTestCache();
  ~TFileTestCache();
  TFileTestCache(const TFileTestCache&) = delete;
  TFileTestCache& operator=(const TFileTestCache&) = delete;
  std::size_t Size() const;

  struct Impl;

 private:
  Impl* fImpl;
  Impl* fPrevious;
};

}  // namespace hw
