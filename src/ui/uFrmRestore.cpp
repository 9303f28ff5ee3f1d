/*
 * Shows backups in two lists, registry files and system restore points, and carries out what the
 * presenter decides about them. Create builds the controls, asks the presenter for its first state
 * and starts a background listing of restore points, whose rows arrive later on the window thread.
 * A click is passed to the presenter and then to Follow, which draws the new state, shows the
 * dialog or runs the action it asks for, reports the result back and repeats until nothing is
 * pending. Render, Follow and the message handler read one shared presenter state, and fRendering
 * keeps selection changes made by the drawing code from coming back as user input.
 */
#include "ui/uFrmRestore.h"

#include <commctrl.h>

#include "cleaner/RestoreBackup.h"
#include "shell/Language.h"
#include "shell/Processes.h"
#include "ui/ProgramInfo.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Theme.h"
#include "ui/uBackupDialogs.h"
#include "ui/uBusyHint.h"
#include "ui/uFrmBr.h"
#include "ui/uRestorePreview.h"

namespace hw {
namespace {

constexpr TText kTxtFrmRestoreCaption{L"Translation", L"FrmRestore.Caption", L"Restore Centre"};
constexpr int kDesignW = 560, kDesignH = 420;

// The list starts without WS_VISIBLE and at a placeholder size: LayoutControls places it and
// Render shows the one that belongs to the current page. Without LVS_SINGLESEL several rows can be
// selected at once.
HWND CreateList(HWND parent, int id, const wchar_t* name) {
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"",
                              WS_CHILD | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, 0, 0,
                              10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), nullptr);
  // LVS_EX_INFOTIP makes the list send LVN_GETINFOTIP, which HandleMessage answers with the row's
  // hint.
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER);
  ui::SetControlName(list, name);
  return list;
}

// Replaces all columns, so it can run again after a DPI change. Widths are given for 96 dpi: a
// width of 200 becomes 300 at 144 dpi.
void SetColumns(HWND list, const std::vector<TListColumn>& columns, int dpi) {
  // Deleting column 0 moves the next one into its place; the call fails once none is left, which
  // ends the loop.
  while (ListView_DeleteColumn(list, 0)) {}
  for (std::size_t i = 0; i < columns.size(); ++i) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = const_cast<wchar_t*>(columns[i].title.c_str());
    c.cx = MulDiv(columns[i].width, dpi, 96);
    ListView_InsertColumn(list, static_cast<int>(i), &c);
  }
}

}  // namespace

TFrmRestore::TFrmRestore() : fLink(std::make_shared<TListerLink>()) { fLink->window = this; }

// Clearing the pointer under the lock waits for a lister callback that is just using it; a later
// callback finds null and drops its rows.
TFrmRestore::~TFrmRestore() {
  std::lock_guard l(fLink->lock);
  fLink->window = nullptr;
}

bool TFrmRestore::Create(HWND owner) {
  fOwner = owner;
  RegisterWindowClass(kFrmRestoreWindowClass);
  if (!CreateWindowFor(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kFrmRestoreWindowClass,
                       Translate(kTxtFrmRestoreCaption), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, kDesignW, kDesignH,
                       owner))
    return false;
  SetClientSize(kDesignW, kDesignH);
  fBtnRegBk = ui::CreateButton(fHandle, kBtnRegBk, L"", L"btnRegBk", ui::TButtonKind::Page);
  fBtnSysBK = ui::CreateButton(fHandle, kBtnSysBK, L"", L"btnSysBK", ui::TButtonKind::Page);
  fLstReg = CreateList(fHandle, kLstReg, L"lstreg");
  fLstSys = CreateList(fHandle, kLstSys, L"lstsys");
  fBtnRestore = ui::CreateButton(fHandle, kBtnRestore, L"", L"btnrestore", ui::TButtonKind::Accent);
  fBtnRemove = ui::CreateButton(fHandle, kBtnRemove, L"", L"btnremove");
  DpiChanged();
  // FormShow comes before the columns, texts and rows are drawn, because they are all read from
  // the state afterwards.
  fPresenter.FormShow(ui::ProgramEnvironment().ProgramFolder);
  const TFrmRestoreState& s = fPresenter.State();
  SetColumns(fLstReg, s.regColumns, Dpi());
  SetColumns(fLstSys, s.sysColumns, Dpi());
  LayoutControls();
  Render();
  ui::ApplyTheme(fHandle);
  StartLister();
  return true;
}

