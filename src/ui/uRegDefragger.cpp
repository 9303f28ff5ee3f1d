/*
 * Carries out the registry defragmentation page's decisions, which the presenter makes. A click or
 * the engine's closing notice goes to the presenter, which returns a command; Perform executes it,
 * feeds any answer back for the next command, and redraws the page from the presenter's state. The
 * analysis window in fProcess outlives its modal run because compaction starts through it, so a
 * null fProcess means that no analysis window is at hand.
 */
#include "ui/uRegDefragger.h"

#include <commctrl.h>
#include <oleauto.h>
#include <shellapi.h>
#include <windowsx.h>

#include "backup/FrmBackupPresenter.h"
#include "backup/SysRestore.h"
#include "cleaner/CleanerFacade.h"
#include "shell/DateTime.h"
#include "shell/Localize.h"
#include "shell/Language.h"
#include "shell/Processes.h"
#include "shell/SystemFlags.h"
#include "shell/SystemPort.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Layout.h"
#include "ui/kit/Localize.h"
#include "ui/kit/MessageDlg.h"
#include "ui/kit/Theme.h"
#include "ui/uBusyHint.h"
#include "ui/uErrorHint.h"
#include "ui/uProcess.h"

namespace hw {
namespace {

constexpr wchar_t kPage[] = L"FrmRegDefragger";
// Both the clickable banner area and the top of the content below are derived from this height.
constexpr int kBannerH = 128;   // 96-DPI units

// Names and texts are paired by index: the name finds the translation, the text is the English
// caption.
const wchar_t* const kNoteNames[4] = {L"lblinfo1", L"lblinfo2", L"lblinfo3", L"lblinfo4"};
const wchar_t* const kNoteTexts[4] = {
    L"1. We suggest you to close all other applications before running this function.",
    L"2. The system will become unresponsive while analyzing.",
    L"3. It will reboot your computer after the registry defrag is finished.",
    L"4. Please don't break off registry defrag, otherwise, it will cause unknown consequences.",
};

// "LastTime" in the system's short date and long time format.
std::wstring SystemDateTimeText(TDateTime t) {
  // The value is read as an OLE date, whole days since 30 December 1899 plus a fraction, so 1.5 is
  // noon on 31 December 1899. A value that cannot be converted falls back to DateTimeToText.
  SYSTEMTIME st{};
  if (!VariantTimeToSystemTime(t, &st)) return DateTimeToText(t);
  // The buffers start zeroed, so a formatting call that fails adds empty text.
  wchar_t date[128] = {}, time[128] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128);
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128);
  return std::wstring(date) + L" " + time;
}

// The banner picture's state for each look (the kit's 3 all well, 2 attention).
int PictureState(TBannerLook look) { return look == TBannerLook::Good ? 3 : 2; }

}  // namespace

TFrmRegDefragger::TFrmRegDefragger() : fPresenter(SystemDateTimeText) {}
// Defined here, where TFrmProcess is a complete type, as deleting fProcess requires.
TFrmRegDefragger::~TFrmRegDefragger() = default;

