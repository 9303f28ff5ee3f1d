/*
 * Holds the process-wide messenger and the bodies of the recording one. Callers reach the current
 * port through an atomic pointer without locking; the mutex is needed only to install a port or
 * create the silent default. The recorder stores messages under its own lock and passes them to an
 * optional handler.
 */
#include "shell/Messenger.h"

#include <atomic>
#include <mutex>

#include "shell/RecordingMessenger.h"

namespace hw {
namespace {

// Portable default: no windows, so messages go nowhere.
class NullMessenger : public MessengerPort {
 public:
  std::intptr_t Send(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) override { return 0; }
  bool Post(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) override { return false; }
};

std::mutex gLock;
std::shared_ptr<MessengerPort> gPort;
std::atomic<MessengerPort*> gRaw{nullptr};

}  // namespace

MessengerPort& Messenger() {
  // The acquire load pairs with the release stores, so a thread that sees the pointer also sees a
  // fully built port.
  if (MessengerPort* p = gRaw.load(std::memory_order_acquire)) return *p;
  std::lock_guard l(gLock);
  // Checked again under the lock, so two first callers create one default between them.
  if (!gPort) {
    gPort = std::make_shared<NullMessenger>();
    gRaw.store(gPort.get(), std::memory_order_release);
  }
  return *gPort;
}

void SetMessenger(std::shared_ptr<MessengerPort> port) {
  std::lock_guard l(gLock);
  gPort = std::move(port);
  // A null port clears the pointer, and the next Messenger() call installs the silent default
  // again.
  gRaw.store(gPort.get(), std::memory_order_release);
}

std::intptr_t RecordingMessenger::Send(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
  const TRecordedMessage m{window, message, wParam, lParam, true};
  if (record) {
    std::lock_guard l(fLock);
    fMessages.push_back(m);
  }
  // Called after the lock is released, so a handler may itself send messages or read the record
  // without a deadlock.
  return handler ? handler(m) : 0;
}

bool RecordingMessenger::Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
  const TRecordedMessage m{window, message, wParam, lParam, false};
  if (record) {
    std::lock_guard l(fLock);
    fMessages.push_back(m);
  }
  // A posted message is handled at once on the calling thread, and only if runPosted is set; its
  // result is dropped.
  if (runPosted && handler) handler(m);
  return true;
}

std::vector<TRecordedMessage> RecordingMessenger::Messages() const {
  std::lock_guard l(fLock);
  return fMessages;
}

std::vector<std::uintptr_t> RecordingMessenger::Notices(std::uint32_t message) const {
  std::lock_guard l(fLock);
  std::vector<std::uintptr_t> out;
  for (const auto& m : fMessages)
    if (m.message == message) out.push_back(m.wParam);
  return out;
}

void RecordingMessenger::Clear() {
  std::lock_guard l(fLock);
  fMessages.clear();
}

}  // namespace hw
