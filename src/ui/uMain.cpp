/*
 * Builds the program's main window and turns what the user does into work. Clicks, menu choices,
 * timers and window messages arrive in HandleMessage, which mostly asks the presenter what to do;
 * the presenter answers with a list of actions, and Perform carries them out one by one, sometimes
 * feeding a dialog's answer back for more actions. Create must come first, because it makes the
 * configuration, the presenter and the controls that the other methods use without checking. Pages
 * are made when first shown, so code that walks the page array skips empty entries.
 */
#include "ui/uMain.h"

#include <commdlg.h>

#include "backup/FullBackup.h"
#include "backup/SysRestore.h"
#include "frontend/AccessKeys.h"
#include "frontend/MainWindowRules.h"
#include "frontend/PortableVersion.h"
#include "online/Feedback.h"
#include "registry/UserList.h"
#include "scanner/ConfigBinding.h"
#include "shell/FileSystemPort.h"
#include "shell/Language.h"
#include "shell/Localize.h"
#include "shell/Processes.h"
#include "shell/Startup.h"
#include "shell/SystemPort.h"
#include "shell/WinVersion.h"
#include "ui/ProgramInfo.h"
#include "ui/kit/FileDialogs.h"
#include "ui/kit/Layout.h"
#include "ui/kit/Localize.h"
#include "ui/kit/MessageDlg.h"
#include "ui/kit/Modal.h"
#include "ui/kit/Theme.h"
#include "ui/uAbout.h"
#include "ui/uFrmBackup.h"
#include "ui/uFrmBr.h"
#include "ui/uFeedback.h"
#include "ui/uFrmRegClean.h"
#include "ui/uFrmRestore.h"
#include "ui/uNewsletter.h"
#include "ui/uOnline.h"
#include "ui/uOptimizer.h"
#include "ui/uSupport.h"
#include "ui/uPageFrame.h"
#include "ui/uRegDefragger.h"
#include "ui/uSettings.h"

