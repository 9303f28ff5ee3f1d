#pragma once
// Placing controls without fixed pixel positions: each control is given a
// place in 96-DPI units against a design client size, with anchors that say
// which edges follow the parent when it grows; rows and columns share out a
// strip among items. Apply() scales by the window's DPI, so a window keeps
// its proportions at any DPI and is laid out again after WM_DPICHANGED.
// Window thread only.
#include <windows.h>

#include <vector>

namespace hw::ui {

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8, akAll = 15 };

class TLayout {
 public:
  // The client size the places below were designed for (96-DPI units).
  void SetDesignSize(int width, int height) { fDesignW = width, fDesignH = height; }
  void Add(HWND control, RECT place, unsigned anchors = akLeft | akTop);
  void Clear() { fItems.clear(); }
  // Moves every control for the parent's current client size.
  void Apply(HWND parent, int dpi) const;

 private:
  struct Item {
    HWND control;
    RECT place;
    unsigned anchors;
  };
  std::vector<Item> fItems;
  int fDesignW = 0, fDesignH = 0;
};

// A strip cut into items left to right (a row) or top to bottom (a column):
// sizes > 0 are fixed, 0 shares the rest equally; `gap` between items.
std::vector<RECT> Row(RECT strip, const std::vector<int>& widths, int gap);
std::vector<RECT> Column(RECT strip, const std::vector<int>& heights, int gap);

}  // namespace hw::ui