// Shows the window without a modal loop and returns at once; Run is the modal way in. False means
// the window could not be created.
bool TFrmRestore::Open(HWND owner) {
  if (!Create(owner)) return false;
  ui::CentreOn(fHandle, owner);
  ShowWindow(fHandle, SW_SHOW);
  return true;
}

void TFrmRestore::Run(HWND owner) {
  if (Create(owner)) ShowModal(owner);
}

void TFrmRestore::StartLister() {
  // Each listing carries its own number. If listing 2 starts while 1 is still running, the rows of
  // 1 arrive with 1 != 2 and are ignored.
  const unsigned listing = ++fListing;
  TLoadRestorePointThread lister;
  lister.EndEvent = [link = fLink, listing](std::vector<TRestorePointInfo> points) {
    std::lock_guard l(link->lock);
    if (!link->window) return;   // the restore centre is gone: the rows are dropped
    TFrmRestore* w = link->window;
    // The presenter and the controls belong to the window thread, so the rows are moved into a
    // closure that runs there.
    w->RunOnWindowThread([w, listing, points = std::move(points)] {
      if (listing != w->fListing) return;   // an older listing
      w->fPresenter.OnRestorePointsListed(points);
      w->Render();
    });
  };
  lister.Start();
}

// Rebuilds the list from scratch and then restores the selection by row index. Its changes raise
// LVN_ITEMCHANGED, so it must run while fRendering is set, as it does from Render.
void TFrmRestore::FillList(HWND list, const std::vector<TListRow>& rows, const std::vector<std::size_t>& selected) {
  ui::TRedrawLock redraw(list);
  ListView_DeleteAllItems(list);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<wchar_t*>(rows[i].cells.empty() ? L"" : rows[i].cells[0].c_str());
    const int at = ListView_InsertItem(list, &item);
    // Cell 0 is the item's own text, so the subitems start at 1.
    for (std::size_t c = 1; c < rows[i].cells.size(); ++c)
      ListView_SetItemText(list, at, static_cast<int>(c), const_cast<wchar_t*>(rows[i].cells[c].c_str()));
  }
  for (std::size_t row : selected)
    ListView_SetItemState(list, static_cast<int>(row), LVIS_SELECTED, LVIS_SELECTED);
}

// Starts before the first row (-1) and collects the indexes in ascending order. Render compares
// this vector with the presenter's selection, so order counts there.
std::vector<std::size_t> TFrmRestore::SelectedRows(HWND list) const {
  std::vector<std::size_t> rows;
  for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(list, i, LVNI_SELECTED))
    rows.push_back(static_cast<std::size_t>(i));
  return rows;
}

void TFrmRestore::Render() {
  const TFrmRestoreState& s = fPresenter.State();
  fRendering = true;
  SetWindowTextW(fBtnRegBk, s.btnRegBk.c_str());
  SetWindowTextW(fBtnSysBK, s.btnSysBK.c_str());
  SetWindowTextW(fBtnRestore, s.btnrestore.c_str());
  SetWindowTextW(fBtnRemove, s.btnremove.c_str());
  const bool reg = s.page == TRestorePage::Registry;
  ui::SetButtonSelected(fBtnRegBk, reg);
  ui::SetButtonSelected(fBtnSysBK, !reg);
  // Only a list whose rows changed is filled again, so a selection made by
  // the user is not disturbed by a repaint.
  auto sameRows = [](HWND list, const std::vector<TListRow>& rows) {
    if (ListView_GetItemCount(list) != static_cast<int>(rows.size())) return false;
    wchar_t text[256];
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (std::size_t c = 0; c < rows[i].cells.size(); ++c) {
        ListView_GetItemText(list, static_cast<int>(i), static_cast<int>(c), text, 256);
        if (rows[i].cells[c] != text) return false;
      }
    return true;
  };
  if (!sameRows(fLstReg, s.lstreg) || SelectedRows(fLstReg) != s.regSelected) FillList(fLstReg, s.lstreg, s.regSelected);
  if (!sameRows(fLstSys, s.lstsys) || SelectedRows(fLstSys) != s.sysSelected) FillList(fLstSys, s.lstsys, s.sysSelected);
  ShowWindow(fLstReg, reg ? SW_SHOW : SW_HIDE);
  ShowWindow(fLstSys, reg ? SW_HIDE : SW_SHOW);
  EnableWindow(fBtnRestore, s.restoreEnabled);
  EnableWindow(fBtnRemove, s.removeEnabled);
  // Only a change of the presenter's wish is carried out: the first show
  // is the modal loop's (after the owner's mask), not a render's.
  if (s.visible != fVisible) {
    fVisible = s.visible;
    if (!fVisible) ShowWindow(fHandle, SW_HIDE);
    else if (!s.closed) ShowWindow(fHandle, SW_SHOW);
  }
  fRendering = false;
}

