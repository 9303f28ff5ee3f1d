/*
 * Builds an image list by drawing each picture into a bitmap of its own and adding it with a key
 * colour as the transparent part. The category pictures come first, in id order, and the extra
 * marks follow, so the loop walks one index over both groups and moves the mark pointer only in
 * the second. One memory DC and one font serve all the pictures.
 */
#include "ui/CategoryImages.h"

#include <string>

#include "scanner/CheckTypeManager.h"
#include "scanner/ScanTypes.h"

namespace hw::ui {
namespace {

// A mark in a colour with a glyph drawn in white: the category pictures
// carry their initial on a rounded square, the marks are round.
void DrawMark(HDC dc, int size, COLORREF back, const wchar_t* glyph, HFONT font, bool round) {
  HBRUSH b = CreateSolidBrush(back);
  HGDIOBJ oldBrush = SelectObject(dc, b);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  if (round) Ellipse(dc, 1, 1, size, size);
  else RoundRect(dc, 1, 1, size, size, size / 3, size / 3);
  // The old objects go back first, because a brush must not be deleted while a DC holds it.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(b);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT r{0, 0, size, size};
  DrawTextW(dc, glyph, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
}

}  // namespace

HIMAGELIST MakeCategoryImages(int size, std::initializer_list<TPictureMark> marks) {
  const int count = kScanTypeCount + static_cast<int>(marks.size());
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, count, 0);
  if (!list) return nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // The glyph scales with the picture: size 16 gives a height of 10 pixels, size 32 gives 20.
  HFONT font = CreateFontW(-MulDiv(size, 10, 16), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY,
                           0, L"Tahoma");
  const COLORREF key = RGB(255, 0, 255);
  const TPictureMark* mark = marks.begin();
  for (int i = 0; i < count; ++i) {
    HBITMAP bmp = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, size, size};
    HBRUSH keyBrush = CreateSolidBrush(key);
    // What the mark leaves uncovered keeps the key colour and becomes transparent; without a glyph
    // that is the whole picture.
    FillRect(dc, &r, keyBrush);
    DeleteObject(keyBrush);
    if (i < kScanTypeCount) {
      // Hues spread over the categories so that neighbours differ.
      static const COLORREF hues[] = {RGB(52, 120, 198), RGB(0, 137, 123), RGB(123, 82, 171), RGB(200, 110, 20)};
      const std::wstring caption = CategoryInfo(static_cast<TScanType>(i)).caption;
      const wchar_t glyph[2] = {caption.empty() ? L'?' : caption[0], 0};
      DrawMark(dc, size, hues[i % 4], glyph, font, false);
    } else {
      if (mark->Glyph) DrawMark(dc, size, mark->Back, mark->Glyph, font, true);
      ++mark;
    }
    // The bitmap must leave the DC before the image list can read it.
    SelectObject(dc, old);
    ImageList_AddMasked(list, bmp, key);
    DeleteObject(bmp);
  }
  DeleteObject(font);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return list;
}

}  // namespace hw::ui
