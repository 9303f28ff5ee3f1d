/*
 * Turns button presses, cursor moves and window findings into one rectangle of the picture.
 * OnLeftDown fixes the anchor, OnMouseMove moves the opposite corner and OnLeftUp decides whether
 * something is taken. The window under the cursor is remembered beside the drag for a plain click.
 * Points and windows are stored as they arrive, and Clip is applied when a rectangle is worked out
 * from them.
 */
#include "online/Catch.h"

#include <algorithm>

#include "shell/Folders.h"

namespace hw {

TCatchPresenter::TCatchPresenter(int width, int height) : fWidth(std::max(width, 0)), fHeight(std::max(height, 0)) {}

// A rectangle wholly outside collapses onto an edge: in a picture 800 wide, 900 to 1000 becomes
// 800 to 800, which Empty() reports.
TCatchRect TCatchPresenter::Clip(TCatchRect r) const {
  r.left = std::clamp(r.left, 0, fWidth);
  r.right = std::clamp(r.right, 0, fWidth);
  r.top = std::clamp(r.top, 0, fHeight);
  r.bottom = std::clamp(r.bottom, 0, fHeight);
  return r;
}

// The rectangle between the press and the cursor, whichever way it was dragged.
TCatchRect TCatchPresenter::DragRect() const {
  return Clip({std::min(fAnchorX, fX), std::min(fAnchorY, fY), std::max(fAnchorX, fX), std::max(fAnchorY, fY)});
}

void TCatchPresenter::OnLeftDown(int x, int y) {
  fDragging = true;
  fAnchorX = fX = x;
  fAnchorY = fY = y;
}

bool TCatchPresenter::OnMouseMove(int x, int y) {
  if (!fDragging || (x == fX && y == fY)) return false;
  fX = x;
  fY = y;
  return true;
}

TCatchStep TCatchPresenter::OnLeftUp(int x, int y) {
  if (!fDragging) return TCatchStep::Continue;
  fDragging = false;
  fX = x;
  fY = y;
  const TCatchRect r = DragRect();
  // The raw points are compared, because a drag outside the picture also ends in an empty
  // rectangle and must not pass for a click.
  const bool moved = fAnchorX != x || fAnchorY != y;
  if (!r.Empty()) {
    fTaken = r;
    return TCatchStep::Take;
  }
  // A plain click takes the window under the cursor; a drag along one line takes nothing.
  if (!moved && fHover && !Clip(*fHover).Empty()) {
    fTaken = Clip(*fHover);
    return TCatchStep::Take;
  }
  return TCatchStep::Continue;
}

bool TCatchPresenter::OnHoverWindow(std::optional<TCatchRect> window) {
  if (window == fHover) return false;
  fHover = window;
  // During a drag the finding is stored for later, but Outline shows the drawn rectangle, so
  // nothing visible changes.
  return !fDragging;
}

TCatchRect TCatchPresenter::Outline() const {
  if (fDragging) return DragRect();
  return fHover ? Clip(*fHover) : TCatchRect{};
}

std::wstring SaveCatchPicture(const Bytes& png) {
  return png.empty() ? std::wstring() : WriteFreshTempFile(L"orva", 8, L".png", png);
}

}  // namespace hw
