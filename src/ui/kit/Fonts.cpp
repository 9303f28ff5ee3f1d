/*
 * Builds a window's four fonts from the language settings and measures text with them. TFonts owns
 * the handles: Make deletes the old set first, so ApplyTo has to follow each Make, or controls
 * keep deleted fonts.
 */
#include "ui/kit/Fonts.h"

#include <algorithm>
#include <string>

#include "shell/Language.h"

namespace hw::ui {
namespace {

HFONT MakeFont(int dpi, int points, int weight) {
  LOGFONTW lf{};
  // A negative height asks for character height without internal leading: 9 points give -12 at 96
  // DPI and -18 at 144.
  lf.lfHeight = -MulDiv(points, dpi, 72);
  lf.lfWeight = weight;
  const std::wstring face = Languages().FontFace();
  lstrcpynW(lf.lfFaceName, face.empty() ? L"Tahoma" : face.c_str(), LF_FACESIZE);
  const int charset = Languages().FontCharset();
  lf.lfCharSet = static_cast<BYTE>(charset < 0 ? DEFAULT_CHARSET : charset);
  lf.lfQuality = CLEARTYPE_QUALITY;
  return CreateFontIndirectW(&lf);
}

BOOL CALLBACK SetChildFont(HWND child, LPARAM font) {
  SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  return TRUE;
}

}  // namespace

void TFonts::Free() {
  for (HFONT* f : {&fNormal, &fBold, &fTitle, &fBig}) {
    // Cleared after deletion, so a repeated Free does nothing.
    if (*f) DeleteObject(*f);
    *f = nullptr;
  }
}

void TFonts::Make(int dpi) {
  Free();
  const int points = std::max(Languages().FontSize(), 9);
  fNormal = MakeFont(dpi, points, FW_NORMAL);
  fBold = MakeFont(dpi, points, FW_BOLD);
  fTitle = MakeFont(dpi, points + 3, FW_BOLD);
  fBig = MakeFont(dpi, points + 8, FW_BOLD);
}

// The enumeration reaches nested children too, so a control wanting another font must get it
// afterwards.
void TFonts::ApplyTo(HWND parent) const { EnumChildWindows(parent, SetChildFont, reinterpret_cast<LPARAM>(fNormal)); }

SIZE TextExtent(HWND window, HFONT font, const wchar_t* text, int length) {
  SIZE s{0, 0};
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, font);
  GetTextExtentPoint32W(dc, text, length < 0 ? lstrlenW(text) : length, &s);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return s;
}

}  // namespace hw::ui
