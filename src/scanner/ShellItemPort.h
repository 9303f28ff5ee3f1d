#pragma once
// The shell's answer for a stored item-id list (the binary entries of the
// open/save history): the file-system path it names, if any.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hw {

class ShellItemPort {
 public:
  virtual ~ShellItemPort() = default;
  // SHGetPathFromIDListW of a well-formed list: each item's size field stays
  // inside the block and the list ends with a zero size. Empty when the
  // shell gives no path (at most 260 characters).
  virtual std::wstring PathFromIdList(const std::vector<std::uint8_t>& list) = 0;
};

ShellItemPort& ShellItems();
void SetShellItems(std::shared_ptr<ShellItemPort> port);

// Whether the bytes form a well-formed item-id list; a registry value may
// hold anything, and the shell walks the list by its size fields.
bool IsWellFormedIdList(const std::vector<std::uint8_t>& data);
// The path of the stored list through the port; empty for malformed bytes.
std::wstring PathFromStoredIdList(const std::vector<std::uint8_t>& data);

// The fake: answers the lists a test registered, empty for any other.
class FakeShellItems : public ShellItemPort {
 public:
  void Add(const std::vector<std::uint8_t>& list, std::wstring path) { fPaths[Key(list)] = std::move(path); }
  std::wstring PathFromIdList(const std::vector<std::uint8_t>& list) override {
    ++calls;
    const auto it = fPaths.find(Key(list));
    return it == fPaths.end() ? std::wstring() : it->second;
  }
  int calls = 0;

 private:
  static std::string Key(const std::vector<std::uint8_t>& list) { return std::string(list.begin(), list.end()); }
  std::map<std::string, std::wstring> fPaths;
};

}  // namespace hw
