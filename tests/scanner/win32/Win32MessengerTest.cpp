// The scanner's notices through real window messages: the worker's send
// returns only after the window's thread has handled it.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "scanner/ScanTypes.h"
#include "shell/win32/Win32Messenger.h"

namespace {

std::vector<WPARAM> gSeen;
int gWorkerState = 0;   // written by the worker only between its sends

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == hw::notice::kScanner) {
    gSeen.push_back(wp);
    return wp == hw::notice::kProblemFound ? gWorkerState * 10 : 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

TEST(Win32Messenger, SendWaitsForTheWindowAndPostQueues) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"HwMessengerTest";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND win = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(win, nullptr);
  hw::Win32Messenger m;
  const auto handle = reinterpret_cast<hw::WindowHandle>(win);
  std::atomic<bool> done{false};
  std::intptr_t answer = -1;
  std::thread worker([&] {
    m.Send(handle, hw::notice::kScanner, hw::notice::kScanStarted, 0);
    gWorkerState = 4;
    answer = m.Send(handle, hw::notice::kScanner, hw::notice::kProblemFound, 0);
    m.Post(handle, hw::notice::kScanner, hw::notice::kScanEnded, 0);
    done = true;
  });
  MSG msg;
  while (!done || PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  worker.join();
  EXPECT_EQ(answer, 40);   // the handler saw the worker's state of that moment
  EXPECT_EQ(gSeen, (std::vector<WPARAM>{hw::notice::kScanStarted, hw::notice::kProblemFound, hw::notice::kScanEnded}));
  DestroyWindow(win);
}

}  // namespace
