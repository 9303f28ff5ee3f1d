// Texts of the corner notice, the about box and the error hint.
#include <gtest/gtest.h>

#include "frontend/Newsletter.h"
#include "frontend/SmallWindows.h"
#include "shell/ConfigFixture.h"

using namespace hw;

namespace {

using SmallWindows = hwtest::ConfigFixture;

TEST_F(SmallWindows, NoticeShowsBothLinesEvenForNothingRemoved) {
  // The first count is 64 bits wide: 5000000000 lies above 4294967296 and would be cut in 32 bits.
  // Each number carries its own trailing blank, since it is a separate bold piece in front of the
  // plain text.
  const struct { std::int64_t found; std::int32_t fixed; const wchar_t* first; const wchar_t* second; } rows[] = {
      {12, 0, L"12 ", L"0 "},
      {5000000000LL, 7, L"5000000000 ", L"7 "},
  };
  for (const auto& r : rows) {
    const TNoticeTexts t = NoticeTexts(r.found, r.fixed);
    EXPECT_EQ(t.Title, L"Congratulations!");
    ASSERT_EQ(t.Found.size(), 2u);
    ASSERT_EQ(t.Fixed.size(), 2u);
    EXPECT_EQ(t.Found[0].Text, r.first);
    EXPECT_TRUE(t.Found[0].Bold);
    // Red is the lowest byte: 0x14 is 20, 0xB7 is 183 and 0x04 is 4.
    EXPECT_EQ(t.Found[0].Color, 0x04B714u);   // RGB 20,183,4 as a Windows colour
    EXPECT_EQ(t.Found[1].Text, L"errors found.");
    EXPECT_FALSE(t.Found[1].Bold);
    EXPECT_EQ(t.Fixed[0].Text, r.second);
    EXPECT_EQ(t.Fixed[1].Text, L"errors have been cleaned.");
  }
}

TEST_F(SmallWindows, NoticeSitsInTheWorkAreasCorner) {
  // The window is placed back from the right and bottom edges: 1280 - 318 = 962 and 984 - 168 =
  // 816.
  const TRectI r = NoticePlace({0, 0, 1280, 984}, 318, 168);
  EXPECT_EQ(r.Left, 962);
  EXPECT_EQ(r.Top, 816);
  EXPECT_EQ(r.Right, 1280);
  EXPECT_EQ(r.Bottom, 984);
}

TEST_F(SmallWindows, SupportLinkShowsMailAddressesWithoutTheScheme) {
  const struct { const wchar_t* value; const wchar_t* shown; } rows[] = {
      {L"mailto:help@example.com", L"help@example.com"},
      {L"MAILTO:help@example.com", L"help@example.com"},
      {L"https://support.example.com/", L"https://support.example.com/"},
  };
  for (const auto& r : rows) {
    // The scheme is recognised ignoring case and dropped from the shown text only; the address to
    // open keeps it as written.
    const TAboutLink l = SupportLink(r.value);
    EXPECT_EQ(l.Shown, r.shown);
    EXPECT_EQ(l.Opens, r.value);
  }
}

TEST_F(SmallWindows, AboutTakesTheInstallersAddresses) {
  // The values must be in the registry before AboutTexts is called, as it reads them there.
  SetHklmValue(L"SOFTWARE\\Orvane\\HWD", L"SupportURL", L"https://support.example.com/");
  SetHklmValue(L"SOFTWARE\\Orvane\\HWD", L"EULA", L"not an address");   // ignored: the built-in one stays
  const TAboutTexts t = AboutTexts({11, 3, 3, 735});
  EXPECT_EQ(t.Caption, L"About");
  // The title takes only the first number of the version; the line below it joins all four with
  // dots.
  EXPECT_EQ(t.Title, L"Hivewarden 11");
  EXPECT_EQ(t.Version, L"11.3.3.735");
  ASSERT_EQ(t.Links.size(), 5u);
  EXPECT_EQ(t.Links[0].Shown, L"https://support.example.com/");
  EXPECT_EQ(t.Links[3].Shown, L"EULA");
  EXPECT_EQ(t.Links[3].Opens.rfind(L"https://", 0), 0u);
}

TEST_F(SmallWindows, ErrorHintTexts) {
  const TErrorHintTexts t = ErrorHintTexts();
  EXPECT_EQ(t.Link, L"Click here to fix it.");
  EXPECT_EQ(t.Button, L"Ok");
  // rfind from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(t.LinkAddress.rfind(L"https://", 0), 0u);
}

// The news item's size counts only when both sides are given; its colour
// only when above 0.
TEST(Newsletter, SizeAndColourOptions) {
  const struct {
    int width, height;
    std::int64_t color;
    bool useSize, useColor;
  } rows[] = {
      {640, 420, 0x3366CC, true, true}, {0, 420, 0, false, false}, {640, 0, -1, false, false},
      {-640, 420, 1, false, true},      {640, -5, 0xFFFFFF, false, true},
  };
  for (const auto& r : rows) {
    const TNewsletterOptions o = NewsletterOptions(r.width, r.height, r.color);
    EXPECT_EQ(o.UseSize, r.useSize) << r.width << "x" << r.height;
    EXPECT_EQ(o.UseColor, r.useColor) << r.color;
    // Both sides are packed into one number, 640 x 420 as 6400420, which is unambiguous for
    // heights below 10000. Unused values are not compared.
    if (o.UseSize) EXPECT_EQ(o.Width * 10000 + o.Height, r.width * 10000 + r.height);
    if (o.UseColor) EXPECT_EQ(o.Color, static_cast<std::uint32_t>(r.color));
  }
}

}  // namespace
