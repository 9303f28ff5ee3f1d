#pragma once
// Loads registration-file text into any registry port, following the system
// registry editor's import rules: both headers, [key] and [-key], @ and
// quoted names with \\ and \" escapes, "name"=-, dword:, hex: and hex(N):
// with \ line continuations, and ; comments. String data without its
// terminating NUL gains one, as the editor stores it. The whole text is parsed
// before anything is written, so a malformed line is reported with its
// number and skipped while every well-formed line is imported whole.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "registry/RegistryPort.h"
#include "shell/Codec.h"

namespace hw {

struct RegFileError {
  std::size_t line = 0;   // 1-based; 0 for the file as a whole
  std::wstring message;
};

struct RegImportResult {
  bool headerOk = false;          // false: not a registration file, nothing imported
  bool unicode = false;           // version 5 header (else REGEDIT4)
  std::size_t keysCreated = 0, keysDeleted = 0, valuesSet = 0, valuesDeleted = 0;
  std::vector<RegFileError> errors;
  bool Ok() const { return headerOk && errors.empty(); }
  std::wstring Describe() const;   // one error per line, "line N: message"
};

// One parsed operation, in file order.
struct RegFileOp {
  enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind = CreateKey;
  std::size_t line = 0;
  RegHandle root = 0;
  std::wstring key;      // below the root, no leading backslash
  std::wstring name;     // value name; empty = default value
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

struct RegFileParse {
  bool headerOk = false;
  bool unicode = false;
  std::vector<RegFileOp> ops;
  std::vector<RegFileError> errors;
};

// A registration file's bytes as text. A byte-order mark decides; without
// one, a file that starts with "REGEDIT4" is in the ANSI code page (also
// when its bytes happen to be valid UTF-8), as the system editor reads it;
// anything else is decoded as DecodeText guesses.
std::wstring DecodeRegFile(const Bytes& fileBytes);

RegFileParse ParseRegText(std::wstring_view text);
RegImportResult ImportRegText(RegistryPort& port, std::wstring_view text);
RegImportResult ImportRegBytes(RegistryPort& port, const Bytes& fileBytes);
// Reads the file through the file-system port; a missing file is an error at line 0.
RegImportResult LoadRegFile(RegistryPort& port, std::wstring_view path);

}  // namespace hw
