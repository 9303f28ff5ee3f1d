/*
 * Provides the frame shared by all settings pages and the General, Auto Run and User pages built
 * on it. A control's event passes through the frame's HandleMessage to the page's OnCommand or
 * OnNotify, which reads the control and tells the presenter. Render goes the other way and writes
 * the presenter's state into the controls, with fRendering set so that the messages this causes
 * are not taken for user input. Create runs CreateControls before fonts and layout, and positions
 * are given in 96-DPI units that Place and PlaceBox scale.
 */
#include "ui/uSettingsPages.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>
#include <uxtheme.h>

#include "frontend/SettingsTexts.h"
#include "shell/Language.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"
#include "ui/uSettings.h"

namespace hw {
namespace {

namespace tx = settings_texts;

constexpr wchar_t kFrameClass[] = L"HwSettingsPage";

// Each page has its own range of ids. kAll also exists in uSettingsLists.cpp with another value;
// the unnamed namespaces keep the two apart.
enum : int {
  kChkNew = 201, kCheckNow, kBackup, kRestore, kPath, kBrowse, kLang, kTranslate,
  kShortcut = 301, kHelp,
  kCurrent = 501, kAll, kSelected, kUserList,
};

// Visual styles draw a box's text in their own colour, black on the dark
// background; without them the theme's colours apply.
HWND ThemedBox(HWND box) {
  // The theme is looked at once, when the box is created.
  if (ui::CurrentTheme().Dark) SetWindowTheme(box, L"", L"");
  return box;
}

// BM_SETCHECK does not send BN_CLICKED, so setting a box from code does not look like a click.
void SetChecked(HWND box, bool on) { SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
bool IsChecked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

}  // namespace

// --- The frame every page is --------------------------------------------

bool TSettingsFrame::Create(HWND parent) {
  RegisterWindowClass(kFrameClass);
  if (!CreateWindowFor(WS_EX_CONTROLPARENT, kFrameClass, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 10, 10, parent))
    return false;
  ui::SetControlName(fHandle, fName);
  // The controls have to exist before ApplyFonts, which hands the fonts to the children and then
  // lays them out.
  CreateControls();
  ApplyFonts();
  return true;
}

void TSettingsFrame::ApplyFonts() {
  fOwner.Fonts().ApplyTo(fHandle);
  // Layout follows the fonts because box widths are measured from text in the current font.
  LayoutControls();
}

TSettingsPresenter& TSettingsFrame::P() { return fOwner.Presenter(); }

// The box is of the automatic kind and flips itself on a click, so handlers only read its state.
// The id travels in the menu parameter, as it does for any child window, and comes back in
// WM_COMMAND.
HWND TSettingsFrame::Check(int id, const std::wstring& text, const wchar_t* name) {
  HWND h = CreateWindowExW(0, L"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 10,
                           10, fHandle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                           nullptr);
  ui::SetControlName(h, name);
  return ThemedBox(h);
}

// Automatic radio buttons clear the others in their group. A group runs from a control with
// WS_GROUP to the next one that has it, so only the first button of a set passes true.
HWND TSettingsFrame::Radio(int id, const std::wstring& text, const wchar_t* name, bool group) {
  HWND h = CreateWindowExW(0, L"BUTTON", text.c_str(),
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | (group ? WS_GROUP : 0), 0, 0, 10,
                           10, fHandle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                           nullptr);
  ui::SetControlName(h, name);
  return ThemedBox(h);
}

void TSettingsFrame::PlaceBox(HWND box, int x, int y, int height) {
  wchar_t text[512] = {};
  GetWindowTextW(box, text, 512);
  // The width is already in device pixels because it comes from the measured caption, so unlike x,
  // y and height it is not scaled again. The extra 26 units leave room for the box itself and its
  // gap.
  const int w = ui::TextExtent(box, fOwner.Fonts().Normal(), text).cx + Scale(26);
  MoveWindow(box, Scale(x), Scale(y), w, Scale(height), TRUE);
}

void TSettingsFrame::Place(HWND control, int x, int y, int w, int h) {
  MoveWindow(control, Scale(x), Scale(y), Scale(w), Scale(h), TRUE);
}

// Returns the row whose check box was switched, or -1 for anything else. The box is stored as a
// state image, 1 for clear and 2 for ticked. Ticking a row changes 0x1000 to 0x2000, whose
// difference 0x3000 lies within the mask; merely selecting a row changes other bits and gives 0.
int TSettingsFrame::ToggledRow(const NMHDR& n, HWND list) {
  if (n.hwndFrom != list || n.code != LVN_ITEMCHANGED) return -1;
  const auto& c = reinterpret_cast<const NMLISTVIEW&>(n);
  if (!(c.uChanged & LVIF_STATE) || ((c.uNewState ^ c.uOldState) & LVIS_STATEIMAGEMASK) == 0) return -1;
  // A row being inserted gets its first state image: not a toggle.
  if ((c.uOldState & LVIS_STATEIMAGEMASK) == 0) return -1;
  return c.iItem;
}

LRESULT TSettingsFrame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Messages caused by Render are swallowed here, for every page at once. A page that changes
      // its controls from code must therefore set fRendering around it, and clear it again or it
      // will go deaf to the user.
      if (!fRendering) OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      if (fRendering) return 0;
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    default:
      break;
  }
  return ui::TWindow::HandleMessage(message, wParam, lParam);
}

