// The list pages of the settings window ("Area" and "ExClusion") and the
// exclusion page's keyword dialog.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "frontend/SettingsTexts.h"
#include "shell/Language.h"
#include "ui/CategoryImages.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Modal.h"
#include "ui/kit/Theme.h"
#include "ui/uSettings.h"
#include "ui/uSettingsPages.h"

namespace hw {
namespace {

namespace tx = settings_texts;

// Ids need to be unique only within one page, because a control reports to its parent and each
// page is a parent window of its own.
enum : int { kTypeList = 401, kRecommended, kAll, kNone, kExList = 451, kAdd, kRemove, kImport, kExport };

// Column widths of the "Area" list, with their least widths.
constexpr int kAreaWidth = 155, kAreaMin = 100, kSummaryWidth = 360, kSummaryMin = 300;

}  // namespace

// --- Area ----------------------------------------------------------------

void TFrmCustom::CreateControls() {
  fList = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0,
                          10, 10, fHandle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTypeList)), GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(fList, L"lsttype");
  ListView_SetExtendedListViewStyle(fList, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  // Both captions are kept in named strings because col.pszText points into them until the column
  // is inserted. The const_cast only satisfies the structure's type; inserting a column reads the
  // text.
  const std::wstring area = Translate(tx::kAreaColumn), summary = Translate(tx::kSummaryColumn);
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.pszText = const_cast<wchar_t*>(area.c_str());
  col.cx = Scale(kAreaWidth);
  ListView_InsertColumn(fList, 0, &col);
  col.pszText = const_cast<wchar_t*>(summary.c_str());
  col.cx = Scale(kSummaryWidth);
  ListView_InsertColumn(fList, 1, &col);
  fRecommended = ui::CreateButton(fHandle, kRecommended, Translate(tx::kRecommended), L"btnRecommended");
  fAll = ui::CreateButton(fHandle, kAll, Translate(tx::kSelectAll), L"btnall");
  fNone = ui::CreateButton(fHandle, kNone, Translate(tx::kSelectNone), L"btnnone");
}

void TFrmCustom::Render() {
  // Setting a check state sends LVN_ITEMCHANGED straight back. While this flag is set the frame's
  // HandleMessage drops such messages; without it, filling the list would write half-drawn states
  // into the presenter.
  fRendering = true;
  const auto& rows = P().Area().Rows;
  // Rows are rebuilt only when their number differs. An ordinary refresh goes straight to the
  // second loop and so keeps the scroll position and the selected row.
  if (ListView_GetItemCount(fList) != static_cast<int>(rows.size())) {
    ListView_DeleteAllItems(fList);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_IMAGE;
      item.iItem = static_cast<int>(i);
      // The text starts empty because the next loop sets both columns for new and old rows alike.
      // The picture is set only here.
      item.pszText = const_cast<wchar_t*>(L"");
      item.iImage = rows[i].Image;
      ListView_InsertItem(fList, &item);
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    ListView_SetItemText(fList, row, 0, const_cast<wchar_t*>(rows[i].Caption.c_str()));
    ListView_SetItemText(fList, row, 1, const_cast<wchar_t*>(rows[i].Summary.c_str()));
    ListView_SetCheckState(fList, row, rows[i].Checked);
  }
  SizeColumns();   // the captions may have changed with the language
  fRendering = false;
}

void TFrmCustom::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  if (id == kRecommended) P().SelectRecommended();
  else if (id == kAll) P().SelectAll();
  else if (id == kNone) P().SelectNone();
  else return;
  // Each of the three buttons can change many rows at once in the presenter, so the whole list is
  // drawn again from its state.
  Render();
}

LRESULT TFrmCustom::OnNotify(const NMHDR& n) {
  const int row = ToggledRow(n, fList);
  // No Render is needed, since the list view has already changed the box the user clicked.
  // ToggledRow gives -1 for the other notifications.
  if (row >= 0) P().SetCategoryChecked(row, ListView_GetCheckState(fList, row) != 0);
  return 0;
}

