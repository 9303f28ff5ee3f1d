/*
 * Opens a news page in a modal window around an embedded browser control, and hands the address to
 * the default browser when that cannot be done. ShowNewsletter drives the sequence: it writes the
 * browser emulation value for this program, probes the HTML engine by creating one, then builds
 * the window and runs it modally. The value is written first so that it is in place before a
 * control is created in this process. A failed probe and a failed window creation both end in the
 * same fallback.
 */
#include "ui/uNewsletter.h"

#include <objbase.h>
#include <ole2.h>

#include <algorithm>
#include <vector>

#include "frontend/Newsletter.h"
#include "online/ServiceUrls.h"
#include "shell/Language.h"
#include "shell/Processes.h"
#include "shell/SystemFlags.h"
#include "ui/kit/Modal.h"
#include "ui/kit/Theme.h"
#include "ui/uWebHost.h"

namespace hw {
namespace {

// {25336920-03F9-11CF-8FD0-00AA00686F13}: the engine's HTML document.
const CLSID kHtmlDocument = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

// The caption in the item's colour (0x00BBGGRR, as COLORREF is); systems
// before Windows 11 keep their own caption.
void SetCaptionColor(HWND window, std::uint32_t color) {
  constexpr DWORD kCaptionColorAttribute = 35;
  // The function is looked up at run time, so a system without the library or the export simply
  // keeps its caption colour.
  if (HMODULE dwm = LoadLibraryW(L"dwmapi.dll")) {
    using SetAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    if (auto set = reinterpret_cast<SetAttributeFn>(
            reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")))) {
      // The top byte is cleared because a COLORREF uses 24 bits: 0xFF3366CC becomes 0x003366CC. It
      // also keeps a value such as 0xFFFFFFFF from being read as one of the attribute's special
      // values.
      const COLORREF c = color & 0xFFFFFF;
      set(window, kCaptionColorAttribute, &c, sizeof c);
    }
  }
}

// A size from the news service never makes the window larger than the screen it opens on.
void FitWorkArea(HWND window) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  RECT r;
  // If the monitor or the window cannot be measured, the window keeps the size it was created
  // with.
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &mi) || !GetWindowRect(window, &r)) return;
  // Each side is limited on its own: 1600 x 1200 on a work area of 1920 x 1040 becomes 1600 x
  // 1040.
  const LONG w = std::min(r.right - r.left, mi.rcWork.right - mi.rcWork.left);
  const LONG h = std::min(r.bottom - r.top, mi.rcWork.bottom - mi.rcWork.top);
  SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

class TFrmUpdate : public ui::TModalWindow {
 public:
  // Returns false when either the window or the browser control cannot be created, and
  // ShowNewsletter then takes the default browser.
  bool Create(HWND owner, const std::wstring& title, const std::wstring& url, const TNewsletterOptions& o) {
    Link = url;
    RegisterWindowClass(kNewsletterWindowClass);
    const int w = o.UseSize ? o.Width : 800, h = o.UseSize ? o.Height : 600;
    if (!CreateWindowFor(WS_EX_CONTROLPARENT, kNewsletterWindowClass, title,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, 0, 0, w, h, owner))
      return false;
    ui::ApplyTheme(fHandle);
    if (o.UseColor) SetCaptionColor(fHandle, o.Color);
    // Needs the finished window, because the monitor is found from where the window stands.
    FitWorkArea(fHandle);
    // A link asking for a new window goes to the default browser, and only a web address does.
    const HWND self = fHandle;
    // The handler captures the window handle by value, so it reaches no member of this object.
    if (!fWeb.Create(fHandle, {nullptr, [self](const std::wstring& link) {
                                 if (OpensInDefaultBrowser(link)) ShellOpen(reinterpret_cast<std::uintptr_t>(self), link);
                               }}))
      return false;
    SetPropW(fHandle, ui::kOwnKeysProperty, reinterpret_cast<HANDLE>(1));
    // Sizes the control before the page is loaded, so that the page starts at its real width.
    LayoutControls();
    fWeb.Navigate(Link);
    return true;
  }

  std::wstring Link;

 protected:
  void LayoutControls() override {
    RECT c;
    GetClientRect(fHandle, &c);
    if (fWeb.Handle()) MoveWindow(fWeb.Handle(), 0, 0, c.right, c.bottom, TRUE);
  }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == ui::TranslateKeyMessage()) {
      // The message carries a pointer to the key's MSG. Keys aimed at the page or a window inside
      // it are offered to the browser; for others the result is 0.
      MSG& msg = *reinterpret_cast<MSG*>(lParam);
      const HWND page = fWeb.Handle();
      return page && (msg.hwnd == page || IsChild(page, msg.hwnd)) && fWeb.TranslateKey(msg);
    }
    if (message == WM_CLOSE) fWeb.Destroy();   // closing stops the browser
    return ui::TModalWindow::HandleMessage(message, wParam, lParam);
  }

 private:
  TWebHost fWeb;
};

}  // namespace

// Finds out by creating a document and releasing it at once, which also catches an engine that is
// registered but does not load.
bool BrowserEngineAvailable() {
  // This fails when the thread already runs in another COM mode; creation can still work then, but
  // the call must not be balanced. S_FALSE, for a thread already initialised, counts as success
  // and does need its CoUninitialize.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IUnknown* doc = nullptr;
  const HRESULT hr = CoCreateInstance(kHtmlDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                      reinterpret_cast<void**>(&doc));
  if (doc) doc->Release();
  if (SUCCEEDED(init)) CoUninitialize();
  return SUCCEEDED(hr);
}

int BrowserEngineMajor() {
  const std::wstring& programFiles = Folders().programFiles;
  // No separator is added, so the folder text has to end in a backslash, as the fallback does.
  std::wstring exe = (programFiles.empty() ? std::wstring(L"C:\\Program Files\\") : programFiles) +
                     L"Internet Explorer\\IEXPLORE.EXE";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  if (!size) return 0;
  std::vector<unsigned char> data(size);
  // Will point into the data buffer, so it can be read only while that buffer lives.
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!GetFileVersionInfoW(exe.c_str(), 0, size, data.data()) ||
      !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info)
    return 0;
  // The high word is the major number: 0x000B0000 gives 11.
  return HIWORD(info->dwFileVersionMS);
}

void WriteOwnBrowserEmulation() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name = path;
  // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
  // text.
  name = name.substr(name.find_last_of(L'\\') + 1);
  WriteBrowserEmulation(name, BrowserEngineMajor());
}

bool ShowNewsletter(HWND owner, const std::wstring& title, const std::wstring& url, int, int width, int height,
                    std::int64_t captionColor) {
  WriteOwnBrowserEmulation();

  if (BrowserEngineAvailable()) {
    const HRESULT init = OleInitialize(nullptr);   // the control is activated in place
    TFrmUpdate window;
    const bool shown = window.Create(owner, title, url, NewsletterOptions(width, height, captionColor));
    if (shown) window.ShowModal(owner);
    if (SUCCEEDED(init)) OleUninitialize();
    if (shown) return true;
  }
  // No engine to show it in: the default browser takes the page.
  ShellOpen(reinterpret_cast<std::uintptr_t>(owner), url);
  return false;
}

}  // namespace hw