// --- General -------------------------------------------------------------

void TFrmGeneral::CreateControls() {
  fLblChkNew = ui::CreateLabel(fHandle, Translate(tx::kCheckNewLabel), L"lblchknew", SS_LEFT | SS_NOPREFIX);
  // For a combo box the height of 200 includes the dropped list; the closed field takes its height
  // from the font. The same 200 is passed again in LayoutControls.
  fChkNew = CreateWindowExW(0, WC_COMBOBOXW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                            0, 0, 10, 200, fHandle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kChkNew)), GetModuleHandleW(nullptr),
                            nullptr);
  ui::SetControlName(fChkNew, L"cbbChkNew");
  fBtnCheckNew = ui::CreateButton(fHandle, kCheckNow, Translate(tx::kCheckNow), L"btnchecknew");
  fBackup = Check(kBackup, Translate(tx::kBackup), L"chkbackup");
  fRestore = Check(kRestore, Translate(tx::kRestorePoint), L"ckRestorePoint");
  fLblPath = ui::CreateLabel(fHandle, Translate(tx::kBackupTo), L"lblpath", SS_LEFT | SS_NOPREFIX);
  fPath = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                          10, 10, fHandle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPath)), GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(fPath, L"edtpath");
  fBrowse = ui::CreateButton(fHandle, kBrowse, Translate(tx::kBrowse), L"btnbr");
  fLblLang = ui::CreateLabel(fHandle, Translate(tx::kLanguage), L"lbllang", SS_LEFT | SS_NOPREFIX);
  fLang = CreateWindowExW(0, WC_COMBOBOXW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                          0, 10, 200, fHandle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLang)), GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(fLang, L"cbblang");
  fTranslate = ui::CreateButton(fHandle, kTranslate, Translate(tx::kTranslate), L"lbtran", ui::TButtonKind::Link);
}

void TFrmGeneral::Render() {
  fRendering = true;
  const TGeneralState& g = P().General();
  // The lists are filled afresh on each render, so showing the page again does not add the items
  // twice. The reset also drops the selection, which is why the index is set after the loop.
  SendMessageW(fChkNew, CB_RESETCONTENT, 0, 0);
  for (const auto& item : g.CheckNewItems)
    SendMessageW(fChkNew, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  SendMessageW(fChkNew, CB_SETCURSEL, static_cast<WPARAM>(g.CheckNewIndex), 0);
  SetChecked(fBackup, g.Backup);
  SetChecked(fRestore, g.RestorePoint);
  // Setting the text sends EN_CHANGE at once. fRendering keeps that from being written back as if
  // the user had typed it.
  SetWindowTextW(fPath, g.BackupPath.c_str());
  SendMessageW(fLang, CB_RESETCONTENT, 0, 0);
  for (const auto& l : g.Languages)
    SendMessageW(fLang, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l.NativeName.c_str()));
  SendMessageW(fLang, CB_SETCURSEL, static_cast<WPARAM>(g.LanguageIndex), 0);
  fRendering = false;
}

