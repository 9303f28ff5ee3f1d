/*
 * Guards the shell's item-list parser: stored bytes reach the installed port after their size
 * fields have been checked.
 */
#include "scanner/ShellItemPort.h"

#include "shell/PortSlot.h"

namespace hw {
namespace {
PortSlot<ShellItemPort, FakeShellItems> gSlot;   // portable default: no shell, no paths
}

ShellItemPort& ShellItems() { return gSlot.Get(); }
void SetShellItems(std::shared_ptr<ShellItemPort> port) { gSlot.Set(std::move(port)); }

bool IsWellFormedIdList(const std::vector<std::uint8_t>& data) {
  std::size_t at = 0;
  while (at + 2 <= data.size()) {
    const std::size_t cb = data[at] | (static_cast<std::size_t>(data[at + 1]) << 8);
    if (cb == 0) return true;
    // A size counts its own two bytes, so 1 is invalid. The bytes 04 00 AA BB 00 00 step from 0 to
    // 4 and end well-formed.
    if (cb < 2 || cb > data.size() - at) return false;
    at += cb;
  }
  return false;   // no terminating zero size inside the block
}

std::wstring PathFromStoredIdList(const std::vector<std::uint8_t>& data) {
  if (!IsWellFormedIdList(data)) return {};
  return ShellItems().PathFromIdList(data);
}

}  // namespace hw
