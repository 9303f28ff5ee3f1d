/*
 * Ties a C++ object to a window handle and routes the window's messages to it. CreateWindowFor
 * passes the object along, WindowProc stores it as a window property on WM_NCCREATE and looks it
 * up for each later message. WindowProc itself handles queued functions, DPI changes and
 * destruction; other messages, WM_SIZE included, go on to the virtual HandleMessage, whose base
 * version does the theme's painting. The job map is shared with other threads and guarded by
 * fJobLock.
 */
#include "ui/kit/Window.h"

#include "ui/kit/Controls.h"
#include "ui/kit/Menu.h"
#include "ui/kit/Theme.h"

namespace hw::ui {
namespace {

constexpr wchar_t kSelfProperty[] = L"HwWindowObject";
// Private message asking to run a queued function (wParam: its number).
const UINT kRunMessage = RegisterWindowMessageW(L"Hivewarden.RunOnWindowThread");

// Answers null when this Windows lacks the function. Looking it up at run time lets the program
// start there, so callers must test the result.
template <class F>
F User32Entry(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

// A null window, a missing function or an answer of 0 all lead to the screen's DPI.
int WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpi = User32Entry<GetDpiForWindowFn>("GetDpiForWindow");
  if (getDpi && window) {
    if (const UINT dpi = getDpi(window)) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  // A DPI of 0 would make Scale turn every length into 0.
  return dpi > 0 ? dpi : 96;
}

void EnsureDpiAwareness() {
  using SetContextFn = BOOL(WINAPI*)(HANDLE);
  static const auto setContext = User32Entry<SetContextFn>("SetProcessDpiAwarenessContext");
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 is (HANDLE)-4.
  if (setContext && setContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)))) return;
  // Reached when the per-monitor call is missing or refused. Awareness has to be set before the
  // first window is made.
  SetProcessDPIAware();
}

TWindow::~TWindow() {
  // The property and the handle go first, so messages sent during DestroyWindow find no object and
  // get default handling: the derived part is already destroyed. Destroyed is not called on this
  // path, so an object that frees itself there is not freed twice.
  if (fHandle) {
    RemovePropW(fHandle, kSelfProperty);
    HWND h = fHandle;
    fHandle = nullptr;
    DestroyWindow(h);
  }
}

TWindow* TWindow::FromHandle(HWND window) { return static_cast<TWindow*>(GetPropW(window, kSelfProperty)); }

bool TWindow::RegisterWindowClass(const wchar_t* className, UINT classStyle) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = classStyle;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
  wc.lpszClassName = className;
  // A class registered by an earlier window counts as success, so every instance may call this.
  return RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool TWindow::CreateWindowFor(DWORD exStyle, const wchar_t* className, const std::wstring& caption, DWORD style,
                              int x, int y, int width, int height, HWND parent, HMENU menuOrId) {
  // Top-level windows open on the monitor of their owner (or the primary
  // one): its DPI sizes them before they exist.
  fDpi = WindowDpi(parent ? GetAncestor(parent, GA_ROOT) : nullptr);
  // CW_USEDEFAULT is a marker, not a length, and must reach Windows unchanged.
  auto scaled = [this](int v) { return v == CW_USEDEFAULT ? v : Scale(v); };
  const bool child = (style & WS_CHILD) != 0;
  // A child's position is scaled with its parent's layout, a top-level one is taken as screen
  // coordinates. At 144 DPI x = 100 becomes 150 for a child and stays 100 for a popup, while a
  // width of 400 becomes 600 for both.
  const int sx = child ? scaled(x) : x, sy = child ? scaled(y) : y;
  // The handle is set during this call, so overrides already receive messages before it returns.
  HWND h = CreateWindowExW(exStyle, className, caption.c_str(), style, sx, sy, scaled(width), scaled(height),
                           parent, menuOrId, GetModuleHandleW(nullptr), this);
  return h != nullptr;
}

void TWindow::SetClientSize(int width, int height) {
  RECT frame{0, 0, Scale(width), Scale(height)};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(fHandle, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(fHandle, GWL_EXSTYLE)));
  SetWindowPos(fHandle, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWindow::RunOnWindowThread(std::function<void()> fn) {
  std::unique_lock lock(fJobLock);
  // The message carries just this number and the function stays in the map, so a lost message
  // leaks nothing.
  const WPARAM id = ++fNextJob;
  fJobs[id] = std::move(fn);
  lock.unlock();
  // Without a posted message nobody would collect the entry, so it is taken out again.
  if (!fHandle || !PostMessageW(fHandle, kRunMessage, id, 0)) {
    lock.lock();
    fJobs.erase(id);
  }
}

LRESULT TWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORDLG:
      return ThemeControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message);
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // Each drawer answers false for items that are not its own, which passes them on.
      if (DrawKitItem(item) || DrawMenuItem(item)) return TRUE;
      return DefWindowProcW(fHandle, message, wParam, lParam);
    }
    case WM_MEASUREITEM:
      if (MeasureMenuItem(fHandle, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
      return DefWindowProcW(fHandle, message, wParam, lParam);
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(fHandle, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, ThemeBrush(CurrentTheme().Back));
      // Tells Windows the background is done; the class has no background brush.
      return 1;
    }
    default:
      return DefWindowProcW(fHandle, message, wParam, lParam);
  }
}

LRESULT CALLBACK TWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TWindow* self = FromHandle(window);
  if (!self && message == WM_NCCREATE) {
    self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (self) {
      self->fHandle = window;
      // The DPI of the real window replaces the estimate made before creation.
      self->fDpi = WindowDpi(window);
      SetPropW(window, kSelfProperty, self);
    }
  }
  // Some messages arrive before WM_NCCREATE, when no object is attached yet.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);

  if (message == kRunMessage) {
    std::function<void()> job;
    {
      std::lock_guard lock(self->fJobLock);
      auto it = self->fJobs.find(wParam);
      if (it == self->fJobs.end()) return 0;
      // The function is moved out and the lock released before it runs, so it can queue another
      // one without a deadlock. It may also destroy the object, so self is not touched afterwards.
      job = std::move(it->second);
      self->fJobs.erase(it);
    }
    if (job) job();
    return 0;
  }
  switch (message) {
    case WM_SIZE:
      // A minimised window has no client area to lay out.
      if (wParam != SIZE_MINIMIZED) self->LayoutControls();
      break;
    case 0x02E0: {   // WM_DPICHANGED: take the suggested rectangle, new fonts, new layout
      self->fDpi = HIWORD(wParam);
      const RECT* r = reinterpret_cast<const RECT*>(lParam);
      // Fonts come before the resize, because the WM_SIZE it sends already lays out with them. The
      // later LayoutControls covers a suggested rectangle of unchanged size. From 96 to 144 DPI,
      // Scale(16) goes from 16 to 24.
      self->DpiChanged();
      SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      self->LayoutControls();
      return 0;
    }
    case WM_NCDESTROY: {
      {
        // Functions still queued for this window are dropped with it.
        std::lock_guard lock(self->fJobLock);
        self->fJobs.clear();
      }
      RemovePropW(window, kSelfProperty);
      self->fHandle = nullptr;
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      // Comes last because the object may delete itself here; the result is already in a local.
      self->Destroyed();
      return result;
    }
    default:
      break;
  }
  return self->HandleMessage(message, wParam, lParam);
}

}  // namespace hw::ui