bool TFrmRegDefragger::Create(HWND parent) {
  // This calls the panel's Create and not the page frame's, so the frame's own picture, title and
  // explanation are not made.
  if (!TPanel::Create(parent, kPage)) return false;
  fPicture = ui::CreateStatusPicture(fHandle, L"imgstatus");
  fStat = ui::CreateRichLabel(fHandle, L"lblstat");
  fInfo = ui::CreateLabel(fHandle, L"Keeping the registry as compact as possible to improve your system perfomance.",
                          L"lblinfo", SS_LEFT | SS_NOPREFIX);
  fTotal = ui::CreateRichLabel(fHandle, L"lbltotalsize");
  fAnalyse = ui::CreateButton(fHandle, kBtnAnalysis, L"Analyse", L"btnanalysis", ui::TButtonKind::Accent);
  fDefrag = ui::CreateButton(fHandle, kBtnDefrag, L"Defrag", L"btndefrag", ui::TButtonKind::Accent);
  for (int i = 0; i < 4; ++i) fNotes[i] = ui::CreateLabel(fHandle, kNoteTexts[i], kNoteNames[i], SS_LEFT | SS_NOPREFIX);
  // The list starts without WS_VISIBLE; Render decides when it is shown.
  fList = CreateWindowExW(0, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS, 0,
                          0, 10, 10, fHandle, nullptr, GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(fList, L"vtdefrag");
  ListView_SetExtendedListViewStyle(fList, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  // The columns must exist before Retranslate and LayoutControls, which set their titles and
  // widths by index. The empty text and the width of 100 only hold until then.
  for (int i = 0; i < 4; ++i) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.fmt = i == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
    col.pszText = const_cast<wchar_t*>(L"");
    col.cx = 100;
    ListView_InsertColumn(fList, i, &col);
  }
  Retranslate();
  LayoutControls();
  return true;
}

// GA_ROOT follows the parent chain to the top-level window, which is the one that dialogs need as
// owner.
HWND TFrmRegDefragger::MainWindow() const { return GetAncestor(fHandle, GA_ROOT); }

void TFrmRegDefragger::SetFonts(const ui::TFonts& fonts) {
  // Only the address is kept, so the fonts object has to outlive its use here.
  fFonts = &fonts;
  fonts.ApplyTo(fHandle);
  SendMessageW(fStat, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Title()), TRUE);
  LayoutControls();
}

void TFrmRegDefragger::Retranslate() {
  ui::LocalizeWindow(fHandle, kPage, false);
  // The presenter's texts are refreshed after the controls' captions, and Render then writes them
  // over captions that depend on the state, such as the advice in fInfo.
  fPresenter.Localize(NowLocal());
  Render();
}

// The main window applies the theme to every control after this.
void TFrmRegDefragger::Restyle() { Render(); }

void TFrmRegDefragger::Render() {
  // Everything is set again from the state on each call, so it can run at any time after Create
  // without tracking what changed.
  const TDefragPageState& s = fPresenter.State();
  ui::SetPictureState(fPicture, PictureState(s.look));
  ui::SetRichText(fStat, {TTextRun{s.status, false, BannerStyle(s.look).statusColour}});
  SetWindowTextW(fInfo, s.advice.c_str());
  ui::SetRichText(fTotal, s.totalSaved);
  ShowWindow(fTotal, s.totalSaved.empty() ? SW_HIDE : SW_SHOW);
  ShowWindow(fAnalyse, s.analyseVisible ? SW_SHOW : SW_HIDE);
  ShowWindow(fDefrag, s.defragVisible ? SW_SHOW : SW_HIDE);
  for (HWND n : fNotes) ShowWindow(n, s.notesVisible ? SW_SHOW : SW_HIDE);
  // Visibility is set after the list is filled, because switching redraw back on can make a hidden
  // window visible.
  RenderList();
  ShowWindow(fList, s.listVisible ? SW_SHOW : SW_HIDE);
  InvalidateRect(fHandle, nullptr, TRUE);
}

void TFrmRegDefragger::RenderList() {
  const TDefragPageState& s = fPresenter.State();
  for (int i = 0; i < 4; ++i) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = const_cast<wchar_t*>(s.columns[i].c_str());
    ListView_SetColumn(fList, i, &col);
  }
  // Redraw is off while the rows are replaced, so the list does not repaint for each one.
  SendMessageW(fList, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(fList);
  for (std::size_t r = 0; r < s.rows.size(); ++r) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(r);
    item.pszText = const_cast<wchar_t*>(s.rows[r][0].c_str());
    const int at = ListView_InsertItem(fList, &item);
    // Column 0 is the item's own text; the other three are subitems and need the index that the
    // insertion returned.
    for (int c = 1; c < 4; ++c) ListView_SetItemText(fList, at, c, const_cast<wchar_t*>(s.rows[r][c].c_str()));
  }
  SendMessageW(fList, WM_SETREDRAW, TRUE, 0);
}

