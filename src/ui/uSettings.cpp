/*
 * Runs the modal settings window, which hosts one child page at a time between a row of page
 * buttons and the Ok/Cancel foot. A page is built on its first visit and then kept, and it is
 * rendered from the shared presenter each time it is shown. Button presses go to the presenter,
 * which answers with a list of actions that Perform carries out; closing is one of those actions.
 * ShowSettings wraps the whole run and reads the outcome from the presenter before the window
 * object goes.
 */
#include "ui/uSettings.h"

#include <commdlg.h>

#include "frontend/SettingsTexts.h"
#include "registry/UserList.h"
#include "shell/Language.h"
#include "shell/Processes.h"
#include "shell/SystemFlags.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Layout.h"
#include "ui/kit/MessageDlg.h"
#include "ui/kit/Theme.h"
#include "ui/uSettingsPages.h"

namespace hw {
namespace {

namespace tx = settings_texts;

// The order has to follow the page values, because one index picks the name here, the caption in
// kPageButtons and the slot in fPages.
constexpr const wchar_t* kPageButtonNames[kSettingsPageCount] = {L"btnGeneral", L"btnArea", L"btnAutoRun",
                                                                 L"btnExclusion", L"btnUser"};
// Design size of the client area (96-DPI units).
constexpr int kDesignW = 640, kDesignH = 450, kBarH = 48, kFootH = 56;

std::wstring PickTextFileWithDialog(HWND owner, bool save) {
  wchar_t file[MAX_PATH] = L"";
  // "Text file|*.txt" as the common dialog takes it: pairs ending in two NULs.
  std::wstring filter = Translate(tx::kTextFilter);
  filter += L'\0';
  filter += L"*.txt";
  // This NUL ends the pattern, and the terminator behind c_str() supplies the second one that
  // closes the list. They are added as single characters because appending a string literal would
  // stop at its first NUL.
  filter += L'\0';
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrDefExt = L"txt";
  // OFN_NOCHANGEDIR keeps the dialog from moving the process's current directory to the folder the
  // user browsed to.
  ofn.Flags = OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const BOOL picked = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  return picked ? std::wstring(file) : std::wstring();
}

std::unique_ptr<TSettingsFrame> MakePage(TSettingsPage page, TFrmSettings& owner) {
  switch (page) {
    case TSettingsPage::General: return std::make_unique<TFrmGeneral>(owner);
    case TSettingsPage::Area: return std::make_unique<TFrmCustom>(owner);
    case TSettingsPage::AutoRun: return std::make_unique<TFrmAutorunSettings>(owner);
    case TSettingsPage::Exclusion: return std::make_unique<TFrmExclusion>(owner);
    case TSettingsPage::User: return std::make_unique<TFrmUsers>(owner);
  }
  // Reached only for a value outside the cases above. ShowPage checks the range first because it
  // uses the new page at once.
  return nullptr;
}

}  // namespace

TFrmSettings::TFrmSettings(TConfig& config, TCheckTypeManager& categories, std::vector<TUserInfo>& users,
                           bool isAdmin, TSettingsHooks hooks)
    : fPresenter(config, categories, users, isAdmin), fHooks(std::move(hooks)) {
  // A missing picker is filled in here, so the exclusion page can call it without a test.
  // CheckForUpdate gets no default and is tested in Perform instead.
  if (!fHooks.PickTextFile) fHooks.PickTextFile = PickTextFileWithDialog;
}

TFrmSettings::~TFrmSettings() {
  // The pages are children: they go before the window does.
  if (fHandle) DestroyWindow(fHandle);
}

bool TFrmSettings::Create(HWND owner) {
  RegisterWindowClass(kSettingsWindowClass);
  if (!CreateWindowFor(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kSettingsWindowClass, Translate(tx::kCaption),
                       WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0, kDesignW, kDesignH, owner))
    return false;
  SetClientSize(kDesignW, kDesignH);
  for (int i = 0; i < kSettingsPageCount; ++i)
    fPageButtons[i] = ui::CreateButton(fHandle, kFirstPageButton + i, Translate(tx::kPageButtons[i]),
                                       kPageButtonNames[i], ui::TButtonKind::Page);
  fOk = ui::CreateButton(fHandle, kBtnOk, Translate(tx::kOk), L"btnOk", ui::TButtonKind::Accent);
  fCancel = ui::CreateButton(fHandle, kBtnCancel, Translate(tx::kCancel), L"btnCancel");
  // The fonts must exist before the first page is built, because a page applies its owner's fonts
  // while it is being created. No page exists yet, so this call reaches only the window's own
  // controls.
  DpiChanged();
  ShowPage(TSettingsPage::General);
  LayoutControls();
  ui::ApplyTheme(fHandle);
  return true;
}

// Page values count from 1 and the arrays from 0, so the page with value 2 sits at index 1. A
// value out of range gives null.
HWND TFrmSettings::PageButton(TSettingsPage page) const {
  const int i = static_cast<int>(page) - 1;
  return i >= 0 && i < kSettingsPageCount ? fPageButtons[i] : nullptr;
}

HWND TFrmSettings::PageWindow(TSettingsPage page) const {
  const int i = static_cast<int>(page) - 1;
  return i >= 0 && i < kSettingsPageCount && fPages[i] ? fPages[i]->Handle() : nullptr;
}

// The area left between bar and foot. At 96 DPI a 640 by 450 client area gives top 48 and bottom
// 450 - 56 = 394, so a page is 346 high.
RECT TFrmSettings::PageRect() const {
  RECT c;
  GetClientRect(fHandle, &c);
  return {0, Scale(kBarH), c.right, c.bottom - Scale(kFootH)};
}

void TFrmSettings::ShowPage(TSettingsPage page) {
  const int index = static_cast<int>(page) - 1;
  if (index < 0 || index >= kSettingsPageCount) return;
  fPresenter.ShowPage(page);
  // The lock lasts until the function returns, so hiding, building, moving and showing the pages
  // all happen under it.
  ui::TRedrawLock lock(fHandle);
  for (auto& p : fPages)
    if (p) ShowWindow(p->Handle(), SW_HIDE);
  auto& frame = fPages[index];
  // The first visit builds the page; later visits reuse its window. The theme is applied again
  // because the new page has just added controls to the window.
  if (!frame) {
    frame = MakePage(page, *this);
    frame->Create(fHandle);
    ui::ApplyTheme(fHandle);
  }
  // Rendering comes before ShowWindow, so the page appears with the presenter's present state and
  // not with what it held at the last visit.
  frame->Render();
  const RECT r = PageRect();
  MoveWindow(frame->Handle(), r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
  ShowWindow(frame->Handle(), SW_SHOW);
  for (int i = 0; i < kSettingsPageCount; ++i) ui::SetButtonSelected(fPageButtons[i], i == index);
}

// Actions run in list order, so a message placed before Close is shown while the window is still
// there to own it. The Ok flag of Close decides the result that ShowSettings compares with IDOK.
void TFrmSettings::Perform(const TSettingsActions& actions) {
  for (const auto& a : actions) {
    switch (a.Kind) {
      case TSettingsActionKind::ShowError:
        ui::ShowMessageDlg(ui::mtError, a.Text, ui::mbOK, fHandle);
        break;
      case TSettingsActionKind::ShowInformation:
        ui::ShowMessageDlg(ui::mtInformation, a.Text, ui::mbOK, fHandle);
        break;
      case TSettingsActionKind::OpenAddress:
        ShellOpen(reinterpret_cast<std::uintptr_t>(fHandle), a.Text);
        break;
      case TSettingsActionKind::CheckForUpdate:
        if (fHooks.CheckForUpdate) fHooks.CheckForUpdate();
        break;
      case TSettingsActionKind::Close:
        EndModal(a.Ok ? IDOK : IDCANCEL);
        break;
    }
  }
}

void TFrmSettings::DpiChanged() {
  fFonts.Make(Dpi());
  fFonts.ApplyTo(fHandle);
  // Built pages, hidden ones included, take the new fonts and lay themselves out again. Pages
  // built later pick the fonts up in their own Create.
  for (auto& p : fPages)
    if (p) p->ApplyFonts();
}

void TFrmSettings::LayoutControls() {
  if (!fOk) return;
  RECT c;
  GetClientRect(fHandle, &c);
  const int m = Scale(12);
  const RECT bar{m, Scale(8), c.right - m, Scale(kBarH) - Scale(4)};
  // Five cells of 110 with four gaps of 4 take 566 units, which fits the 640 - 2 * 12 = 616 units
  // of the bar.
  const auto cells = ui::Row(bar, {Scale(110), Scale(110), Scale(110), Scale(110), Scale(110)}, Scale(4));
  for (int i = 0; i < kSettingsPageCount; ++i) {
    const RECT& r = cells[static_cast<std::size_t>(i)];
    MoveWindow(fPageButtons[i], r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  // The buttons are centred in the foot: at 96 DPI and a height of 450, y is 450 - 56 + (56 - 30)
  // / 2 = 407.
  const int bw = Scale(96), bh = Scale(30), y = c.bottom - Scale(kFootH) + (Scale(kFootH) - bh) / 2;
  MoveWindow(fCancel, c.right - m - bw, y, bw, bh, TRUE);
  MoveWindow(fOk, c.right - m - 2 * bw - Scale(8), y, bw, bh, TRUE);
  const RECT r = PageRect();
  for (auto& p : fPages)
    if (p) MoveWindow(p->Handle(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void TFrmSettings::Shown() { SetFocus(fPageButtons[0]); }

LRESULT TFrmSettings::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= kFirstPageButton && id < kFirstPageButton + kSettingsPageCount) {
        // Turns the button id back into a page value: id 103 gives 103 - 101 + 1 = 3.
        ShowPage(static_cast<TSettingsPage>(id - kFirstPageButton + 1));
        return 0;
      }
      if (id == kBtnOk) {
        // Ok does not close the window by itself. It stays open unless the presenter's answer
        // contains a Close action.
        Perform(fPresenter.OnOk());
        return 0;
      }
      if (id == kBtnCancel) {   // the button, Esc and the frame's close alike
        Perform(fPresenter.OnCancel());
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      Perform(fPresenter.OnCancel());
      return 0;
    case WM_PAINT: {
      // A line under the page buttons and one above Ok and Cancel.
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(fHandle, &ps);
      const RECT r = PageRect();
      // Both lines lie just outside the page rectangle, at rows 47 and 394 in the 96-DPI example,
      // so the page window does not cover them.
      RECT top{0, r.top - 1, r.right, r.top}, bottom{0, r.bottom, r.right, r.bottom + 1};
      FillRect(dc, &top, ui::ThemeBrush(ui::CurrentTheme().Border));
      FillRect(dc, &bottom, ui::ThemeBrush(ui::CurrentTheme().Border));
      EndPaint(fHandle, &ps);
      return 0;
    }
    case DM_GETDEFID:
      // The dialog keyboard handling asks for the default button with this message when Enter is
      // pressed. This is not a system dialog, so the window has to name Ok itself.
      return MAKELRESULT(kBtnOk, DC_HASDEFID);
    default:
      break;
  }
  return ui::TModalWindow::HandleMessage(message, wParam, lParam);
}

bool ShowSettings(HWND owner, TConfig& config, const TSettingsHooks& hooks, bool& categoriesChanged) {
  TFrmSettings settings(config, CheckTypes(), UserList(), Flags().isAdmin, hooks);
  // Cleared before anything can fail, so the caller finds false after a failed Create as well as
  // after Cancel. The return value is false in both cases too.
  categoriesChanged = false;
  if (!settings.Create(owner)) return false;
  const bool ok = settings.ShowModal(owner) == IDOK;
  categoriesChanged = ok && settings.Presenter().CategoriesChanged();
  return ok;
}

}  // namespace hw