// The area column is wide enough for the longest caption beside its box
// and picture, while the summary keeps its least width; the summary takes
// what is left.
void TFrmCustom::SizeColumns() {
  RECT inner;
  GetClientRect(fList, &inner);
  int area = Scale(kAreaWidth);
  // With no rows there is no caption to measure, so the design width stands.
  if (ListView_GetItemCount(fList) > 0) {
    // The list view does the measuring: the column is autosized, its width read back, and the
    // final width set below.
    ListView_SetColumnWidth(fList, 0, LVSCW_AUTOSIZE);
    area = std::max(area, ListView_GetColumnWidth(fList, 0) + Scale(4));
  }
  // At 96 DPI, an inner width of 600 and a measured 200 give an area of 204 and a summary of 396.
  // With an inner width of 400 the area is first cut to 400 - 300 = 100 and then raised to 155;
  // the summary keeps its 300, so the columns exceed the list and it scrolls sideways.
  area = std::max(std::min(area, static_cast<int>(inner.right) - Scale(kSummaryMin)), Scale(kAreaWidth));
  ListView_SetColumnWidth(fList, 0, std::max(area, Scale(kAreaMin)));
  ListView_SetColumnWidth(fList, 1, std::max(static_cast<int>(inner.right) - area, Scale(kSummaryMin)));
}

// The cleaner page's category pictures; made again when the DPI changes
// the size. The list owns its image list.
void TFrmCustom::MakeImages() {
  const int size = Scale(16);
  // Layout runs on every resize, but new pictures are made only when the scaled size has changed.
  if (size == fImageSize) return;
  fImageSize = size;
  // Setting an image list hands back the one it replaces, which the list view will no longer free,
  // so it is destroyed here. The first call gets null back.
  HIMAGELIST old = ListView_SetImageList(fList, ui::MakeCategoryImages(size), LVSIL_SMALL);
  if (old) ImageList_Destroy(old);
}

void TFrmCustom::LayoutControls() {
  // fNone is the last control created, so once it exists the list and the other buttons do too.
  if (!fNone) return;
  MakeImages();
  RECT c;
  GetClientRect(fHandle, &c);
  const int m = Scale(16), bh = Scale(30), gap = Scale(24);
  // On a page 346 high at 96 DPI the list ends at 346 - 16 - 30 - 10 = 290, and the buttons run
  // from 300 to 330.
  const int listBottom = c.bottom - m - bh - Scale(10);
  MoveWindow(fList, m, m, c.right - 2 * m, listBottom - m, TRUE);
  SizeColumns();
  int x = m;
  for (HWND b : {fRecommended, fAll, fNone}) {
    wchar_t text[128] = {};
    GetWindowTextW(b, text, 128);
    // Widths follow the translated captions. A text of 100 pixels at 96 DPI gives a button of 124,
    // and one of 50 gives 74, which is raised to 96. The next button starts one gap after the
    // actual width.
    const int w = std::max(Scale(96), static_cast<int>(ui::TextExtent(b, fOwner.Fonts().Normal(), text).cx) + Scale(24));
    MoveWindow(b, x, listBottom + Scale(10), w, bh, TRUE);
    x += w + gap;
  }
}

// --- ExClusion -----------------------------------------------------------

void TFrmExclusion::CreateControls() {
  // LBS_NOTIFY makes the box report selection changes, on which the Remove button depends. There
  // is no LBS_SORT, so a row's index equals the index of its entry in the presenter.
  fList = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTBOXW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY |
                              LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT,
                          0, 0, 10, 10, fHandle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kExList)), GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(fList, L"lstexclsion");
  fAdd = ui::CreateButton(fHandle, kAdd, Translate(tx::kAddKeyword), L"btnAdd");
  fRemove = ui::CreateButton(fHandle, kRemove, Translate(tx::kRemove), L"btnRemove");
  fImport = ui::CreateButton(fHandle, kImport, Translate(tx::kImport), L"btnimport");
  fExport = ui::CreateButton(fHandle, kExport, Translate(tx::kExport), L"btnExport");
}

