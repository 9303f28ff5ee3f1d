/*
 * Runs a scan and clean unattended behind a hidden window. Create loads the settings, makes the
 * window and the tray icon and sets a timer; its first tick starts TAutoRun, which then receives
 * the scanner's and cleaner's notices. Its answers come back as steps that Act turns into posted
 * messages, so nothing closes in the middle of a notice. Requests to close from the menu, from Act
 * and from ShowNotice meet in WM_CLOSE, where MayClose can still refuse.
 */
#include "ui/uAutoRun.h"

#include "cleaner/CleanerFacade.h"
#include "scanner/CheckTypeManager.h"
#include "scanner/ConfigBinding.h"
#include "scanner/ScannerFacade.h"
#include "shell/Language.h"
#include "shell/Startup.h"
#include "ui/ProgramInfo.h"
#include "ui/kit/MessageDlg.h"
#include "ui/kit/Theme.h"
#include "ui/uNotice.h"

namespace hw {
namespace {

constexpr UINT_PTR kStartTimer = 1;
// Posted to itself so that the notice waits for no worker.
const UINT kShowNoticeMessage = WM_APP + 2;

}  // namespace

TFrmAutoRun::TFrmAutoRun() = default;

TFrmAutoRun::~TFrmAutoRun() {
  if (fTray) fTray->SetVisible(false);
  fTray.reset();
  // The cleaner reads the entries until it ends.
  WaitForCleaner();
  // Saved only after the cleaner has ended. The pointer is null if Create was never called.
  if (fConfig) fConfig->SaveConfig();
}

bool TFrmAutoRun::Create(HINSTANCE, const std::vector<std::wstring>& args) {
  const TCheckType type = CheckTypeFromArgs(args);
  fFlags = std::make_unique<TCheckTypeFlags>(CheckTypes());
  // The flags are made first because the configuration takes a plain pointer to them.
  fConfig = std::make_shared<TConfig>(ui::ProgramEnvironment(), fFlags.get());
  fConfig->loadconfig();
  SetConfig(fConfig);
  // Needs the loaded configuration for Lang, and must come before BuildTrayMenu, which translates
  // the Exit caption.
  LoadLanguage(*fConfig, fConfig->Lang);
  UseLanguageFilesForScanTexts();
  ui::SetDarkTheme(fConfig->IsDark());

  RegisterWindowClass(kAutoRunWindowClass);
  // Created hidden and never shown.
  if (!CreateWindowFor(WS_EX_TOOLWINDOW, kAutoRunWindowClass, kApplicationTitle, WS_POPUP, 0, 0, 320, 120, nullptr))
    return false;
  // Takes the window's handle, so it can only be made once the window exists.
  fRun = std::make_unique<TAutoRun>(*fConfig, CheckTypes(), type, reinterpret_cast<WindowHandle>(fHandle));

  fTray = std::make_unique<TOrvaTrayIcon>();
  BuildTrayMenu(fMenu);
  fTray->SetPopupMenu(fMenu.Handle());
  fTray->OnCommand = [this](UINT id) {
    if (id == kExitCommand) PostMessageW(fHandle, WM_CLOSE, 0, 0);
  };
  SetTimer(fHandle, kStartTimer, 300, nullptr);
  return true;
}

void TFrmAutoRun::BuildTrayMenu(ui::TPopupMenu& menu) {
  TMenuItem exit;
  exit.Key = L"Exit";
  exit.Caption = Translate(kTextAutoExit);
  menu.Build({exit}, kExitCommand);
}

void TFrmAutoRun::UpdateTray() {
  fTray->SetHint(fRun->Hint());
  fTray->SetAnimate(fRun->Animate());
}

LRESULT TFrmAutoRun::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam != kStartTimer) break;
      // A Windows timer repeats until it is killed; without this, Start would be called again
      // every 300 ms.
      KillTimer(fHandle, kStartTimer);
      fTray->SetVisible(true);
      // Not started (busy, or the scan could not be prepared): the form
      // stays in the tray until the user chooses Exit.
      fRun->Start();
      return 0;
    case notice::kScanner:
      // Act only posts, so the form and the tray icon still exist when UpdateTray runs.
      Act(fRun->OnScanNotice(wParam));
      UpdateTray();
      return 0;
    case notice::kCleaner:
      Act(fRun->OnCleanNotice(wParam));
      UpdateTray();
      return 0;
    case kShowNoticeMessage:
      ShowNotice(fRun->NoticeTotal(), fRun->NoticeCleaned());
      return 0;
    case WM_CLOSE:
      if (MayClose()) DestroyWindow(fHandle);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return TWindow::HandleMessage(message, wParam, lParam);
}

void TFrmAutoRun::Act(TAutoStep step) {
  if (step == TAutoStep::Close) PostMessageW(fHandle, WM_CLOSE, 0, 0);
  if (step == TAutoStep::ShowNotice) PostMessageW(fHandle, kShowNoticeMessage, 0, 0);
}

bool TFrmAutoRun::MayClose() {
  if (!TAutoRun::MustAskBeforeClose()) return true;
  // Any answer but Yes leaves the scan running and the form open.
  if (ui::ShowMessageDlg(ui::mtWarning, Translate(kTextStopAndExit), ui::mbYesNo, nullptr) != IDYES) return false;
  StopScanner();
  return true;
}

bool TFrmAutoRun::FullScreenInFront() const {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  // The points lie just inside the corners of the primary screen: for 1920 x 1080 they are (1,1),
  // (1919,1), (1,1079) and (1919,1079).
  const POINT points[4] = {{1, 1}, {w - 1, 1}, {1, h - 1}, {w - 1, h - 1}};
  const HWND desktop = GetDesktopWindow(), shell = GetShellWindow();
  WindowHandle corners[4] = {};
  for (int i = 0; i < 4; ++i) {
    HWND under = WindowFromPoint(points[i]);
    // A child control is replaced by its top-level window, so corners over different controls of
    // one program give the same handle.
    if (under) under = GetAncestor(under, GA_ROOT);
    // The bare desktop is no full-screen program.
    if (under == desktop || (shell && under == shell)) under = nullptr;
    corners[i] = reinterpret_cast<WindowHandle>(under);
  }
  return CoversWholeScreen(corners);
}

void TFrmAutoRun::ShowNotice(std::int64_t total, std::int32_t cleaned) {
  // With a full-screen program in front the notice is left out, fNoticeShown stays false and the
  // form goes straight to closing.
  if (FullScreenInFront()) {
    PostMessageW(fHandle, WM_CLOSE, 0, 0);
    return;
  }
  TFrmNotice notice;
  notice.TotalErrors = total;
  notice.CleanErrors = cleaned;
  // The notice closes this form when it closes.
  if (!notice.Create(fHandle, fNoticeMs)) {
    PostMessageW(fHandle, WM_CLOSE, 0, 0);
    return;
  }
  fNoticeShown = true;
  notice.Run();
}

}  // namespace hw