void TFrmRegDefragger::LayoutControls() {
  // The list is the last control made, so a layout that comes before it has nothing complete to
  // place.
  if (!fList) return;
  RECT c;
  GetClientRect(fHandle, &c);
  const int m = Scale(32), pic = Scale(80), left = m + pic + Scale(24);
  const int buttonW = Scale(150), buttonH = Scale(40);
  // The text stops 16 units short of the button. At 96 DPI and a width of 900, left is 136 and
  // textW is 566, so the text ends at 702 and the button begins at 718.
  const int textW = c.right - left - m - buttonW - Scale(16);
  MoveWindow(fPicture, m, Scale(24), pic, pic, TRUE);
  MoveWindow(fStat, left, Scale(26), c.right - left - m, Scale(32), TRUE);
  MoveWindow(fInfo, left, Scale(62), textW, Scale(36), TRUE);
  MoveWindow(fTotal, left, Scale(98), textW, Scale(24), TRUE);
  MoveWindow(fAnalyse, c.right - m - buttonW, Scale(66), buttonW, buttonH, TRUE);
  // Both buttons share one rectangle; the state's visibility flags decide which of them is seen.
  MoveWindow(fDefrag, c.right - m - buttonW, Scale(66), buttonW, buttonH, TRUE);
  const int top = Scale(kBannerH) + Scale(16);
  for (int i = 0; i < 4; ++i) MoveWindow(fNotes[i], left, top + i * Scale(30), c.right - left - m, Scale(26), TRUE);
  const int listW = c.right - 2 * m;
  // The list begins at the same height as the notes, so the two are meant to take turns through
  // their visibility flags.
  MoveWindow(fList, m, top, listW, c.bottom - top - Scale(24), TRUE);
  // The hive's name takes what the three figures leave.
  const int figure = Scale(130);
  // Room is kept for a vertical scroll bar so that no horizontal one appears. With a list 836
  // wide, figures of 130 and a 17-pixel scroll bar, the name gets 836 - 390 - 17 - 4 = 425.
  ListView_SetColumnWidth(fList, 0, listW - 3 * figure - GetSystemMetrics(SM_CXVSCROLL) - Scale(4));
  for (int i = 1; i < 4; ++i) ListView_SetColumnWidth(fList, i, figure);
}

void TFrmRegDefragger::Perform(const TPageCommand& command) {
  // A command can lead to another: the answer to a question or the outcome of a restore point goes
  // back to the presenter, and the command it returns is performed inside this call.
  switch (command.action) {
    case TPageAction::None: break;
    case TPageAction::ShowInfo: ui::ShowMessageDlg(ui::mtInformation, command.message, ui::mbOK, MainWindow()); break;
    case TPageAction::ShowError: ui::ShowMessageDlg(ui::mtError, command.message, ui::mbOK, MainWindow()); break;
    case TPageAction::AskYesNo: {
      const bool yes = ui::ShowMessageDlg(ui::mtConfirmation, command.message, ui::mbYesNo, MainWindow()) == IDYES;
      Perform(fPresenter.OnDefragAnswer(yes));
      break;
    }
    case TPageAction::OpenAnalysis: OpenAnalysis(); break;
    case TPageAction::CreateRestorePoint: Perform(fPresenter.OnRestorePointDone(CreateRestorePoint())); break;
    case TPageAction::StartCompaction:
      // The outcome does not come back from this call but as a kDefrag notice to this page,
      // handled in HandleMessage.
      if (fProcess) fProcess->StartDefrag(fHandle);
      break;
    case TPageAction::Reboot: RebootWindows(); break;
    case TPageAction::RunElevatedHidden: {
      // Here the message holds the arguments for cmd.exe, not text for the user. ShellExecuteW
      // does not wait for the command to finish, so the pause gives it two seconds.
      const auto result = reinterpret_cast<INT_PTR>(
          ShellExecuteW(fHandle, L"runas", L"cmd.exe", command.message.c_str(), nullptr, SW_HIDE));
      Sleep(2000);
      (void)result;   // the task is a convenience; its outcome changes nothing here
      break;
    }
  }
  // This also runs for None, since the presenter may have changed its state without asking for an
  // action.
  Render();
}

