/*
 * Builds a modal Yes/No window with a question above a read-only, scrolling listing of the
 * preview's lines. AskRestorePreview keeps the window object on the stack, runs it and turns the
 * id passed to EndModal into a bool, so a window that could not be created counts as No. Create
 * makes the children first and then applies fonts, layout and theme, because those three work on
 * controls that already exist.
 */
#include "ui/uRestorePreview.h"

#include "shell/Language.h"
#include "shell/Localize.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Modal.h"
#include "ui/kit/Theme.h"

namespace hw {
namespace {

class TFrmRestorePreview : public ui::TModalWindow {
 public:
  bool Create(HWND owner, const std::wstring& question, const TRegFilePreview& preview) {
    RegisterWindowClass(kRestorePreviewWindowClass);
    if (!CreateWindowFor(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kRestorePreviewWindowClass,
                         Translate(texts::kConfirm), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 560,
                         400, owner))
      return false;
    SetClientSize(560, 400);
    fQuestion = ui::CreateLabel(fHandle, question, L"lblquestion", SS_LEFT | SS_NOPREFIX);
    std::wstring text;
    for (const std::wstring& line : preview.lines) text += line + L"\r\n";
    // A cut-off preview ends in a row of dots, so the user can tell that the listing is not
    // complete.
    if (preview.truncated) text += L"...\r\n";
    fLines = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", text.c_str(),
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY |
                                 ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                             0, 0, 10, 10, fHandle, nullptr, GetModuleHandleW(nullptr), nullptr);
    ui::SetControlName(fLines, L"memlines");
    fYes = ui::CreateButton(fHandle, IDYES, Translate(texts::kButtonYes), L"btnyes", ui::TButtonKind::Accent);
    fNo = ui::CreateButton(fHandle, IDNO, Translate(texts::kButtonNo), L"btnno");
    fFonts.Make(Dpi());
    fFonts.ApplyTo(fHandle);
    LayoutControls();
    ui::ApplyTheme(fHandle);
    return true;
  }

 protected:
  int CancelResult() const override { return IDNO; }
  // Focus starts on No, so a Space pressed by reflex declines the restore.
  void Shown() override { SetFocus(fNo); }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDYES || LOWORD(wParam) == IDNO)) {
      EndModal(LOWORD(wParam));
      return 0;
    }
    return ui::TModalWindow::HandleMessage(message, wParam, lParam);
  }
  void DpiChanged() override {
    fFonts.Make(Dpi());
    fFonts.ApplyTo(fHandle);
  }
  void LayoutControls() override {
    // fNo is created last, so while it is null the set of children is incomplete and nothing is
    // placed.
    if (!fNo) return;
    RECT c;
    GetClientRect(fHandle, &c);
    const int m = Scale(14), bw = Scale(88), bh = Scale(30);
    MoveWindow(fQuestion, m, m, c.right - 2 * m, Scale(36), TRUE);
    // With a 560 by 400 client area at 96 DPI the listing starts at 14 + 42 = 56 and is 400 - 14 -
    // 30 - 12 - 56 = 288 high. It ends at 344, 12 above the buttons.
    MoveWindow(fLines, m, m + Scale(42), c.right - 2 * m, c.bottom - m - bh - Scale(12) - (m + Scale(42)), TRUE);
    MoveWindow(fNo, c.right - m - bw, c.bottom - m - bh, bw, bh, TRUE);
    MoveWindow(fYes, c.right - m - 2 * bw - Scale(8), c.bottom - m - bh, bw, bh, TRUE);
  }

 private:
  ui::TFonts fFonts;
  HWND fQuestion = nullptr, fLines = nullptr, fYes = nullptr, fNo = nullptr;
};

}  // namespace

bool AskRestorePreview(HWND owner, const std::wstring& question, const TRegFilePreview& preview) {
  TFrmRestorePreview dlg;
  return dlg.Create(owner, question, preview) && dlg.ShowModal(owner) == IDYES;
}

}  // namespace hw
