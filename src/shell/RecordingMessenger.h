#pragma once
// A messenger without windows: it records every message and runs a handler
// for each sent one on the sender's thread, before Send returns, so the
// sender waits exactly as it does for a window's SendMessageW.
#include <functional>
#include <mutex>
#include <vector>

#include "shell/Messenger.h"

namespace hw {

struct TRecordedMessage {
  WindowHandle window = 0;
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  bool sent = true;   // false: posted
};

class RecordingMessenger : public MessengerPort {
 public:
  using Handler = std::function<std::intptr_t(const TRecordedMessage&)>;

  // Runs for sent messages (and for posted ones when `runPosted`); set before use.
  Handler handler;
  bool runPosted = false;
  // Keep a copy of each message (off for long runs such as benchmarks).
  bool record = true;

  std::intptr_t Send(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) override;
  bool Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

  std::vector<TRecordedMessage> Messages() const;
  // The wParams of the messages with this number, in order.
  std::vector<std::uintptr_t> Notices(std::uint32_t message) const;
  void Clear();

 private:
  mutable std::mutex fLock;
  std::vector<TRecordedMessage> fMessages;
};

}  // namespace hw
