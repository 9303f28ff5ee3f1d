#pragma once
// The environment table: known folders, special folders and a few
// environment variables by lower-cased name, filled once from the system
// port before any scan and only read afterwards.
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace hw {

class TEnvironmentStrings {
 public:
  TEnvironmentStrings();   // fills PathList from System()

  // Expands the first %NAME% of the text when the table knows NAME; with
  // `wow`, the Program Files names take their "x86" twin.
  std::wstring ExpandPath(std::wstring_view path, bool wow) const;
  // The folder stored under a lower-cased name; empty when none.
  std::wstring Lookup(std::wstring_view lowerName) const;
  std::size_t Count() const;

 private:
  void Store(std::wstring_view name, std::wstring folder);

  std::map<std::wstring, std::wstring, std::less<>> PathList;
  mutable std::mutex en;
};

// The shared instance: created at start-up (or by the first scan) and freed at exit.
void CreateEnvironmentStrings();
void ClearEnvironmentStrings();
TEnvironmentStrings* EnvironmentStrings();
// ExpandPath with the shared instance and wow false; the text unchanged without one.
std::wstring ExpandPath(std::wstring_view path);

}  // namespace hw
