/*
 * Shows the help desk in a hosted browser control and turns the page's command links into local
 * actions. The control's events are put to fSession, and Follow carries out its decision once the
 * event has returned. A picked file or a screenshot goes to a worker thread, whose messages come
 * back through HandleMessage to UploadMessage, and Apply then runs the session's script in the
 * page. Create must succeed before ShowForm has an effect.
 */
#include "ui/uSupportForm.h"

#include <ole2.h>

#include "online/Catch.h"
#include "online/ServiceUrls.h"
#include "shell/FileSystemPort.h"
#include "shell/Language.h"
#include "shell/Processes.h"
#include "ui/kit/FileDialogs.h"
#include "ui/kit/MessageDlg.h"
#include "ui/kit/Modal.h"
#include "ui/kit/Theme.h"
#include "ui/uCatch.h"
#include "ui/uNewsletter.h"

namespace hw {
namespace {

// The open dialog's filter: a name and the patterns, each ended by a NUL.
std::wstring DialogFilter(const TText& name, const wchar_t* patterns) {
  // With the name "Pictures" and the patterns "*.png" this gives "Pictures (*.png)", NUL, "*.png",
  // NUL. The string's own terminator then supplies the second NUL that ends the whole list.
  std::wstring f = Translate(name) + L" (" + patterns + L")";
  f += L'\0';
  f += patterns;
  f += L'\0';
  return f;
}

// Lets the screen repaint where a window was hidden.
void PumpFor(unsigned ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The quit message has been taken off the queue here, so it is posted again for the outer
        // message loop to end on.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Waits for input or 10 ms, whichever comes first, so the deadline is checked even when no
    // message arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

}  // namespace

TOrvaSupportForm::TOrvaSupportForm(TSupportIdentity identity) : fSession(std::move(identity)) {}

TOrvaSupportForm::~TOrvaSupportForm() {
  fUpload.reset();   // waits for a running upload (its time-out bounds the wait)
  if (!fTemporaryUpload.empty()) FileSystem().DeleteFile(fTemporaryUpload);
  // The control's interfaces are released while its parent window and OLE still exist;
  // OleUninitialize therefore comes last.
  fWeb.Destroy();
  if (fHandle) DestroyWindow(fHandle);
  if (fOle) OleUninitialize();
}

bool TOrvaSupportForm::Create(HWND owner) {
  // A thread that already had OLE gets S_FALSE, which also counts as success and needs its own
  // OleUninitialize; fOle remembers that for the destructor.
  fOle = SUCCEEDED(OleInitialize(nullptr));
  WriteOwnBrowserEmulation();
  RegisterWindowClass(kSupportWindowClass);
  if (!CreateWindowFor(WS_EX_CONTROLPARENT, kSupportWindowClass, Translate(kSupportCaption),
                       WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 960, 680, owner))
    return false;
  ui::ApplyTheme(fHandle);
  const bool made = fWeb.Create(fHandle, {[this](const std::wstring& url, bool topLevel) { return BeforeNavigate(url, topLevel); },
                                          [this](const std::wstring& url) { NewWindow(url); }});
  if (!made) {
    // Leaves no half-made window behind: ShowForm takes a null fHandle as "not created".
    DestroyWindow(fHandle);
    fHandle = nullptr;
    return false;
  }
  SetPropW(fHandle, ui::kOwnKeysProperty, reinterpret_cast<HANDLE>(1));
  LayoutControls();
  ui::CentreOn(fHandle, owner);
  return true;
}

void TOrvaSupportForm::ShowForm(const std::vector<int>& unread) {
  if (!fHandle) return;
  // Only the first call navigates. Later ones ignore `unread` and bring the window back on the
  // page where the user left it.
  if (!fInit) {
    fInit = true;
    fWeb.Navigate(fSession.FirstPage(unread));
  }
  ShowWindow(fHandle, IsIconic(fHandle) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(fHandle);
  BringWindowToTop(fHandle);
}

void TOrvaSupportForm::LayoutControls() {
  RECT c;
  GetClientRect(fHandle, &c);
  if (fWeb.Handle()) MoveWindow(fWeb.Handle(), 0, 0, c.right, c.bottom, TRUE);
}

bool TOrvaSupportForm::BeforeNavigate(const std::wstring& url, bool topLevel) {
  const TSupportNavDecision d = fSession.OnBeforeNavigate(url, topLevel);
  // False lets the control go on. For the other decisions the navigation is cancelled, even for
  // Reopen, which starts a new one from Follow.
  if (d.action == TSupportNav::Pass) return false;
  // Dialogs and new navigations wait until the control's event has returned.
  RunOnWindowThread([this, d] { Follow(d); });
  return true;
}

void TOrvaSupportForm::NewWindow(const std::wstring& url) {
  // The sink has already cancelled the control's own new window, so nothing opens unless Follow
  // does it.
  const TSupportNavDecision d = fSession.OnNewWindow(url);
  RunOnWindowThread([this, d] { Follow(d); });
}

void TOrvaSupportForm::Follow(const TSupportNavDecision& d) {
  switch (d.action) {
    case TSupportNav::Reopen: fWeb.Navigate(d.url); return;
    case TSupportNav::OpenOutside: ShellOpen(reinterpret_cast<std::uintptr_t>(fHandle), d.url); return;
    case TSupportNav::Screenshot: TakeScreenshot(); return;
    case TSupportNav::AddImage: PickAndUpload(DialogFilter(kImageFilterName, kImageFilter)); return;
    case TSupportNav::AddFile: PickAndUpload(DialogFilter(kArchiveFilterName, kArchiveFilter)); return;
    case TSupportNav::Pass:
    case TSupportNav::Block: return;
  }
}

void TOrvaSupportForm::PickAndUpload(const std::wstring& filter) {
  if (fSession.Uploading()) return;   // one at a time; the page is not told
  const std::wstring path = ui::AskOpenFile(fHandle, filter.c_str());
  if (!path.empty()) Upload(path, false);
}

void TOrvaSupportForm::TakeScreenshot() {
  // Tested before the window is hidden, so a second request during an upload causes no flicker.
  if (fSession.Uploading()) return;
  HWND owner = GetWindow(fHandle, GW_OWNER);
  ShowWindow(fHandle, SW_HIDE);
  PumpFor(250);
  const Bytes png = CatchScreenArea(owner);
  ShowWindow(fHandle, SW_SHOW);
  SetForegroundWindow(fHandle);
  // Without a picture there is nothing to upload; the window is already back on the screen by this
  // point.
  if (png.empty()) return;
  const std::wstring path = SaveCatchPicture(png);
  if (!path.empty()) Upload(path, true);
}

void TOrvaSupportForm::Upload(const std::wstring& path, bool temporary) {
  if (const auto refused = fSession.OnFilePicked(path)) {
    // No upload will start for a refused file, so a screenshot is deleted here. A file the user
    // picked is left alone.
    if (temporary) FileSystem().DeleteFile(path);
    Apply(*refused);
    return;
  }
  // Remembered so that the file outlives the upload; UploadMessage deletes it at the end, or the
  // destructor if the form goes first.
  if (temporary) fTemporaryUpload = path;
  fUpload = std::make_unique<TUploadThread>(reinterpret_cast<WindowHandle>(fHandle), HelpDeskUrl(L"upload-file"),
                                            path);
}

void TOrvaSupportForm::UploadMessage(WPARAM step) {
  if (!fUpload) return;
  // Step 0 reports the start of the upload; other values mean that it has ended and the result can
  // be read.
  if (step == 0) {
    Apply(fSession.OnUploadBegin());
    return;
  }
  fUpload->WaitFor();   // it posted its last message
  const TUploadResult result = fUpload->Result();
  // The result was copied first, since it belongs to the worker. The worker is gone before its
  // file is deleted.
  fUpload.reset();
  if (!fTemporaryUpload.empty()) {
    FileSystem().DeleteFile(fTemporaryUpload);
    fTemporaryUpload.clear();
  }
  Apply(fSession.OnUploadEnd(result));
}

void TOrvaSupportForm::Apply(const TUploadStep& step) {
  // Script and error text are independent and either may be empty. The page is told first, before
  // the error box holds the user up.
  if (!step.script.empty()) fWeb.ExecScript(step.script);
  if (!step.errorBox.empty()) ui::ShowMessageDlg(ui::mtError, step.errorBox, ui::mbOK, fHandle);
}

LRESULT TOrvaSupportForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kUploadMessage) {
    UploadMessage(wParam);
    return 0;
  }
  if (message == ui::TranslateKeyMessage()) {
    MSG& msg = *reinterpret_cast<MSG*>(lParam);
    const HWND page = fWeb.Handle();
    // Only keys meant for the page's window or one of its children are offered to the control. A
    // nonzero answer means that the control used the key.
    return page && (msg.hwnd == page || IsChild(page, msg.hwnd)) && fWeb.TranslateKey(msg);
  }
  switch (message) {
    case WM_CLOSE:   // kept for the next press of the support button
      // Hiding instead of destroying keeps the page and a running upload alive.
      ShowWindow(fHandle, SW_HIDE);
      return 0;
    default: break;
  }
  return ui::TWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace hw
