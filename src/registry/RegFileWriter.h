#pragma once
// Registration files as the system registry editor imports them: a header,
// then per key an empty line, [root\path] and one line per value, UTF-16LE
// with a byte-order mark and CR LF line ends. A document is assembled in
// memory key by key and written to disk in one step.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "registry/RegTypes.h"
#include "shell/Codec.h"

namespace hw {

class TOrvaRegistry;

inline constexpr std::wstring_view kRegFileHeader = L"Windows Registry Editor Version 5.00";

// One value line: name part, "=", data part. REG_SZ data travels quoted
// unless its bytes would not come back identical that way (no terminating
// NUL, data after the first NUL, an odd size, a line break); then, like
// every other type, as hex(N): bytes.
std::wstring RegValueLine(std::wstring_view name, std::uint32_t type, const std::uint8_t* data, std::size_t size);
std::wstring RegValueNamePart(std::wstring_view name);

class TRegExportDocument {
 public:
  TRegExportDocument();
  // Appends a key: only the listed values and no sub-keys when `valueNames`
  // is given, else all its values and, depth first, its whole subtree. A key
  // that does not open contributes its key line alone.
  void ExportKey(RegHandle root, std::wstring_view keyPath, const std::vector<std::wstring>* valueNames);
  const std::vector<std::wstring>& Lines() const { return fLines; }
  bool HasKeys() const { return fLines.size() > 1; }
  Bytes Encode() const;
  // Writes the file beside a temporary copy and renames it into place, so
  // an old file is never left half-overwritten. False with the Win32 error.
  bool WriteTo(std::wstring_view fileName, std::uint32_t* lastError = nullptr) const;

 private:
  void ExportOne(TOrvaRegistry& reg, RegHandle root, const std::wstring& path,
                 const std::vector<std::wstring>* valueNames, std::vector<std::wstring>* subKeys);
  std::vector<std::wstring> fLines;
};

// The process-wide pending document: one call per key with keepPending
// true, then one with an empty path and keepPending false, which writes the
// file and discards the document. Returns false only when that final write
// failed (nothing pending writes nothing and succeeds).
bool ExportRegKey(RegHandle root, std::wstring_view keyPath, const std::vector<std::wstring>* valueNames,
                  std::wstring_view fileName, bool keepPending, std::uint32_t* lastError = nullptr);

}  // namespace hw
