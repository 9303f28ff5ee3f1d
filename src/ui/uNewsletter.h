#pragma once
// Tfrmupdate, the newsletter window: a web page from the news service in
// the system's web browser control. Where that control cannot work (no
// browser engine installed), the page opens in the default browser instead.
// Window thread only.
#include <windows.h>

#include <cstdint>
#include <string>

namespace hw {

inline constexpr wchar_t kNewsletterWindowClass[] = L"Tfrmupdate";

// Shows the page modally; false when it went to the default browser instead.
bool ShowNewsletter(HWND owner, const std::wstring& title, const std::wstring& url, int msgId, int width,
                    int height, std::int64_t captionColor);

// The system's HTML engine can be created in this process.
bool BrowserEngineAvailable();
// The major version of the installed browser engine (0 when unknown).
int BrowserEngineMajor();
// Writes the browser emulation value for this program's file name, so that
// an embedded browser renders in the installed engine's own mode.
void WriteOwnBrowserEmulation();

}  // namespace hw
