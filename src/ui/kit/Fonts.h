#pragma once
// The fonts of one window at its DPI: the language file's face and size
// (Tahoma 8 without one, never below 9 points on screen so that high-DPI
// and dark screens stay readable), a bold one, a title and a big one.
// Window thread only.
#include <windows.h>

namespace hw::ui {

class TFonts {
 public:
  ~TFonts() { Free(); }
  void Make(int dpi);
  HFONT Normal() const { return fNormal; }
  HFONT Bold() const { return fBold; }
  HFONT Title() const { return fTitle; }
  HFONT Big() const { return fBig; }
  // Sets the normal font on every child of `parent`.
  void ApplyTo(HWND parent) const;

 private:
  void Free();
  HFONT fNormal = nullptr, fBold = nullptr, fTitle = nullptr, fBig = nullptr;
};

// The size of a text in a font (pixels).
SIZE TextExtent(HWND window, HFONT font, const wchar_t* text, int length = -1);

}  // namespace hw::ui
