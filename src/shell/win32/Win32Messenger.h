#pragma once
// Window messages through SendMessageW and PostMessageW.
#include "shell/Messenger.h"

namespace hw {

class Win32Messenger : public MessengerPort {
 public:
  std::intptr_t Send(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) override;
  bool Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
};

}  // namespace hw
