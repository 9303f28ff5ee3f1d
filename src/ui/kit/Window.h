#pragma once
// The base of every window of the program: one window procedure that finds
// the object behind a handle and calls its HandleMessage, the window's DPI
// (layout again on WM_DPICHANGED), theme colours for its standard child
// controls, and the one way for a worker to run code on the window thread.
//
// Threads: everything here runs on the thread that created the window,
// except RunOnWindowThread, which any thread may call.
#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace hw::ui {

class TWindow {
 public:
  TWindow() = default;
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;
  virtual ~TWindow();

  HWND Handle() const { return fHandle; }
  int Dpi() const { return fDpi; }
  // A length in 96-DPI pixels at this window's DPI.
  int Scale(int pixels) const { return MulDiv(pixels, fDpi, 96); }

  // Queues `fn` to run on the window's thread; dropped when the window is
  // gone before it runs. Any thread, while this object exists.
  void RunOnWindowThread(std::function<void()> fn);

  // The object behind a window handle created through this class, or null.
  static TWindow* FromHandle(HWND window);

 protected:
  // Registers `className` once (the background is painted by the window).
  static bool RegisterWindowClass(const wchar_t* className, UINT classStyle = CS_DBLCLKS);
  // Creates the window with this object behind it. Position and size in
  // 96-DPI pixels, scaled to the DPI of the monitor it opens on.
  bool CreateWindowFor(DWORD exStyle, const wchar_t* className, const std::wstring& caption, DWORD style, int x,
                       int y, int width, int height, HWND parent, HMENU menuOrId = nullptr);

  // Sizes the window so that its client area is width x height 96-DPI pixels.
  void SetClientSize(int width, int height);

  // Messages not handled go to DefWindowProcW through TWindow::HandleMessage.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // After creation, a resize and a DPI change: place the controls again.
  virtual void LayoutControls() {}
  // The DPI changed (fonts must be made again); LayoutControls follows.
  virtual void DpiChanged() {}
  // The window is gone; the object may free itself here.
  virtual void Destroyed() {}

  HWND fHandle = nullptr;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  int fDpi = 96;
  // Functions queued by RunOnWindowThread, by the number their message carries.
  std::mutex fJobLock;
  std::map<WPARAM, std::function<void()>> fJobs;
  WPARAM fNextJob = 0;
};

// Keeps a window from repainting while it lives (only a visible window:
// ending the lock of a hidden one would show it).
class TRedrawLock {
 public:
  explicit TRedrawLock(HWND window) : fWindow(IsWindowVisible(window) ? window : nullptr) {
    if (fWindow) SendMessageW(fWindow, WM_SETREDRAW, FALSE, 0);
  }
  ~TRedrawLock() {
    if (!fWindow) return;
    SendMessageW(fWindow, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(fWindow, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  TRedrawLock(const TRedrawLock&) = delete;
  TRedrawLock& operator=(const TRedrawLock&) = delete;

 private:
  HWND fWindow;
};

// The DPI of a window (the system's before Windows 10 1607).
int WindowDpi(HWND window);
// Makes the process DPI aware when the manifest could not (tests).
void EnsureDpiAwareness();

}  // namespace hw::ui