namespace hw {
namespace {

constexpr UINT_PTR kFirstRunTimer = 1;   // tmrexec
constexpr UINT_PTR kReportTimer = 2;     // Timer1
// Posted by the window to itself, so the start jobs run from the message loop and not inside the
// call that shows the window.
const UINT kFirstShowMessage = WM_APP + 1;

// The tables from here to kPageButtonNames share one index, page number minus one: page 2 uses
// entry 1 of each. A changed order must be made in all of them and in the button ids.
constexpr TText kPageTitles[3] = {
    {L"Translation", L"FrmHWD.btnregclean.Caption", L"Registry Cleaner"},
    {L"Translation", L"FrmHWD.btnadv.Caption", L"System Tuneup"},
    {L"Translation", L"FrmHWD.btnsilm.Caption", L"Registry Defrag"},
};
constexpr TText kPageInfos[3] = {
    {L"Translation", L"FrmRegClean.lblinfo.caption",
     L"Regularly cleaning your registry makes your Windows system more stable and faster."},
    {L"Translation", L"FrmOptimizer.lblinfoex.caption",
     L"System tuneup can improve your network, speed your Windows and stablize your system."},
    {L"Translation", L"FrmRegDefragger.lblinfo.caption",
     L"Keeping the registry as compact as possible to improve your system perfomance."},
};
constexpr const wchar_t* kPageWindows[3] = {L"FrmRegClean", L"FrmOptimizer", L"FrmRegDefragger"};
constexpr const wchar_t* kPageInfoNames[3] = {L"lblinfo", L"lblinfoex", L"lblinfo"};
constexpr const wchar_t* kPageButtonNames[3] = {L"btnregclean", L"btnadv", L"btnsilm"};
constexpr TText kMessages{L"Translation", L"FrmHWD.BtnMsg.caption", L"Messages"};
constexpr TText kSupport{L"GUI", L"Support", L"Support"};

// Design size of the client area (96-DPI units).
constexpr int kDesignW = 960, kDesignH = 600, kTopH = 56;

}  // namespace

// Defined here and not in the header because the unique_ptr members hold types the header only
// forward-declares; destroying them needs the full types from the includes above.
TFrmHWD::TFrmHWD() = default;
TFrmHWD::~TFrmHWD() = default;

// Returns false only when the window itself can't be created. The configuration and presenter
// exist before the window, since its caption, theme and controls are read from the presenter's
// state.
bool TFrmHWD::Create(HINSTANCE, int showCommand, std::vector<std::wstring> args) {
  fArgs = std::move(args);
  // Creation: the configuration, the language list, the first-run flag, the
  // language, the theme; then the controls, translated, on page 1.
  fCategoryFlags = std::make_unique<TCheckTypeFlags>(CheckTypes());
  // The configuration receives a plain pointer to the category flags, so the flags are made first
  // and stay owned by this window.
  fConfig = std::make_shared<TConfig>(ui::ProgramEnvironment(), fCategoryFlags.get());
  // Tested before loadconfig, so nothing the load does to the file can change the answer.
  const bool firstRun = !FileSystem().Exists(fConfig->ConfigFile);
  fConfig->loadconfig();
  SetConfig(fConfig);
  fPresenter = std::make_unique<TMainPresenter>(*fConfig, firstRun);
  fPresenter->Create();
  ui::SetDarkTheme(fPresenter->State().Dark);

  RegisterWindowClass(kMainWindowClass);
  // Held above other windows until its first show.
  if (!CreateWindowFor(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT | WS_EX_TOPMOST, kMainWindowClass,
                       fPresenter->State().Caption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                       CW_USEDEFAULT, kDesignW, kDesignH, nullptr))
    return false;
  // The design size is the client area; the frame comes on top.
  SetClientSize(kDesignW, kDesignH);
  // Icon sizes follow the monitor's scaling: at 150 percent the large one is asked for at 48
  // pixels and the small one at 24.
  SendMessageW(fHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ui::ProgramIcon(Scale(32))));
  SendMessageW(fHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ui::ProgramIcon(Scale(16))));
  // From here the order matters: Retranslate writes to the buttons, ShowPage needs the centre
  // panel as parent, and the window is shown last, so the user doesn't see it half built.
  CreateControls();
  Retranslate();
  ShowPage(1);
  ui::ApplyTheme(fHandle);
  ShowWindow(fHandle, showCommand);
  // Sends a pending WM_PAINT straight to the window, so the first paint need not wait for the
  // message loop.
  UpdateWindow(fHandle);
  return true;
}

// Makes the two panels first, as parents of what follows. The captions set here are provisional:
// Retranslate writes the page, messages and menu captions again with their access keys.
void TFrmHWD::CreateControls() {
  fTop.Create(fHandle, L"pnltop", true);
  fCentre.Create(fHandle, L"pnlCenter");
  const TMainState& s = fPresenter->State();
  fLogo = ui::CreateButton(fTop.Handle(), kImgLogo, L"Hivewarden", L"imglogo", ui::TButtonKind::Link);
  // The ids run on from kBtnRegClean in page order, 101 to 103. WM_COMMAND turns an id back into a
  // page number by subtraction, so they must stay consecutive.
  for (int i = 0; i < 3; ++i)
    fPageButtons[i] = ui::CreateButton(fTop.Handle(), kBtnRegClean + i, s.PageCaptions[i], kPageButtonNames[i],
                                       ui::TButtonKind::Page);
  fBtnAi = ui::CreateButton(fTop.Handle(), kBtnAi, L"Utilities", L"btnAi", ui::TButtonKind::Page);
  ShowWindow(fBtnAi, SW_HIDE);   // never shown
  fBtnMsg = ui::CreateButton(fTop.Handle(), kBtnMsg, Translate(kMessages), L"BtnMsg");
  fBtnMenu = ui::CreateButton(fTop.Handle(), kBtnMenu, Translate(texts::kButtonMenu), L"pmsys");
  // Takes the messages button's handle, so it has to be made after that button.
  fOnline = std::make_unique<TOnlineJobs>(*this, *fConfig, fBtnMsg);
  fBtnSupport = ui::CreateButton(fTop.Handle(), kBtnSupport, Translate(kSupport), L"btnsupport");
  DpiChanged();
  LayoutControls();
}