void TFrmExclusion::Render() {
  fRendering = true;
  const TExclusionState& e = P().Exclusion();
  // The box is emptied and refilled on every render, so drawing is switched off meanwhile. Nothing
  // painted in that time is made up for later, hence the InvalidateRect after it is switched on
  // again.
  SendMessageW(fList, WM_SETREDRAW, FALSE, 0);
  SendMessageW(fList, LB_RESETCONTENT, 0, 0);
  int widest = 0;
  for (std::size_t i = 0; i < e.Entries.size(); ++i) {
    SendMessageW(fList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.Entries[i].c_str()));
    if (e.Selected[i]) SendMessageW(fList, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
    widest = std::max(widest, static_cast<int>(ui::TextExtent(fList, fOwner.Fonts().Normal(), e.Entries[i].c_str()).cx));
  }
  // A list box does not work out its own scroll width. Without the widest entry measured here,
  // long entries would be cut off with no way to scroll to their ends.
  SendMessageW(fList, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + Scale(8)), 0);
  SendMessageW(fList, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(fList, nullptr, TRUE);
  EnableWindow(fRemove, e.RemoveEnabled);
  EnableWindow(fExport, e.ExportEnabled);
  fRendering = false;
}

void TFrmExclusion::OnCommand(int id, int code) {
  switch (id) {
    case kExList:
      if (code == LBN_SELCHANGE) {
        // The presenter gets the selection as a whole, one flag for each entry, since one click
        // with Shift can change many rows. Only a positive LB_GETSEL counts, so an error value of
        // -1 reads as not selected.
        std::vector<bool> selected(P().Exclusion().Entries.size());
        for (std::size_t i = 0; i < selected.size(); ++i)
          selected[i] = SendMessageW(fList, LB_GETSEL, i, 0) > 0;
        P().SetSelected(selected);
        // Only the button is refreshed. A full Render would empty and refill the list under the
        // user's hands while rows are being selected.
        EnableWindow(fRemove, P().Exclusion().RemoveEnabled);
      }
      return;
    case kAdd:
      // A cancelled dialog gives an empty string, which goes to the presenter like any other
      // answer.
      fOwner.Perform(P().OnKeywordEntered(AskKeyword(fOwner.Handle())));
      break;
    case kRemove:
      P().OnRemove();
      break;
    case kImport: {
      const std::wstring file = fOwner.Hooks().PickTextFile(fOwner.Handle(), false);
      // An empty name means the picker was cancelled, so neither the presenter nor the list is
      // touched.
      if (file.empty()) return;
      const auto actions = P().OnImportFile(file);
      Render();   // the list first, then the report over it
      fOwner.Perform(actions);
      break;
    }
    case kExport: {
      const std::wstring file = fOwner.Hooks().PickTextFile(fOwner.Handle(), true);
      if (!file.empty()) fOwner.Perform(P().OnExportFile(file));
      // Exporting leaves the entries as they are, so this returns without the Render that follows
      // the switch.
      return;
    }
    default:
      return;
  }
  Render();
}

void TFrmExclusion::LayoutControls() {
  if (!fExport) return;
  RECT c;
  GetClientRect(fHandle, &c);
  const int m = Scale(16), bw = Scale(120), bh = Scale(30);
  // On a page 640 wide at 96 DPI the list is 640 - 48 - 120 = 472 wide and ends at 488, one margin
  // of 16 before the buttons at 504.
  MoveWindow(fList, m, m, c.right - 3 * m - bw, c.bottom - 2 * m, TRUE);
  int y = m;
  for (HWND b : {fAdd, fRemove, fImport, fExport}) {
    MoveWindow(b, c.right - m - bw, y, bw, bh, TRUE);
    y += bh + Scale(10);
  }
}

// --- The keyword dialog --------------------------------------------------

