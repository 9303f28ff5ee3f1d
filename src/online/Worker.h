#pragma once
// The thread behind each online worker: started once, waited for when its
// owner goes (declare it as the owner's last member, so it ends before the
// data it uses). Start, WaitFor and the destructor belong to the owner's
// thread; WaitFor from the worker itself does nothing.
#include <functional>
#include <thread>

namespace hw {

class TWorkerThread {
 public:
  TWorkerThread() = default;
  ~TWorkerThread() { WaitFor(); }
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  void Start(std::function<void()> body) {
    if (!fThread.joinable()) fThread = std::thread(std::move(body));
  }
  void WaitFor() {
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id()) fThread.join();
  }

 private:
  std::thread fThread;
};

}  // namespace hw