// Makes the fonts anew for the current DPI and hands them to the window and to the pages made so
// far. A page made later gets them in ShowPage.
void TFrmHWD::DpiChanged() {
  fFonts.Make(Dpi());
  fFonts.ApplyTo(fHandle);
  // The page buttons and the logo use the title font, so it is sent after the general ApplyTo,
  // which would otherwise have the last word.
  for (HWND b : fPageButtons) SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(fFonts.Title()), FALSE);
  SendMessageW(fLogo, WM_SETFONT, reinterpret_cast<WPARAM>(fFonts.Title()), FALSE);
  for (auto& p : fPages)
    if (p) p->SetFonts(fFonts);
}

void TFrmHWD::LayoutControls() {
  // Create sizes the window before CreateControls has run, so a layout request can arrive while
  // there are no panels to place.
  if (!fTop.Handle()) return;
  RECT c;
  GetClientRect(fHandle, &c);
  const int top = Scale(kTopH);
  MoveWindow(fTop.Handle(), 0, 0, c.right, top, TRUE);
  MoveWindow(fCentre.Handle(), 0, top, c.right, c.bottom - top, TRUE);
  // The top bar: logo, the three page buttons, room, then messages and menu.
  const RECT bar{Scale(8), 0, c.right - Scale(8), top};
  const auto cells = ui::Row(bar, {Scale(150), Scale(160), Scale(160), Scale(160), 0, Scale(96), Scale(96), Scale(96)},
                             Scale(4));
  // Runs parallel to the widths above: the null entry stands for the cell of width 0, the free
  // room between the page buttons and the right-hand group.
  const HWND order[] = {fLogo, fPageButtons[0], fPageButtons[1], fPageButtons[2], nullptr, fBtnSupport, fBtnMsg,
                        fBtnMenu};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (!order[i]) continue;
    RECT r = cells[i];
    // These three are drawn lower than the page buttons: at 96 DPI a cell as high as the 56-unit
    // bar loses 12 at top and bottom and becomes 32 high.
    if (order[i] == fBtnMsg || order[i] == fBtnMenu || order[i] == fBtnSupport) InflateRect(&r, 0, -Scale(12));
    MoveWindow(order[i], r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  RECT centre;
  GetClientRect(fCentre.Handle(), &centre);
  // Hidden pages are resized too, so switching to one shows it at the right size.
  for (auto& p : fPages)
    if (p) MoveWindow(p->Handle(), 0, 0, centre.right, centre.bottom, TRUE);
}

HWND TFrmHWD::PageButton(int page) const { return page >= 1 && page <= 3 ? fPageButtons[page - 1] : nullptr; }
HWND TFrmHWD::CentrePanel() const { return fCentre.Handle(); }
// Null for a number outside 1 to 3 and for a page that has not been made yet.
HWND TFrmHWD::PageWindow(int page) const {
  return page >= 1 && page <= 3 && fPages[page - 1] ? fPages[page - 1]->Handle() : nullptr;
}

// Every page hidden, the chosen one created on first use, shown and focused;
// no repainting in between.
void TFrmHWD::ShowPage(int page) {
  if (page < 1 || page > 3) return;
  fPresenter->ShowPage(page);
  // Held until the method returns, so it covers the hiding, the creation and the showing.
  ui::TRedrawLock lock(fHandle);
  for (auto& p : fPages)
    if (p) ShowWindow(p->Handle(), SW_HIDE);
  auto& frame = fPages[page - 1];
  if (!frame) {
    if (page == 3) {
      auto defrag = std::make_unique<TFrmRegDefragger>();
      // This page's Create takes only the parent, unlike the call the other two share, so it is
      // made through its own type before it moves into the array.
      defrag->Create(fCentre.Handle());
      frame = std::move(defrag);
    } else {
      if (page == 1) {
        auto cleaner = std::make_unique<TFrmRegClean>(*fConfig);
        // Capturing this is sound because the window owns the page. fPages is declared after
        // fPresenter and so destroyed before it, which keeps the presenter alive as long as the
        // callback.
        cleaner->OnBusyChanged = [this](bool busy) { fPresenter->SetBusy(busy); };
        // Taken before the move, which passes on ownership but leaves the object where it is, so
        // the pointer stays good while fPages[0] holds the page.
        fCleaner = cleaner.get();
        frame = std::move(cleaner);
      } else {
        frame = std::make_unique<TFrmOptimizer>();
      }
      frame->Create(fCentre.Handle(), kPageWindows[page - 1], kPageTitles[page - 1], kPageInfoNames[page - 1],
                    kPageInfos[page - 1]);
    }
    // A new page has missed earlier DpiChanged and ApplyTheme calls, so fonts and theme are given
    // to it now.
    frame->SetFonts(fFonts);
    ui::ApplyTheme(fHandle);
  }
  RECT centre;
  GetClientRect(fCentre.Handle(), &centre);
  MoveWindow(frame->Handle(), 0, 0, centre.right, centre.bottom, FALSE);
  ShowWindow(frame->Handle(), SW_SHOW);
  for (int i = 0; i < 3; ++i) ui::SetButtonSelected(fPageButtons[i], i + 1 == page);
}

// Fills the menu afresh from the presenter, so it shows the state of this moment. The reference is
// to a member that the next call refills.
const ui::TPopupMenu& TFrmHWD::BuildMenu() {
  fMenu.Build(fPresenter->Menu(), kFirstMenuId);
  return fMenu;
}

void TFrmHWD::OpenMenu() {
  BuildMenu();
  RECT r;
  GetWindowRect(fBtnMenu, &r);
  // The menu opens at the button's lower left corner; an id of 0 means nothing was chosen.
  const UINT id = fMenu.Track(fHandle, {r.left, r.bottom});
  if (id) RunMenuCommand(id);
}

void TFrmHWD::RunMenuCommand(UINT id) {
  const TMenuItem* item = fMenu.ItemFor(id);
  if (!item) return;
  // The item lives in fMenu, which can be rebuilt while a dialog opened by the command runs its
  // own message loop. Copies keep the rest independent of it.
  const TMenuCommand command = item->Command;
  const int index = item->Index;
  Perform(fPresenter->OnMenu(command, index));
}

void TFrmHWD::Perform(const TMainActions& actions) {
  for (const auto& a : actions) Perform(a);
}

void TFrmHWD::Perform(const TMainAction& a) {
  switch (a.Kind) {
    case TMainActionKind::OpenAddress:
      ShellOpen(reinterpret_cast<std::uintptr_t>(fHandle), a.Text);
      break;
    case TMainActionKind::ShowMessage:
      // Buttons equal to 1 gives Yes and No, anything else a single OK. The answer is not used
      // here; a question whose answer counts has its own action kind.
      ui::ShowMessageDlg(a.MsgType, a.Text, a.Buttons == 1 ? ui::mbYesNo : ui::mbOK, fHandle);
      break;
    case TMainActionKind::AskFirstRunBackup: {
      const bool yes = ui::ShowMessageDlg(a.MsgType, a.Text, ui::mbYesNo, fHandle) == IDYES;
      // The answer goes back to the presenter together with whether a restore point is possible,
      // and the actions it returns run before the rest of the current list. SrClientLoaded is
      // asked only if the system supports restore points.
      Perform(fPresenter->OnFirstRunAnswer(yes, IsSysRestoreSupported() && SrClientLoaded()));
      break;
    }
    case TMainActionKind::ShowAbout:
      ShowAboutBox(fHandle, fConfig->AppInfo);
      break;
    case TMainActionKind::ShowNewsletter:
      ShowNewsletter(fHandle, a.Title.empty() ? std::wstring(kMainWindowCaption) : a.Title, a.Text, 0, a.Width,
                     a.Height, a.Color);
      break;
    case TMainActionKind::AskPortableFile:
      MakePortable();
      break;
    case TMainActionKind::StartFirstRunTimer:
      SetTimer(fHandle, kFirstRunTimer, 200, nullptr);
      break;
    case TMainActionKind::StartReportTimer:
      SetTimer(fHandle, kReportTimer, 1000, nullptr);
      break;
    case TMainActionKind::ApplyTheme:
      Restyle();
      break;
    case TMainActionKind::Retranslate:
      Retranslate();
      break;
    case TMainActionKind::TrimWorkingSet:
      TrimWorkingSet();
      break;
    case TMainActionKind::SelectInExplorer:
      System().ShellOpen(L"explorer", ExplorerSelectArguments(a.Text), L"");
      break;
    case TMainActionKind::ShowBackupWindow: {
      // The window object lives on the stack for this one run, so its presenter must be given the
      // backup folder before Run.
      TFrmBackup backup;
      backup.Presenter().AppPath = fConfig->BackupDir;
      backup.Run(fHandle);
      break;
    }
    case TMainActionKind::ShowFullBackup: {
      TFrm_br br;
      br.Presenter().path = fConfig->BackupDir;
      br.Presenter().FileName = NewFullBackupBaseName();
      br.Presenter().Bak = true;
      br.Run(fHandle);
      break;
    }
    case TMainActionKind::ShowRestoreCentre: {
      TFrmRestore centre;
      centre.Presenter().path = fConfig->BackupDir;
      centre.Run(fHandle);
      break;
    }
    case TMainActionKind::CheckForUpdate:
      fOnline->CheckForUpdate(a.Flag);
      break;
    case TMainActionKind::FetchNews:
      fOnline->FetchNews(a.Text);
      break;
    case TMainActionKind::SendInstallReport:
      fOnline->PostInstallRecord(a.Text, a.Flag);
      break;
    case TMainActionKind::ShowFeedback:
      ShowFeedbackForm(fHandle, {L"Hivewarden", fConfig->SetupGUID, kFeedbackProductId, fConfig->VerStr()});
      break;
    case TMainActionKind::ShowSettings:
      OpenSettings();
      break;
    case TMainActionKind::ReloadCleanerPage:
      ReloadCleanerPage();
      break;
  }
}

void TFrmHWD::OpenSettings() {
  // Copied before the dialog, which works on the live configuration and may change the language.
  // The presenter needs the old value to compare with.
  const std::wstring languageBefore = fConfig->LanguageFile;
  TSettingsHooks hooks;
  hooks.CheckForUpdate = [this] {
    TMainAction check{TMainActionKind::CheckForUpdate};
    check.Flag = true;   // asked for by the user: a check finding nothing is reported
    Perform(check);
  };
  bool categoriesChanged = false;
  const bool ok = ShowSettings(fHandle, *fConfig, hooks, categoriesChanged);
  // Reported after a cancel as well; the presenter decides from ok what follows.
  Perform(fPresenter->OnSettingsClosed(ok, categoriesChanged, languageBefore));
}

void TFrmHWD::ReloadCleanerPage() {
  // Counts each request, even when there is no cleaner page to reload.
  ++fCleanerReloads;
  if (fCleaner) fCleaner->ReLoad();
}

// The support centre is made on the first press; its unread fetch starts then.
void TFrmHWD::ShowSupport() {
  if (!fSupport)
    fSupport = std::make_unique<TFrmOrvaSupport>(
        fHandle, TSupportIdentity{fConfig->SetupGUID, kSupportProductId, fConfig->VerStr(), GetWinVersionText(), true});
  fSupport->ShowForm(fHandle);
  // Opening the support window clears the mark; a later kUnreadMessagesMessage sets it again if
  // messages are still unread.
  ui::SetButtonMarked(fBtnSupport, false);
}

void TFrmHWD::MakePortable() {
  // The filter is a list of null-separated pairs closed by an empty string; the literal's own
  // ending null supplies that last one. An empty result means no file was chosen.
  const std::wstring file = ui::AskSaveFile(fHandle, L"Zip File\0*.zip\0", L"zip", L"HWDPortable.zip");
  if (file.empty()) return;
  // Only a packing failure and success are answered here, with an error box or by selecting the
  // new file in Explorer. Other outcomes end silently.
  const TPortableResult r = MakePortableVersion(*fConfig, file, FolderArchiver());
  if (r.Outcome == TPortableOutcome::PackFailed) {
    ui::ShowMessageDlg(ui::mtError, r.Error, ui::mbOK, fHandle);
  } else if (r.Outcome == TPortableOutcome::Done) {
    Perform(TMainAction{TMainActionKind::SelectInExplorer, file});
  }
}

void TFrmHWD::Retranslate() {
  fFonts.Make(Dpi());
  DpiChanged();
  // Runs before the captions below are set, so the texts with access keys are the ones that
  // remain.
  ui::LocalizeWindow(fHandle, L"FrmHWD", false);
  const TMainState& s = fPresenter->State();
  // Alt and a letter presses each top button.
  const std::vector<std::wstring> keyed = AddAccessKeys(
      {s.PageCaptions[0], s.PageCaptions[1], s.PageCaptions[2], Translate(kMessages), Translate(texts::kButtonMenu)});
  for (int i = 0; i < 3; ++i) SetWindowTextW(fPageButtons[i], keyed[i].c_str());
  SetWindowTextW(fBtnMsg, keyed[3].c_str());
  SetWindowTextW(fBtnMenu, keyed[4].c_str());
  for (auto& p : fPages)
    if (p) p->Retranslate();
  InvalidateRect(fHandle, nullptr, TRUE);
}

void TFrmHWD::Restyle() {
  // The theme flag is switched first, since the pages and ApplyTheme restyle by it. The inner
  // block ends the redraw lock before ApplyTheme runs.
  ui::SetDarkTheme(fPresenter->State().Dark);
  {
    ui::TRedrawLock lock(fHandle);
    for (auto& p : fPages)
      if (p) p->Restyle();
  }
  ui::ApplyTheme(fHandle);
}

// Cases that return 0 are finished here; those that break go on to the base class, as showing and
// painting must.
LRESULT TFrmHWD::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kActivateInstanceMessage:
      // Comes forward only when both parameters are 1; with other values the message is swallowed.
      if (wParam == 1 && lParam == 1) ComeForward();
      return 0;
    case WM_SHOWWINDOW:
      // Later shows, such as after hiding, must not start the first-show jobs again.
      if (wParam && !fShown) {
        fShown = true;
        PostMessageW(fHandle, kFirstShowMessage, 0, 0);
      }
      break;
    case WM_PAINT:
      if (!fPainted) {
        fPainted = true;
        // Start-up time, read by the start-up benchmark.
        FILETIME created, exited, kernel, user, now;
        GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
        GetSystemTimeAsFileTime(&now);
        const auto ticks = [](const FILETIME& f) { return (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
        // File times count units of 100 nanoseconds, so 10000 make a millisecond: 12,345,678 units
        // give 1234, stored as 1235. The added one keeps the value from being 0, which GetPropW
        // also returns for a missing property.
        const ULONGLONG ms = (ticks(now) - ticks(created)) / 10000;
        SetPropW(fHandle, kFirstPaintProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(ms + 1)));
      }
      break;
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      // Id 102 gives page 2 and button index 1.
      if (id >= kBtnRegClean && id <= kBtnSilm) {
        ShowPage(static_cast<int>(id - kBtnRegClean + 1));
        SetFocus(fPageButtons[id - kBtnRegClean]);
        return 0;
      }
      switch (id) {
        case kBtnMenu: OpenMenu(); return 0;
        case kBtnSupport: ShowSupport(); return 0;
        case kBtnMsg: {
          // The actions are built from the news before NewsShown marks it as seen, and performed
          // last, as they may open a window that runs its own message loop.
          const TMainActions shown = fPresenter->OnMessagesButton(fOnline->News(), Dpi());
          if (fOnline->HasNews()) fOnline->NewsShown();
          Perform(shown);
          return 0;
        }
        case kImgLogo: Perform(fPresenter->OnMenu(TMenuCommand::Home)); return 0;
        case ui::kHelpCommand: Perform(fPresenter->OnMenu(TMenuCommand::Help)); return 0;
        default: break;
      }
      // Menu ids start at 1000, well above the control ids, so one comparison tells them apart.
      if (id >= kFirstMenuId) {
        RunMenuCommand(id);
        return 0;
      }
      return 0;
    }
    case WM_SYSCOMMAND:
      // Alt+M opens the system menu as the menu button does.
      if ((wParam & 0xFFF0) == SC_KEYMENU && (lParam == 'm' || lParam == 'M')) {
        OpenMenu();
        return 0;
      }
      break;
    case WM_TIMER:
      // Stopped before the work, not after: a dialog opened by Perform pumps messages, and a
      // running timer would fire again inside it.
      KillTimer(fHandle, wParam);   // each timer fires once
      if (wParam == kFirstRunTimer) Perform(fPresenter->OnFirstRunTimer());
      if (wParam == kReportTimer) Perform(fPresenter->OnReportTimer());
      return 0;
    case WM_CLOSE:
      // The closing actions and the cleaner's save run while the window and its pages still exist;
      // DestroyWindow then leads to WM_DESTROY.
      Perform(fPresenter->OnClose());
      if (fCleaner) fCleaner->SaveAllChanges();
      DestroyWindow(fHandle);
      return 0;
    case WM_DESTROY:
      fPresenter->OnDestroy(NowFileTime());
      UnloadUserHives();
      // Windows expects a window's properties to be removed before the window is gone.
      RemovePropW(fHandle, kActivationsProperty);
      RemovePropW(fHandle, kFirstPaintProperty);
      PostQuitMessage(0);
      return 0;
    default:
      if (message == kUnreadMessagesMessage) {
        // The support window may not have been made yet; the button is then left unmarked.
        if (fSupport) fSupport->OnUnread();
        ui::SetButtonMarked(fBtnSupport, fSupport && fSupport->UnreadCount() > 0);
        return 0;
      }
      if (message == kNewsReadyMessage) {
        fOnline->OnNewsReady(wParam);
        return 0;
      }
      if (message == kFirstShowMessage) {
        // First show: back to the normal order, then the presenter's start jobs.
        SetWindowPos(fHandle, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Perform(fPresenter->OnFirstShow(fArgs, NowLocal()));
        return 0;
      }
      break;
  }
  return ui::TWindow::HandleMessage(message, wParam, lParam);
}

// A second start asked for this window: restore it, bring it forward and
// raise it above every window once, then back to the normal order.
void TFrmHWD::ComeForward() {
  // The count is kept in the property value itself. A missing property reads as null, so the first
  // request stores 1.
  const auto count = reinterpret_cast<UINT_PTR>(GetPropW(fHandle, kActivationsProperty));
  SetPropW(fHandle, kActivationsProperty, reinterpret_cast<HANDLE>(count + 1));
  if (IsIconic(fHandle)) ShowWindow(fHandle, SW_RESTORE);
  SetForegroundWindow(fHandle);
  // Windows may refuse SetForegroundWindow to a background process. Going topmost and back still
  // leaves the window above the other normal ones.
  SetWindowPos(fHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(fHandle, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace hw