namespace {

// Asks for one keyword. Each change in the edit re-evaluates whether Ok is enabled, and Ok copies
// the text into fText before the modal run ends. Because nothing else fills fText, any other way
// out leaves it empty, and AskKeyword passes that on as "no keyword".
class Tfrminput : public ui::TModalWindow {
 public:
  bool Create(HWND owner) {
    RegisterWindowClass(kInputWindowClass);
    if (!CreateWindowFor(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kInputWindowClass, Translate(tx::kInputCaption),
                         WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 380, 140, owner))
      return false;
    SetClientSize(380, 140);
    fPrompt = ui::CreateLabel(fHandle, Translate(tx::kKeyWord), L"lblprompt", SS_LEFT | SS_NOPREFIX);
    fEdit = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0,
                            0, 10, 10, fHandle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), GetModuleHandleW(nullptr), nullptr);
    ui::SetControlName(fEdit, L"edtinput");
    fOk = ui::CreateButton(fHandle, IDOK, Translate(tx::kInputOk), L"btnok", ui::TButtonKind::Accent);
    fCancel = ui::CreateButton(fHandle, IDCANCEL, Translate(tx::kInputCancel), L"btncancel");
    // The edit starts empty and has sent no EN_CHANGE yet, so the button's first state is set by
    // hand.
    EnableWindow(fOk, FALSE);
    fFonts.Make(Dpi());
    fFonts.ApplyTo(fHandle);
    LayoutControls();
    ui::ApplyTheme(fHandle);
    return true;
  }
  const std::wstring& Text() const { return fText; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      const int id = LOWORD(wParam);
      if (id == kEditId && HIWORD(wParam) == EN_CHANGE) {
        EnableWindow(fOk, TSettingsPresenter::KeywordOkEnabled(EditText()));
        return 0;
      }
      if (id == IDOK) {   // the button, or Enter in the edit
        // The command can arrive without a click on the button, so its enabled state is checked
        // here too. Otherwise Enter could accept a text that KeywordOkEnabled refuses.
        if (!IsWindowEnabled(fOk)) return 0;
        fText = EditText();
        EndModal(IDOK);
        return 0;
      }
      if (id == IDCANCEL) {
        fText.clear();
        EndModal(IDCANCEL);
        return 0;
      }
    }
    if (message == DM_GETDEFID) return MAKELRESULT(IDOK, DC_HASDEFID);
    return ui::TModalWindow::HandleMessage(message, wParam, lParam);
  }
  void LayoutControls() override {
    if (!fCancel) return;
    RECT c;
    GetClientRect(fHandle, &c);
    const int m = Scale(16), bw = Scale(88), bh = Scale(28);
    MoveWindow(fPrompt, m, m, c.right - 2 * m, Scale(20), TRUE);
    MoveWindow(fEdit, m, m + Scale(26), c.right - 2 * m, Scale(24), TRUE);
    MoveWindow(fCancel, c.right - m - bw, c.bottom - m - bh, bw, bh, TRUE);
    MoveWindow(fOk, c.right - m - 2 * bw - Scale(8), c.bottom - m - bh, bw, bh, TRUE);
  }
  void Shown() override { SetFocus(fEdit); }

 private:
  static constexpr int kEditId = 100;
  std::wstring EditText() const {
    const int n = GetWindowTextLengthW(fEdit);
    // GetWindowTextW also writes a terminator, so the buffer holds one character more than the
    // text and is cut back afterwards. An empty edit gives n = 0, a buffer of one and an empty
    // result.
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    GetWindowTextW(fEdit, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(n));
    return s;
  }
  ui::TFonts fFonts;
  HWND fPrompt = nullptr, fEdit = nullptr, fOk = nullptr, fCancel = nullptr;
  std::wstring fText;
};

}  // namespace

std::wstring AskKeyword(HWND owner) {
  Tfrminput input;
  // A window that cannot be created gives the same empty string as a cancelled one, so callers
  // need a single test.
  if (!input.Create(owner)) return {};
  input.ShowModal(owner);   // centred on the settings window
  return input.Text();
}

}  // namespace hw
