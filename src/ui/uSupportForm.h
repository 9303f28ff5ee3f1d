#pragma once
// TOrvaSupportForm, the "Support Center" window: the help desk's pages in
// the system's web browser control. Navigation stays on the help-desk host
// (other web pages go to the default browser); the page's three commands
// let the user pick a picture or an archive, or take a screenshot, and only
// that file is uploaded, one at a time, with the page told through its
// script functions. Rules in online/SupportSession. Window thread only.
#include <windows.h>

#include <memory>
#include <vector>

#include "online/SupportSession.h"
#include "ui/kit/Window.h"
#include "ui/uWebHost.h"

namespace hw {

inline constexpr wchar_t kSupportWindowClass[] = L"TOrvaSupportForm";

class TOrvaSupportForm : public ui::TWindow {
 public:
  explicit TOrvaSupportForm(TSupportIdentity identity);
  ~TOrvaSupportForm() override;

  // Creates the window and its browser control; false when the control
  // cannot be created (then there is no window). The caller checks first
  // that the system has an HTML engine to show pages with.
  bool Create(HWND owner);
  // Shows the window in front; the first time it opens the page that suits
  // the unread messages.
  void ShowForm(const std::vector<int>& unread);
  // Opens an address in the page, through the same rules as the page's own links.
  void Navigate(const std::wstring& url) { fWeb.Navigate(url); }
  bool Uploading() const { return fSession.Uploading(); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void LayoutControls() override;

 private:
  bool BeforeNavigate(const std::wstring& url, bool topLevel);
  void NewWindow(const std::wstring& url);
  void Follow(const TSupportNavDecision& d);
  void PickAndUpload(const std::wstring& filter);
  void TakeScreenshot();
  void Upload(const std::wstring& path, bool temporary);
  void UploadMessage(WPARAM step);
  void Apply(const TUploadStep& step);

  TSupportSession fSession;
  TWebHost fWeb;
  std::unique_ptr<TUploadThread> fUpload;
  std::wstring fTemporaryUpload;   // a screenshot file, removed after its upload
  bool fInit = false;
  bool fOle = false;
};

}  // namespace hw
