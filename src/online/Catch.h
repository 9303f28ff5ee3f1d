#pragma once
// The capture window's rules: which area of the frozen screen picture the
// user takes. Dragging with the left button draws a rectangle; a click
// without a drag takes the program's window under the cursor (found by the
// window's timer); the right button or Esc cancels. Coordinates are the
// picture's pixels (0,0 is its top-left corner). Window thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "shell/Codec.h"

namespace hw {

// The outline's colour as 0x00BBGGRR.
inline constexpr std::uint32_t kCatchOutlineColor = 0xF8F800;

struct TCatchRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const TCatchRect&) const = default;
};

enum class TCatchStep { Continue, Take, Cancel };

class TCatchPresenter {
 public:
  // The picture is width x height pixels.
  TCatchPresenter(int width, int height);

  void OnLeftDown(int x, int y);
  // Answers whether the outline changed.
  bool OnMouseMove(int x, int y);
  // Take with Taken() set, or Continue when nothing usable was picked.
  TCatchStep OnLeftUp(int x, int y);
  TCatchStep OnCancel() { return TCatchStep::Cancel; }
  // The timer's finding: the program's window under the cursor (picture
  // coordinates), or none. Answers whether the outline changed.
  bool OnHoverWindow(std::optional<TCatchRect> window);

  bool Dragging() const { return fDragging; }
  // What to outline now: the rectangle being drawn, else the window under
  // the cursor; empty when neither.
  TCatchRect Outline() const;
  const TCatchRect& Taken() const { return fTaken; }

 private:
  TCatchRect Clip(TCatchRect r) const;
  TCatchRect DragRect() const;

  int fWidth, fHeight;
  bool fDragging = false;
  int fAnchorX = 0, fAnchorY = 0, fX = 0, fY = 0;
  std::optional<TCatchRect> fHover;
  TCatchRect fTaken;
};

// Saves a taken picture (PNG bytes) as a new "orva*.png" in the user's
// temporary folder; the path, or empty when it could not be written.
std::wstring SaveCatchPicture(const Bytes& png);

}  // namespace hw
