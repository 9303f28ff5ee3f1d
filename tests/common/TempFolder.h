#pragma once
// A private folder under the system's temporary folder, removed with its
// contents when the object goes. Paths are given with a trailing separator
// so that code under test can append names as it does with real folders.
#include <string>
#include <string_view>

#include "shell/Codec.h"

namespace hwtest {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& Path() const { return fPath; }   // trailing separator
  std::wstring operator/(std::wstring_view name) const { return fPath + std::wstring(name); }

  // Writes or reads a file below the folder (sub-folders are created).
  void Write(std::wstring_view name, const hw::Bytes& data) const;
  void WriteText(std::wstring_view name, std::wstring_view text, hw::TextEncoding enc) const;
  hw::Bytes Read(std::wstring_view name) const;
  bool Exists(std::wstring_view name) const;
  void MakeFolder(std::wstring_view name) const;

 private:
  std::wstring fPath;
};

// The repository's root folder (trailing separator), from this file's place.
std::wstring SourceRoot();

}  // namespace hwtest