// There is no Render at the end, because these controls already show what the user did and the
// presenter only has to be told.
void TFrmGeneral::OnCommand(int id, int code) {
  switch (id) {
    case kChkNew:
      // The handler reads the index from the box, since the notification does not carry it.
      if (code == CBN_SELCHANGE) P().SetCheckNewIndex(static_cast<int>(SendMessageW(fChkNew, CB_GETCURSEL, 0, 0)));
      break;
    case kLang:
      if (code == CBN_SELCHANGE) P().SetLanguageIndex(static_cast<int>(SendMessageW(fLang, CB_GETCURSEL, 0, 0)));
      break;
    case kBackup: P().SetBackup(IsChecked(fBackup)); break;
    case kRestore: P().SetRestorePoint(IsChecked(fRestore)); break;
    case kPath:
      if (code == EN_CHANGE) {
        wchar_t text[MAX_PATH * 2] = {};
        // At most 519 characters are read, as the buffer of 2 * 260 also holds the terminator.
        GetWindowTextW(fPath, text, MAX_PATH * 2);
        P().SetBackupPath(text);
      }
      break;
    case kBrowse: Browse(); break;
    case kCheckNow: fOwner.Perform(P().OnCheckNow()); break;
    case kTranslate: fOwner.Perform(P().OnTranslateLink()); break;
    default: break;
  }
}

void TFrmGeneral::Browse() {
  // The new dialog style needs OLE on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  BROWSEINFOW bi{};
  bi.hwndOwner = fOwner.Handle();
  bi.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_RETURNONLYFSDIRS;
  // A cancelled dialog gives null. Otherwise the item list belongs to the caller and is released
  // with CoTaskMemFree, whether or not it could be turned into a path.
  if (PIDLIST_ABSOLUTE id = SHBrowseForFolderW(&bi)) {
    wchar_t folder[MAX_PATH] = {};
    if (SHGetPathFromIDListW(id, folder)) SetWindowTextW(fPath, folder);   // EN_CHANGE tells the presenter
    CoTaskMemFree(id);
  }
  // Each successful CoInitializeEx needs its own CoUninitialize, including the S_FALSE given when
  // the thread was already initialised. A failed call, such as one on a thread with another
  // apartment type, must not be balanced.
  if (SUCCEEDED(com)) CoUninitialize();
}

void TFrmGeneral::LayoutControls() {
  // fTranslate is created last and stands for the whole set of controls.
  if (!fTranslate) return;
  const int left = 24, field = 190, rowH = 26;
  Place(fLblChkNew, left, 28, 160, 20);
  Place(fChkNew, field, 24, 170, 200);
  // The second column starts where the fields end: the combo box runs from 190 to 360 and the
  // button starts at 370. The path field ends at 480 and its Browse button starts at 488.
  Place(fBtnCheckNew, field + 180, 22, 110, rowH + 2);
  PlaceBox(fBackup, left, 72, 22);
  PlaceBox(fRestore, left, 100, 22);
  Place(fLblPath, left, 150, 160, 20);
  Place(fPath, field, 146, 290, 24);
  Place(fBrowse, field + 298, 144, 100, rowH + 2);
  Place(fLblLang, left, 200, 160, 20);
  Place(fLang, field, 196, 170, 200);
  Place(fTranslate, field + 180, 196, 160, 24);
}

// --- Auto Run ------------------------------------------------------------

void TFrmAutorunSettings::CreateControls() {
  fShortcut = Check(kShortcut, Translate(tx::kShortcut), L"chk1");
  fCmd = ui::CreateLabel(fHandle, Translate(tx::kCommandLine), L"lblcmd", SS_LEFT | SS_NOPREFIX);
  fCmdInfo = ui::CreateLabel(fHandle, Translate(tx::kCommandLineInfo), L"lblcmdinfo", SS_LEFT | SS_NOPREFIX);
  fHelp = ui::CreateButton(fHandle, kHelp, Translate(tx::kHelpOnline), L"btnhelp", ui::TButtonKind::Link);
}

void TFrmAutorunSettings::Render() {
  fRendering = true;
  SetChecked(fShortcut, P().AutoRun().Shortcut);
  fRendering = false;
}

// The notification code is not looked at, since both controls are buttons and report clicks.
void TFrmAutorunSettings::OnCommand(int id, int) {
  if (id == kShortcut) P().SetShortcut(IsChecked(fShortcut));
  if (id == kHelp) fOwner.Perform(P().OnHelpOnline());
}

void TFrmAutorunSettings::LayoutControls() {
  if (!fHelp) return;
  // ApplyFonts calls this layout right after handing out the fonts, so the heading gets its bold
  // font back each time they are made anew.
  SendMessageW(fCmd, WM_SETFONT, reinterpret_cast<WPARAM>(fOwner.Fonts().Bold()), TRUE);
  RECT c;
  GetClientRect(fHandle, &c);
  // The client width is turned back into 96-DPI units because Place scales what it is given. At
  // 144 DPI a width of 960 pixels becomes 640, and the labels get 640 - 48 = 592.
  const int width = MulDiv(c.right, 96, Dpi()) - 48;
  PlaceBox(fShortcut, 24, 28, 22);
  Place(fCmd, 24, 80, width, 22);
  Place(fCmdInfo, 24, 108, width, 72);
  Place(fHelp, 24, 186, 160, 24);
}

