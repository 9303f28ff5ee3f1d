#pragma once
// The pictures of the scan categories, one image list source for the
// cleaner page's tree and the settings window's Area list: one picture per
// category id in id order, so a category's `image` is its index. Window
// thread only.
#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

namespace hw::ui {

// A round mark after the category pictures: a glyph in white on `Back`;
// without a glyph, an empty picture.
struct TPictureMark {
  COLORREF Back = 0;
  const wchar_t* Glyph = nullptr;
};

// A new image list of `size` pixels: the category pictures, then `marks`
// in order. The caller destroys it.
HIMAGELIST MakeCategoryImages(int size, std::initializer_list<TPictureMark> marks = {});

}  // namespace hw::ui
