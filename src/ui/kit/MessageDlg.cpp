/*
 * Builds a message box, runs it modally and answers the id of the button that ended it. Create
 * makes the window at a provisional size, then the fonts, the controls and the theme; Arrange
 * measures the text in the finished font and sets the final size. The order of the button list
 * matters to the whole dialog: its first entry gets the accent colour, the focus and the Enter
 * key. The handlers report through EndModal, which stops the loop inside ShowModal.
 */
#include "ui/kit/MessageDlg.h"

#include <algorithm>
#include <vector>

#include "shell/Language.h"
#include "shell/Localize.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Layout.h"
#include "ui/kit/Modal.h"
#include "ui/kit/Theme.h"

namespace hw::ui {
namespace {

class TMessageDlg : public TModalWindow {
 public:
  TMessageDlg(int type, std::wstring text, int buttons) : fType(type), fText(std::move(text)), fButtons(buttons) {}

  bool Create(HWND owner) {
    RegisterWindowClass(kMessageDlgClass);
    const std::wstring title = Translate(MessageBoxTitle(fType));
    if (!CreateWindowFor(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kMessageDlgClass, title,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 400, 160, owner))
      return false;
    // The fonts depend on the DPI the window got at creation, and Arrange measures with them, so
    // they are made between the two.
    fFonts.Make(Dpi());
    fIcon = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ICON, 0, 0, 32, 32, fHandle, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    const wchar_t* icons[] = {IDI_WARNING, IDI_ERROR, IDI_INFORMATION, IDI_QUESTION};
    // The icon table follows the order of TMsgType, and the mask keeps the index within 0 to 3.
    // These are shared system icons, so nothing has to destroy them.
    SendMessageW(fIcon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, icons[fType & 3])), 0);
    fLabel = CreateLabel(fHandle, fText, L"lblmessage", SS_LEFT | SS_NOPREFIX);
    struct B {
      int id;
      const TText& text;
      const wchar_t* name;
    };
    // B holds a reference to its text, so the caption must outlive the button list.
    static const TText kCancel{L"Translation", L"FrmRegClean.btncancel.Caption", L"Cancel"};
    std::vector<B> buttons;
    if (fButtons == mbYesNo || fButtons == mbYesNoCancel) {
      buttons.push_back({IDYES, texts::kButtonYes, L"btnyes"});
      buttons.push_back({IDNO, texts::kButtonNo, L"btnno"});
    } else {
      buttons.push_back({IDOK, texts::kButtonOK, L"btnok"});
    }
    // Cancel goes in last and so is not the first button: mbYesNoCancel gives Yes, No, Cancel.
    if (fButtons == mbOKCancel || fButtons == mbYesNoCancel) buttons.push_back({IDCANCEL, kCancel, L"btncancel"});
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      HWND b = CreateButton(fHandle, buttons[i].id, Translate(buttons[i].text), buttons[i].name,
                            i == 0 ? TButtonKind::Accent : TButtonKind::Normal);
      fButtonHandles.push_back(b);
    }
    fFonts.ApplyTo(fHandle);
    Arrange();
    ApplyTheme(fHandle);
    return true;
  }

  void Shown() override {
    if (!fButtonHandles.empty()) SetFocus(fButtonHandles[0]);
  }

 protected:
  // The base class uses this for the frame's close, for Esc without a Cancel button, and as the
  // result before a button is pressed. A Yes/No box has no Cancel to report, so closing it counts
  // as No.
  int CancelResult() const override {
    switch (fButtons) {
      case mbYesNo: return IDNO;
      case mbOK: return IDOK;
      default: return IDCANCEL;
    }
  }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      const int id = LOWORD(wParam);
      // An IDOK without a control handle comes from the keyboard, not from a click. A Yes/No box
      // has no OK button, so the id is replaced by that of the first button and the caller gets
      // IDYES.
      if (id == IDOK && lParam == 0 && HIWORD(wParam) == 0) {   // Enter: the first button
        EndModal(GetDlgCtrlID(fButtonHandles[0]));
        return 0;
      }
      if (id == IDYES || id == IDNO || id == IDOK || id == IDCANCEL) {
        // IDCANCEL without a control falls through to the base class, which asks CancelResult; in
        // a Yes/No box Esc therefore ends with IDNO.
        if (lParam != 0 || id != IDCANCEL) {
          EndModal(id);
          return 0;
        }
      }
    }
    if (message == DM_GETDEFID) return MAKELRESULT(GetDlgCtrlID(fButtonHandles[0]), DC_HASDEFID);
    return TModalWindow::HandleMessage(message, wParam, lParam);
  }

  // Only the fonts change here. The window procedure then applies the rectangle Windows suggests
  // and lays out again, so the text is not measured anew.
  void DpiChanged() override {
    fFonts.Make(Dpi());
    fFonts.ApplyTo(fHandle);
  }
  void LayoutControls() override {
    // A WM_SIZE during creation arrives before the controls exist.
    if (!fLabel) return;
    RECT c;
    GetClientRect(fHandle, &c);
    const int margin = Scale(16), icon = Scale(32), buttonH = Scale(30), buttonW = Scale(88);
    const int textLeft = margin + icon + Scale(12);
    MoveWindow(fIcon, margin, margin, icon, icon, TRUE);
    MoveWindow(fLabel, textLeft, margin, c.right - textLeft - margin, c.bottom - margin * 3 - buttonH, TRUE);
    const int n = static_cast<int>(fButtonHandles.size());
    // The strip is exactly as wide as the buttons and their gaps, against the right margin: three
    // buttons at 96 DPI take 3 * 88 + 2 * 8 = 280 pixels.
    const RECT strip{c.right - margin - n * buttonW - (n - 1) * Scale(8), c.bottom - margin - buttonH, c.right - margin,
                     c.bottom - margin};
    const auto places = Row(strip, std::vector<int>(static_cast<std::size_t>(n), 0), Scale(8));
    for (int i = 0; i < n; ++i) {
      const RECT& r = places[static_cast<std::size_t>(i)];
      MoveWindow(fButtonHandles[static_cast<std::size_t>(i)], r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
  }

 private:
  // The box grows with its text, up to a readable line length.
  void Arrange() {
    HDC dc = GetDC(fHandle);
    HGDIOBJ old = SelectObject(dc, fFonts.Normal());
    RECT text{0, 0, Scale(420), 0};
    // DT_CALCRECT draws nothing: it shrinks the rectangle to the text, wrapped at 420 scaled
    // pixels, and sets its height.
    DrawTextW(dc, fText.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(fHandle, dc);
    const int margin = Scale(16);
    const int n = static_cast<int>(fButtonHandles.size());
    const int buttons = n * Scale(88) + (n - 1) * Scale(8);
    // The 44 is the icon (32) plus the gap (12) of LayoutControls; keep them in step. At 96 DPI a
    // 200 x 16 text with Yes and No needs max(276, 216) = 276, raised to 300 below, and a height
    // of 48 + 32 + 30 = 110.
    const int width = std::max<int>(margin * 2 + Scale(44) + text.right, margin * 2 + buttons);
    const int height = margin * 3 + std::max<int>(text.bottom, Scale(32)) + Scale(30);
    RECT frame{0, 0, std::max(width, Scale(300)), height};
    AdjustWindowRectEx(&frame, GetWindowLongW(fHandle, GWL_STYLE), FALSE, GetWindowLongW(fHandle, GWL_EXSTYLE));
    SetWindowPos(fHandle, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // SetWindowPos sends WM_SIZE only when the size changes, so the controls are placed
    // explicitly.
    LayoutControls();
  }

  int fType;
  std::wstring fText;
  int fButtons;
  TFonts fFonts;
  HWND fIcon = nullptr, fLabel = nullptr;
  std::vector<HWND> fButtonHandles;
};

}  // namespace

// An unknown type is shown as information. The answer 0, which is no button's id, means the window
// could not be created.
int ShowMessageDlg(int msgType, const std::wstring& text, int buttons, HWND owner) {
  if (msgType < 0 || msgType > 3) msgType = mtInformation;
  TMessageDlg dlg(msgType, text, buttons);
  if (!dlg.Create(owner)) return 0;
  const int result = dlg.ShowModal(owner);
  return result;
}

}  // namespace hw::ui