// A hidden window would be a poor owner for a dialog, so the window that opened this one takes
// over then.
HWND TFrmRestore::DialogOwner() const { return IsWindowVisible(fHandle) ? fHandle : fOwner; }

// Each answer or result can make the presenter ask for another dialog or action, so the state is
// drawn and read anew in each round. The limit of 32 rounds ends a chain that would never settle.
void TFrmRestore::Follow(bool previewQuestion) {
  for (int step = 0; step < 32; ++step) {
    Render();
    const TFrmRestoreState& s = fPresenter.State();
    if (s.dialog.kind != TDialogKind::None) {
      // A copy, since the presenter's state may change while the dialog is open.
      const TDialogRequest d = s.dialog;
      const bool yes = previewQuestion && d.kind == TDialogKind::YesNo ? AskRestorePreview(DialogOwner(), d.text, s.preview)
                                                                        : ShowBackupDialog(DialogOwner(), d);
      // Only the first dialog after the click can be the preview; later questions in the same
      // chain use the plain dialog.
      previewQuestion = false;
      // A question's answer goes back; a message is only acknowledged.
      fPresenter.OnDialogAnswer(yes);
      continue;
    }
    switch (s.action) {
      case TRestoreAction::None:
        // This break leaves only the switch and reaches the closing check below; the other actions
        // continue with the next round.
        break;
      case TRestoreAction::ImportRegFile: {
        const TRestoreResult r = RestoreRegBackup(s.actionFile);
        if (r.ok) fPresenter.OnRegFileImported();
        else fPresenter.OnRegFileImportFailed(r.error);
        continue;
      }
      case TRestoreAction::OpenFullRestore: {
        // The window is made on first use and kept, so its path, file name and mode are set again
        // before each run.
        if (!fFullRestore) fFullRestore = std::make_unique<TFrm_br>();
        TFrm_brPresenter& br = fFullRestore->Presenter();
        br.path = fPresenter.path;
        br.FileName = s.actionFile;
        br.Bak = false;
        fFullRestore->Run(fOwner);
        fPresenter.OnFullRestoreClosed();
        continue;
      }
      case TRestoreAction::StartSysRestore: {
        const std::int32_t code = RunRestorePointWorker(DialogOwner(), wtRestore, s.actionSequence, s.busyText);
        fPresenter.OnSysRestoreResult(code);
        continue;
      }
      case TRestoreAction::Reboot:
        RebootWindows();
        fPresenter.OnFullRestoreClosed();   // nothing is left to do here
        continue;
    }
    if (s.closed) {
      if (!Ended()) EndModal(IDOK);
      // The main window comes forward after a restore.
      if (fOwner) SetForegroundWindow(fOwner);
    }
    return;
  }
}

