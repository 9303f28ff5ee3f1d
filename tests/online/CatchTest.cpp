// The capture window's choice of area, and the picture it is saved as.
#include <gtest/gtest.h>
#include <zlib.h>

#include "online/Catch.h"
#include "shell/Png.h"

namespace hw {
namespace {

// One mouse gesture from press to release, with the window under the pointer reported before the
// press. The taken area is compared only when the step is Take.
struct Gesture {
  const char* name;
  std::optional<TCatchRect> hover;
  int downX, downY;
  std::vector<std::pair<int, int>> moves;
  int upX, upY;
  TCatchStep step;
  TCatchRect taken;
};

TEST(CatchArea, DragsClicksAndEdges) {
  // Areas are left, top, right, bottom on a 640 by 480 screen. Corners are put in order and
  // clipped: a drag from (-30, 150) to (700, -5) gives {0, 0, 640, 150}. Press and release on the
  // same point is a click and takes the hovered window; a drag that is flat in just one direction
  // takes nothing.
  const Gesture cases[] = {
      {"drag down-right", {}, 10, 20, {{50, 60}}, 110, 70, TCatchStep::Take, {10, 20, 110, 70}},
      {"drag up-left", {}, 110, 70, {{50, 60}}, 10, 20, TCatchStep::Take, {10, 20, 110, 70}},
      {"past the edges", {}, -30, 150, {}, 700, -5, TCatchStep::Take, {0, 0, 640, 150}},
      {"zero width", {}, 40, 10, {{40, 90}}, 40, 90, TCatchStep::Continue, {}},
      {"zero height", {}, 10, 40, {}, 90, 40, TCatchStep::Continue, {}},
      {"click takes the window", TCatchRect{100, 100, 300, 200}, 150, 150, {}, 150, 150, TCatchStep::Take,
       {100, 100, 300, 200}},
      {"window partly off screen", TCatchRect{-50, 400, 100, 600}, 10, 450, {}, 10, 450, TCatchStep::Take,
       {0, 400, 100, 480}},
      {"a line drag over a window takes nothing", TCatchRect{100, 100, 300, 200}, 150, 150, {}, 150, 190,
       TCatchStep::Continue, {}},
      {"click with no window", {}, 150, 150, {}, 150, 150, TCatchStep::Continue, {}},
  };
  for (const auto& c : cases) {
    TCatchPresenter p(640, 480);
    p.OnHoverWindow(c.hover);
    p.OnLeftDown(c.downX, c.downY);
    for (auto [x, y] : c.moves) p.OnMouseMove(x, y);
    EXPECT_EQ(p.OnLeftUp(c.upX, c.upY), c.step) << c.name;
    if (c.step == TCatchStep::Take) EXPECT_EQ(p.Taken(), c.taken) << c.name;
    // The drag must be over after the release even when no area was taken.
    EXPECT_FALSE(p.Dragging()) << c.name;
  }
}

TEST(CatchArea, OutlineFollowsTheDragThenTheWindow) {
  TCatchPresenter p(640, 480);
  EXPECT_TRUE(p.Outline().Empty());
  // The return value says whether the outline changed and needs repainting.
  EXPECT_TRUE(p.OnHoverWindow(TCatchRect{5, 5, 50, 50}));
  EXPECT_FALSE(p.OnHoverWindow(TCatchRect{5, 5, 50, 50}));   // same window: no repaint
  EXPECT_EQ(p.Outline(), (TCatchRect{5, 5, 50, 50}));
  EXPECT_FALSE(p.OnMouseMove(1, 1));   // no button held
  p.OnLeftDown(100, 100);
  EXPECT_TRUE(p.OnMouseMove(120, 130));
  EXPECT_FALSE(p.OnMouseMove(120, 130));
  EXPECT_FALSE(p.OnHoverWindow(std::nullopt));   // the drag's outline stays
  EXPECT_EQ(p.Outline(), (TCatchRect{100, 100, 120, 130}));
  // Press and release share a point, but the last hover call named no window, so there is nothing
  // to take.
  EXPECT_EQ(p.OnLeftUp(100, 100), TCatchStep::Continue);   // back to where it started
  EXPECT_EQ(p.OnLeftUp(200, 200), TCatchStep::Continue);   // no press before
}

// The PNG's chunks read back: header fields, check sums, and the pixels
// through zlib.
TEST(ScreenPicture, PngRoundTrip) {
  const int w = 3, h = 2;
  std::vector<std::uint8_t> bgra;
  // Each channel gets its own range (blue i, green 10 + i, red 20 + i), so swapped channels or
  // pixels show up in the values.
  for (int i = 0; i < w * h; ++i) bgra.insert(bgra.end(), {std::uint8_t(i), std::uint8_t(10 + i), std::uint8_t(20 + i), 0});
  const Bytes png = EncodePng(w, h, bgra.data(), bgra.size());
  ASSERT_GT(png.size(), 8u);
  ASSERT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', 13, 10, 0x1A, 10}));

  auto be32 = [&](std::size_t at) {
    return std::uint32_t(png[at]) << 24 | std::uint32_t(png[at + 1]) << 16 | std::uint32_t(png[at + 2]) << 8 | png[at + 3];
  };
  std::vector<std::string> types;
  Bytes idat;
  // A chunk is a length, a type, the data and a check sum, which makes 12 bytes besides the data;
  // the walk starts after the 8-byte signature.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t len = be32(at);
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    types.push_back(type);
    // The check sum covers the type and the data but not the length, hence the start at + 4 and
    // the size len + 4.
    EXPECT_EQ(be32(at + 8 + len), crc32(0, png.data() + at + 4, len + 4)) << type;
    if (type == "IHDR") {
      EXPECT_EQ(be32(at + 8), 3u);
      EXPECT_EQ(be32(at + 12), 2u);
      EXPECT_EQ(png[at + 16], 8);   // bits
      EXPECT_EQ(png[at + 17], 2);   // RGB
    }
    // Image data may be split over several IDAT chunks that form one zlib stream, so they are
    // joined before unpacking.
    if (type == "IDAT") idat.insert(idat.end(), png.begin() + at + 8, png.begin() + at + 8 + len);
    at += 12 + len;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  // Every row is a filter byte and three bytes per pixel: 2 * (1 + 9) = 20 bytes.
  Bytes raw(h * (1 + 3 * w));
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, idat.data(), idat.size()), Z_OK);
  ASSERT_EQ(rawSize, raw.size());
  // Row 1, pixel 2 (index 5): red 25, green 15, blue 5, after the row's filter byte.
  const std::size_t p = (1 + 3 * w) + 1 + 3 * 2;
  // Filter 0 leaves the bytes of the row as they are, so the pixel can be read directly at 10 + 1
  // + 6 = 17.
  EXPECT_EQ(raw[1 + 3 * w], 0);
  EXPECT_EQ((std::vector<int>{raw[p], raw[p + 1], raw[p + 2]}), (std::vector<int>{25, 15, 5}));

  // Bad input gives an empty result: first a width of zero, then 23 bytes where 3 * 2 * 4 = 24 are
  // needed.
  EXPECT_TRUE(EncodePng(0, 2, bgra.data(), 0).empty());
  EXPECT_TRUE(EncodePng(3, 2, bgra.data(), bgra.size() - 1).empty());   // pixel count does not match
}

}  // namespace
}  // namespace hw
