#pragma once
// Window messages between workers and windows: SendMessageW (the sender
// waits until the window has handled it) and PostMessageW (queued).
// The Win32 adapter talks to real windows; the recorder serves tests and
// the console front end, which has no window.
#include <cstdint>
#include <memory>

namespace hw {

using WindowHandle = std::uintptr_t;   // HWND; 0 = none

class MessengerPort {
 public:
  virtual ~MessengerPort() = default;
  virtual std::intptr_t Send(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) = 0;
  virtual bool Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                    std::intptr_t lParam) = 0;
};

// The process-wide messenger; until one is installed, messages go nowhere.
MessengerPort& Messenger();
void SetMessenger(std::shared_ptr<MessengerPort> port);

}  // namespace hw
