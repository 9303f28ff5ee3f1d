#pragma once
// TWebHost: the system's web browser control in a child window. The page's
// navigations and new-window requests go to the owner first, scripts run in
// the page, and the page gets its own keys (Tab, Backspace, Enter in its
// fields) before the dialog manager sees them.
//
// Window thread only; COM (OleInitialize) must be up on that thread while
// a host exists.
#include <windows.h>

#include <functional>
#include <string>

struct IWebBrowser2;
struct IConnectionPoint;

namespace hw {

class TWebHost {
 public:
  struct TEvents {
    // Before every navigation of the page (`topLevel`) or of a frame in it;
    // true cancels it.
    std::function<bool(const std::wstring& url, bool topLevel)> BeforeNavigate;
    // A link asked for a new browser window: that window never opens.
    std::function<void(const std::wstring& url)> NewWindow;
  };

  TWebHost() = default;
  ~TWebHost() { Destroy(); }
  TWebHost(const TWebHost&) = delete;
  TWebHost& operator=(const TWebHost&) = delete;

  // False when the system has no browser control that can be created.
  bool Create(HWND parent, TEvents events);
  HWND Handle() const { return fWindow; }
  bool Navigate(const std::wstring& url);
  // The address the control shows (empty before the first page).
  std::wstring LocationUrl() const;
  // Runs script source in the page's window; false when there is no page.
  bool ExecScript(const std::wstring& code);
  // A key message for the page; true when the page used it.
  bool TranslateKey(MSG& msg);
  // Stops the page and lets the control go.
  void Destroy();

  class TSink;

 private:
  HWND fWindow = nullptr;
  IWebBrowser2* fBrowser = nullptr;
  IConnectionPoint* fPoint = nullptr;
  TSink* fSink = nullptr;
  unsigned long fCookie = 0;
};

}  // namespace hw
