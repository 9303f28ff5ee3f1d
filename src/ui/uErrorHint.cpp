/*
 * Shows an error message with a link and one button. Create takes the default texts, replaces the
 * link and button texts the caller supplied, and builds and lays out the controls. ShowErrorHint
 * then runs the dialog modally; if the window cannot be created it returns without showing
 * anything.
 */
#include "ui/uErrorHint.h"

#include "frontend/SmallWindows.h"
#include "shell/Processes.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Modal.h"
#include "ui/kit/Theme.h"

namespace hw {
namespace {

constexpr int kLinkId = 300;

class TfrmErrorHintDlg : public ui::TOkDialog {
 public:
  bool Create(HWND owner, const std::wstring& message, const std::wstring& linkText, const std::wstring& buttonText) {
    // The defaults come first, so an empty argument leaves them standing. LinkAddress is not
    // replaced here: another link text still opens the same address.
    fTexts = ErrorHintTexts();
    if (!linkText.empty()) fTexts.Link = linkText;
    if (!buttonText.empty()) fTexts.Button = buttonText;
    RegisterWindowClass(kErrorHintWindowClass);
    if (!CreateWindowFor(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kErrorHintWindowClass, fTexts.Caption,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 420, 180, owner))
      return false;
    SetClientSize(420, 180);
    fPicture = ui::CreateStatusPicture(fHandle, L"imgerror");
    ui::SetPictureState(fPicture, 2);
    fMessage = ui::CreateLabel(fHandle, message, L"lblmsg", SS_LEFT | SS_NOPREFIX);
    fLink = ui::CreateButton(fHandle, kLinkId, fTexts.Link, L"lbllink", ui::TButtonKind::Link);
    // The handle is stored twice: fOkButton for the base dialog, and fOk so that LayoutControls
    // can tell that the controls exist.
    fOk = fOkButton = ui::CreateButton(fHandle, IDOK, fTexts.Button, L"btnok", ui::TButtonKind::Accent);
    fFonts.Make(Dpi());
    fFonts.ApplyTo(fHandle);
    LayoutControls();
    ui::ApplyTheme(fHandle);
    return true;
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && LOWORD(wParam) == kLinkId) {
      // The link does not end the dialog; it stays open behind whatever the address opens.
      ShellOpen(reinterpret_cast<std::uintptr_t>(fHandle), fTexts.LinkAddress);
      return 0;
    }
    return ui::TOkDialog::HandleMessage(message, wParam, lParam);
  }
  void DpiChanged() override {
    fFonts.Make(Dpi());
    fFonts.ApplyTo(fHandle);
  }
  void LayoutControls() override {
    if (!fOk) return;
    RECT c;
    GetClientRect(fHandle, &c);
    // With no scaling, left is 16 + 48 + 14 = 78, so a client width of 420 leaves 326 for the
    // message.
    const int m = Scale(16), pic = Scale(48), left = m + pic + Scale(14);
    MoveWindow(fPicture, m, m, pic, pic, TRUE);
    MoveWindow(fMessage, left, m, c.right - left - m, Scale(60), TRUE);
    // The offset of 66 is the message's height of 60 plus a gap of 6; the two must change
    // together.
    MoveWindow(fLink, left, m + Scale(66), c.right - left - m, Scale(24), TRUE);
    MoveWindow(fOk, c.right - m - Scale(88), c.bottom - m - Scale(30), Scale(88), Scale(30), TRUE);
  }

 private:
  TErrorHintTexts fTexts;
  ui::TFonts fFonts;
  HWND fPicture = nullptr, fMessage = nullptr, fLink = nullptr, fOk = nullptr;
};

}  // namespace

void ShowErrorHint(HWND owner, const std::wstring& message, const std::wstring& linkText,
                   const std::wstring& buttonText) {
  TfrmErrorHintDlg dlg;
  if (dlg.Create(owner, message, linkText, buttonText)) dlg.ShowModal(owner);
}

}  // namespace hw
