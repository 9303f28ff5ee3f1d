/*
 * Turns design places into window positions. TLayout stores each control's 96-DPI rectangle and
 * anchors, and Apply stretches or shifts them by the client's growth before scaling to pixels. Row
 * and Column cut strips through Share and do no scaling themselves.
 */
#include "ui/kit/Layout.h"

namespace hw::ui {
namespace {

// With total 300, sizes {100, 0, 0} and gap 10, 180 remain and each share is 90. A division
// remainder stays unused at the end, and shares become 0 when the fixed sizes leave no room.
std::vector<int> Share(int total, const std::vector<int>& sizes, int gap) {
  int fixed = 0, shares = 0;
  for (int s : sizes) (s > 0 ? fixed += s : ++shares);
  const int gaps = sizes.empty() ? 0 : gap * static_cast<int>(sizes.size() - 1);
  const int rest = total - fixed - gaps;
  std::vector<int> out;
  for (int s : sizes) out.push_back(s > 0 ? s : (shares ? (rest > 0 ? rest / shares : 0) : 0));
  return out;
}

}  // namespace

void TLayout::Add(HWND control, RECT place, unsigned anchors) { fItems.push_back({control, place, anchors}); }

void TLayout::Apply(HWND parent, int dpi) const {
  RECT client;
  GetClientRect(parent, &client);
  // The client size in design units: how far the right and bottom edges moved.
  const int w = MulDiv(client.right, 96, dpi), h = MulDiv(client.bottom, 96, dpi);
  // If a 400-wide design is shown 500 wide, dx is 100: a place from 300 to 390 moves to 400..490
  // with akRight alone, while 10..390 with both side anchors widens to 10..490.
  const int dx = w - fDesignW, dy = h - fDesignH;
  HDWP batch = BeginDeferWindowPos(static_cast<int>(fItems.size()));
  for (const Item& i : fItems) {
    RECT r = i.place;
    if (i.anchors & akRight) {
      r.right += dx;
      if (!(i.anchors & akLeft)) r.left += dx;
    }
    if (i.anchors & akBottom) {
      r.bottom += dy;
      if (!(i.anchors & akTop)) r.top += dy;
    }
    const int x = MulDiv(r.left, dpi, 96), y = MulDiv(r.top, dpi, 96);
    // Sizes come from the scaled edges, not a scaled width, so places sharing an edge still meet
    // after rounding.
    const int cx = MulDiv(r.right, dpi, 96) - x, cy = MulDiv(r.bottom, dpi, 96) - y;
    if (batch) {
      batch = DeferWindowPos(batch, i.control, nullptr, x, y, cx > 0 ? cx : 0, cy > 0 ? cy : 0,
                             SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetWindowPos(i.control, nullptr, x, y, cx > 0 ? cx : 0, cy > 0 ? cy : 0, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (batch) EndDeferWindowPos(batch);
}

std::vector<RECT> Row(RECT strip, const std::vector<int>& widths, int gap) {
  std::vector<RECT> out;
  int x = strip.left;
  for (int w : Share(strip.right - strip.left, widths, gap)) {
    out.push_back({x, strip.top, x + w, strip.bottom});
    x += w + gap;
  }
  return out;
}

std::vector<RECT> Column(RECT strip, const std::vector<int>& heights, int gap) {
  std::vector<RECT> out;
  int y = strip.top;
  for (int h : Share(strip.bottom - strip.top, heights, gap)) {
    out.push_back({strip.left, y, strip.right, y + h});
    y += h + gap;
  }
  return out;
}

}  // namespace hw::ui
