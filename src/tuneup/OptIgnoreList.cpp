/*
 * Stores names in a UTF-8 text file, one per line, and reads them back without blank lines or
 * outer spaces; an unreadable file gives an empty list.
 */
#include "tuneup/OptIgnoreList.h"

#include "shell/Codec.h"
#include "shell/FileSystemPort.h"
#include "shell/Text.h"

namespace hw {

std::vector<std::wstring> ReadTrimmedLines(std::wstring_view path) {
  std::vector<std::wstring> list;
  Bytes data;
  if (!FileSystem().ReadFile(path, data)) return list;
  for (const std::wstring& line : Split(DecodeText(data), L'\n')) {
    // Splitting on LF leaves the CR of each saved line, which the trim removes.
    std::wstring name = Trim(line);
    if (!name.empty()) list.push_back(std::move(name));
  }
  return list;
}

bool SaveIgnoreList(std::wstring_view path, const std::vector<std::wstring>& list) {
  if (list.empty()) return true;
  std::wstring text;
  for (const std::wstring& name : list) text += name + L"\r\n";
  return WriteFileReplacing(path, EncodeText(text, TextEncoding::Utf8));
}

}  // namespace hw