void TFrmRegDefragger::OpenAnalysis() {
  HWND main = MainWindow();
  // The main window is hidden before the screen is copied, and the short pause gives the windows
  // behind it time to repaint; otherwise it could show in the grey picture.
  ShowWindow(main, SW_HIDE);
  Sleep(200);
  // A new analysis replaces the window of the previous one, together with its presenter.
  fProcess = std::make_unique<TFrmProcess>();
  if (!fProcess->Create(main)) {
    // The pointer is cleared on failure because the click handlers take a non-null fProcess as a
    // sign that an analysis window exists.
    fProcess.reset();
    ShowWindow(main, SW_SHOW);
    return;
  }
  {
    // The block destroys the picture before the main window returns. If the picture cannot be
    // created, the analysis runs without it.
    TFrmFullSceen snapshot;
    if (snapshot.Create()) ShowWindow(snapshot.Handle(), SW_SHOWNOACTIVATE);
    fProcess->ShowModal(main);
  }
  // The modal run is over but the window object still lives, so its results can be read here.
  fPresenter.OnAnalysisDone(fProcess->Presenter().HiveArrays());
  ShowWindow(main, SW_SHOW);
  SetForegroundWindow(main);
}

// The restore point before a compaction: as the backup choice makes it, but
// without offering to switch System Restore on.
bool TFrmRegDefragger::CreateRestorePoint() {
  HWND main = MainWindow();
  if (!IsSysRestoreSupported()) {
    ui::ShowMessageDlg(ui::mtInformation, Translate(kTxtNotSupportOS), ui::mbOK, main);
    return false;
  }
  // The client library is loaded on first need and the flag remembers it. If loading fails, the
  // caller just gets false, with no message.
  if (!SrClientLoaded()) SetSrClientLoaded(LoadSrClient());
  if (!SrClientLoaded()) return false;
  HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // The worker gets the hint window's handle to report to, so it starts only once that window
  // exists. A code of 0 means success; another value is turned into text for the error message.
  const int code = ShowBusyHint(main, Translate(kTxtSysCreating), [](HWND hint) {
    TSystemRestoreWorker(wtCreate, 0, reinterpret_cast<WindowHandle>(hint), std::wstring(kRestorePointName)).Start();
  });
  SetCursor(old);
  if (code == 0) return true;
  ShowErrorHint(main, Translate(kTxtRestorePointFail) + Translate(kTxtErrorMsg) + L" " + SrStatusText(code),
                Translate(kTxtClickFix), Translate(texts::kButtonOK));
  return false;
}

LRESULT TFrmRegDefragger::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kBtnAnalysis) {
        // The presenter receives the facts it decides on as arguments: an earlier analysis window,
        // administrator rights and a busy engine.
        Perform(fPresenter.OnAnalyseClicked(fProcess != nullptr, Flags().isAdmin, IsEngineBusy()));
        return 0;
      }
      if (LOWORD(wParam) == kBtnDefrag) {
        Perform(fPresenter.OnDefragClicked(fProcess != nullptr));
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      // At 96 DPI a click at y = 127 still belongs to the banner and one at 128 does not.
      if (GET_Y_LPARAM(lParam) < Scale(kBannerH)) {
        Perform(fPresenter.OnBannerClicked(System().ProgramFile()));
        return 0;
      }
      break;
    default:
      if (message == notice::kDefrag && wParam == notice::kPassEnded) {
        // A non-zero lParam reports a compaction that took effect. With zero the engine's last
        // error is passed on, or an empty text when there is no analysis window or engine to ask.
        if (lParam != 0)
          Perform(fPresenter.OnCompacted(NowLocal()));
        else
          Perform(fPresenter.OnNothingReplaced(fProcess && fProcess->Presenter().Engine()
                                                   ? fProcess->Presenter().Engine()->LastError()
                                                   : L""));
        return 0;
      }
      break;
  }
  return TPageFrame::HandleMessage(message, wParam, lParam);
}

}  // namespace hw