// --- User ----------------------------------------------------------------

void TFrmUsers::CreateControls() {
  fInfo = ui::CreateLabel(fHandle, Translate(tx::kUsersInfo), L"lblinfo", SS_LEFT | SS_NOPREFIX);
  fCurrent = Radio(kCurrent, Translate(tx::kCurrentUser), L"rdcuser", true);
  fAll = Radio(kAll, Translate(tx::kAllUsers), L"rdauser", false);
  fSelected = Radio(kSelected, Translate(tx::kSelectedUsers), L"rdusers", false);
  // WS_GROUP on the list ends the group of radio buttons begun by fCurrent, so the arrow keys stay
  // among the three choices.
  fList = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, 0, 0,
                          10, 10, fHandle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUserList)), GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(fList, L"lstUser");
  ListView_SetExtendedListViewStyle(fList, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH;
  col.cx = Scale(300);
  ListView_InsertColumn(fList, 0, &col);
}

void TFrmUsers::Render() {
  fRendering = true;
  const TUsersState& u = P().Users();
  // As long as the number of users is the same the rows stay, so ticking a box does not scroll the
  // list back to its top.
  if (ListView_GetItemCount(fList) != static_cast<int>(u.Rows.size())) {
    ListView_DeleteAllItems(fList);
    for (std::size_t i = 0; i < u.Rows.size(); ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.pszText = const_cast<wchar_t*>(u.Rows[i].Name.c_str());
      ListView_InsertItem(fList, &item);
    }
  }
  for (std::size_t i = 0; i < u.Rows.size(); ++i) ListView_SetCheckState(fList, static_cast<int>(i), u.Rows[i].Checked);
  SetChecked(fCurrent, u.Choice == TUserChoice::CurrentOnly);
  SetChecked(fAll, u.Choice == TUserChoice::All);
  SetChecked(fSelected, u.Choice == TUserChoice::Selected);
  EnableWindow(fAll, u.AllEnabled);
  EnableWindow(fSelected, u.SelectedEnabled);
  // Whether the list can be used depends on the choice above it, so it is set on every render
  // together with the radio buttons.
  EnableWindow(fList, u.ListEnabled);
  fRendering = false;
}

void TFrmUsers::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  if (id == kCurrent) P().ChooseUsers(TUserChoice::CurrentOnly);
  else if (id == kAll) P().ChooseUsers(TUserChoice::All);
  else if (id == kSelected) P().ChooseUsers(TUserChoice::Selected);
  else return;
  // A new choice can alter the ticks and the enabled state of the list, so everything is drawn
  // again.
  Render();
}

LRESULT TFrmUsers::OnNotify(const NMHDR& n) {
  const int row = ToggledRow(n, fList);
  if (row < 0) return 0;
  // The list view has already flipped the box by the time this arrives. The presenter decides
  // whether the change stands, and the Render after it puts the box back to the presenter's state.
  P().SetUserChecked(row, ListView_GetCheckState(fList, row) != 0);
  Render();   // the current user's row and a disabled list do not change
  return 0;
}

void TFrmUsers::LayoutControls() {
  if (!fList) return;
  RECT c;
  GetClientRect(fHandle, &c);
  const int w = MulDiv(c.right, 96, Dpi()), h = MulDiv(c.bottom, 96, Dpi());
  Place(fInfo, 24, 20, w - 48, 22);
  PlaceBox(fCurrent, 24, 50, 22);
  PlaceBox(fAll, 24, 76, 22);
  PlaceBox(fSelected, 24, 102, 22);
  // On a page of 640 by 346 at 96 DPI the list is 572 wide and 200 high and ends at 330, 16 above
  // the page's lower edge. It is indented 20 units from the radio buttons, as it belongs to the
  // last of them.
  Place(fList, 44, 130, w - 68, h - 146);
  // The column is 32 units narrower than the list, 540 against 572, which leaves room for the
  // border and a vertical scroll bar.
  ListView_SetColumnWidth(fList, 0, Scale(w - 100));
}

}  // namespace hw
