#pragma once
// Item-id lists resolved by the Windows shell.
#include "scanner/ShellItemPort.h"

namespace hw {

class Win32ShellItems : public ShellItemPort {
 public:
  std::wstring PathFromIdList(const std::vector<std::uint8_t>& list) override;
};

}  // namespace hw
