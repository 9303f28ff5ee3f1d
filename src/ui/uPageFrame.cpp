/*
 * Builds a page in fixed steps: the texts are stored first because the controls are made from
 * them, then come translation and layout. These steps are virtual, so a derived page's own
 * versions run inside Create. Fonts are not part of it and arrive through SetFonts.
 */
#include "ui/uPageFrame.h"

#include "shell/Language.h"
#include "ui/kit/Localize.h"
#include "ui/kit/Theme.h"

namespace hw {

bool TPageFrame::Create(HWND parent, const wchar_t* windowName, const TText& title, const wchar_t* infoName,
                        const TText& info) {
  if (!TPanel::Create(parent, windowName)) return false;
  fWindowName = windowName;
  fTitleText = title;
  fInfoText = info;
  fInfoName = infoName;
  CreateControls();
  Retranslate();
  LayoutControls();
  return true;
}

void TPageFrame::CreateControls() {
  fPicture = ui::CreateStatusPicture(fHandle, L"imgstatus");
  fTitle = ui::CreateLabel(fHandle, Translate(fTitleText), L"lbltitle", SS_LEFT | SS_NOPREFIX);
  fInfo = ui::CreateLabel(fHandle, std::wstring(fInfoText.English), fInfoName, SS_LEFT | SS_NOPREFIX);
}

void TPageFrame::SetFonts(const ui::TFonts& fonts) {
  fonts.ApplyTo(fHandle);
  SendMessageW(fTitle, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Big()), TRUE);
}

void TPageFrame::Retranslate() {
  ui::LocalizeWindow(fHandle, fWindowName.c_str(), false);
  // The title is the page button's caption, kept under the main window's key.
  SetWindowTextW(fTitle, Translate(fTitleText).c_str());
}

void TPageFrame::Restyle() { InvalidateRect(fHandle, nullptr, TRUE); }

void TPageFrame::LayoutControls() {
  // A page that makes its own controls without the base version leaves fTitle null, so there is
  // nothing to place.
  if (!fTitle) return;
  RECT c;
  GetClientRect(fHandle, &c);
  const int m = Scale(32), pic = Scale(96);
  MoveWindow(fPicture, m, m, pic, pic, TRUE);
  // With a client width of 800 at 96 DPI, left is 32 + 96 + 24 = 152 and the title gets 800 - 152
  // - 32 = 616.
  const int left = m + pic + Scale(24);
  MoveWindow(fTitle, left, m + Scale(10), c.right - left - m, Scale(36), TRUE);
  MoveWindow(fInfo, left, m + Scale(52), c.right - left - m, Scale(44), TRUE);
}

}  // namespace hw
