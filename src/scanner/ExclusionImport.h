#pragma once
// Moving exclusion entries in and out of plain text files the user picks.
// A picked file is outside input: it may be binary, huge or hostile, so an
// import keeps only lines that are registry paths the exclusion file can
// hold, counts what it left out and never reads past a fixed cap.
// Any thread: the functions share no state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

// How much of a picked file an import reads.
inline constexpr std::size_t kExclusionImportCap = 1024 * 1024;
// Longer lines are not registry paths a person typed or exported.
inline constexpr std::size_t kExclusionMaxLength = 2048;

struct TExclusionImport {
  std::vector<std::wstring> Added;   // in file order, each once
  int Skipped = 0;                   // non-blank lines that are not importable paths
  int Duplicates = 0;                // already listed, or repeated in the file
  bool Truncated = false;            // the file is larger than the cap
  std::uint64_t FileSize = 0;        // bytes, when it could be told
  std::size_t BytesRead = 0;
  bool ReadFailed = false;
  std::uint32_t Error = 0;           // Win32 code of a failed read
};

// "**" -> "*", then "*?" -> "*", then "?*" -> "*", each over the whole text.
std::wstring NormalizeExclusionWildcards(std::wstring_view keyword);
// Two entries are the same when equal trimmed, ignoring case.
bool SameExclusion(std::wstring_view a, std::wstring_view b);
// One text for all entries that are the same.
std::wstring SameExclusionKey(std::wstring_view entry);
bool ContainsExclusion(const std::vector<std::wstring>& list, std::wstring_view entry);

// A line worth importing: a scanned root's long name alone or followed by
// "\" and non-empty key names; no control characters and no "=" (the
// exclusion file stores entries as key names); at most kExclusionMaxLength.
// Wildcards are allowed, as entries are patterns.
bool IsImportableExclusion(std::wstring_view line);

// The lines of `text` sorted into added, skipped and duplicates against `existing`.
TExclusionImport ImportExclusionText(std::wstring_view text, const std::vector<std::wstring>& existing);
// The same for a file, of which at most kExclusionImportCap bytes are read
// (the byte-order mark decides the encoding, as for every text file).
TExclusionImport ImportExclusionFile(std::wstring_view path, const std::vector<std::wstring>& existing);

// Writes every non-empty entry as one line (UTF-8 with byte-order mark,
// CR LF), replacing the file only once it is complete.
bool ExportExclusionFile(std::wstring_view path, const std::vector<std::wstring>& entries,
                         std::uint32_t* lastError = nullptr);

}  // namespace hw