LRESULT TFrmRestore::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kBtnRegBk:
          fPresenter.OnPage(TRestorePage::Registry);
          Follow();
          return 0;
        case kBtnSysBK:
          fPresenter.OnPage(TRestorePage::System);
          Follow();
          return 0;
        case kBtnRestore: {
          // Read before the click is handled, because handling it may change the state. Only a
          // restore from the registry page asks with the preview.
          const bool reg = fPresenter.State().page == TRestorePage::Registry;
          fPresenter.OnRestoreClicked();
          Follow(reg);
          return 0;
        }
        case kBtnRemove:
          fPresenter.OnRemoveClicked();
          Follow();
          return 0;
        default:
          break;
      }
      break;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr->hwndFrom != fLstReg && hdr->hwndFrom != fLstSys) break;
      if (hdr->code == LVN_ITEMCHANGED && !fRendering) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // Only a flip of the selected bit counts. From focused and selected (3) to selected (2)
        // the XOR is 1, which lacks LVIS_SELECTED (2), so a mere focus move is ignored.
        if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)) {
          // The notice describes a change, not the whole selection, so all selected rows are read
          // again.
          fPresenter.OnSelect(SelectedRows(hdr->hwndFrom));
          fRendering = true;   // the selection is the user's: only the buttons follow
          const TFrmRestoreState& s = fPresenter.State();
          EnableWindow(fBtnRestore, s.restoreEnabled);
          EnableWindow(fBtnRemove, s.removeEnabled);
          fRendering = false;
        }
        return 0;
      }
      if (hdr->code == LVN_GETINFOTIPW) {
        auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(lParam);
        const auto& rows = hdr->hwndFrom == fLstSys ? fPresenter.State().lstsys : fPresenter.State().lstreg;
        // Item indexes equal row indexes because FillList adds the rows in order. A row without a
        // hint leaves the tip text as it came.
        if (tip->iItem >= 0 && static_cast<std::size_t>(tip->iItem) < rows.size() && !rows[tip->iItem].hint.empty())
          lstrcpynW(tip->pszText, rows[tip->iItem].hint.c_str(), tip->cchTextMax);
        return 0;
      }
      if (hdr->code == NM_DBLCLK && hdr->hwndFrom == fLstReg) return 0;
      break;
    }
    default:
      break;
  }
  return ui::TModalWindow::HandleMessage(message, wParam, lParam);
}

// Also called by Create before the columns exist, hence the checks. The page buttons get their
// bold font after the general one, so that it stays.
void TFrmRestore::DpiChanged() {
  fFonts.Make(Dpi());
  fFonts.ApplyTo(fHandle);
  if (fBtnRegBk) {
    SendMessageW(fBtnRegBk, WM_SETFONT, reinterpret_cast<WPARAM>(fFonts.Bold()), FALSE);
    SendMessageW(fBtnSysBK, WM_SETFONT, reinterpret_cast<WPARAM>(fFonts.Bold()), FALSE);
  }
  if (fLstReg && !fPresenter.State().regColumns.empty()) {
    SetColumns(fLstReg, fPresenter.State().regColumns, Dpi());
    SetColumns(fLstSys, fPresenter.State().sysColumns, Dpi());
  }
}

void TFrmRestore::LayoutControls() {
  // This is the last control Create makes, so once it exists the others do too; an earlier layout
  // call does nothing.
  if (!fBtnRemove) return;
  RECT c;
  GetClientRect(fHandle, &c);
  const int m = Scale(14), tab = Scale(34), bh = Scale(30), bw = Scale(100);
  MoveWindow(fBtnRegBk, m, m, Scale(160), tab, TRUE);
  MoveWindow(fBtnSysBK, m + Scale(164), m, Scale(160), tab, TRUE);
  // At 96 dpi and a client height of 420, top is 14 + 34 + 8 = 56 and bottom is 420 - 14 - 30 - 10
  // = 366, which leaves both lists 310 high. They share one rectangle, as only one is shown at a
  // time.
  const int top = m + tab + Scale(8), bottom = c.bottom - m - bh - Scale(10);
  MoveWindow(fLstReg, m, top, c.right - 2 * m, bottom - top, TRUE);
  MoveWindow(fLstSys, m, top, c.right - 2 * m, bottom - top, TRUE);
  MoveWindow(fBtnRemove, c.right - m - bw, c.bottom - m - bh, bw, bh, TRUE);
  MoveWindow(fBtnRestore, c.right - m - 2 * bw - Scale(8), c.bottom - m - bh, bw, bh, TRUE);
}

}  // namespace hw
