/*
 * Checks the day-count format of TDateTime, in which the whole part counts days from 1899-12-30
 * and the fraction is the time of day, together with its text forms in both directions.
 */
#include <gtest/gtest.h>

#include "shell/DateTime.h"
#include "shell/Text.h"

using namespace hw;

TEST(DateTime, DayCountsAndTextForms) {
  struct Row { int y, m, d, h, n, s; double days; const wchar_t* text; };
  // Before day zero the fraction still counts forward from midnight: 06:00 on the day before is
  // -1.25, not -0.75.
  const Row rows[] = {
      {1899, 12, 30, 0, 0, 0, 0.0, L"1899-12-30 00:00:00"},
      {1900, 1, 1, 0, 0, 0, 2.0, L"1900-01-01 00:00:00"},
      {2024, 3, 7, 12, 0, 0, 45358.5, L"2024-03-07 12:00:00"},
      {2000, 2, 29, 6, 0, 0, 36585.25, L"2000-02-29 06:00:00"},
      {1899, 12, 29, 6, 0, 0, -1.25, L"1899-12-29 06:00:00"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Narrow(r.text));
    EXPECT_DOUBLE_EQ(EncodeDateTime(r.y, r.m, r.d, r.h, r.n, r.s), r.days);
    EXPECT_EQ(DateTimeToText(r.days), r.text);
    TDateTime back = 0;
    ASSERT_TRUE(TryTextToDateTime(r.text, back));
    EXPECT_DOUBLE_EQ(back, r.days);
  }
  // The time is cut off, not rounded up to the next day.
  EXPECT_EQ(DateToText(45358.99), L"2024-03-07");
}

TEST(DateTime, RejectsWhatIsNotADate) {
  for (const wchar_t* bad : {L"", L"yesterday", L"2024-13-01", L"2023-02-29", L"2024-03-07 25:00", L"2024-3",
                             L"45358.5", L"2024-03-07x", L"2024/03-07"}) {
    // An odd start value shows that a failed parse leaves the output alone.
    TDateTime t = -99;
    EXPECT_FALSE(TryTextToDateTime(bad, t)) << Narrow(bad);
    EXPECT_EQ(t, -99);
  }
  TDateTime t = 0;
  // Slashes are accepted when used throughout, and the seconds may be left out.
  EXPECT_TRUE(TryTextToDateTime(L"2024/03/07 09:05", t));
}

TEST(DateTime, FloatsReadBackExactly) {
  for (double v : {0.0, 45358.123456789012, -3.5, 1e-7, 123456789.0}) {
    double back = -1;
    ASSERT_TRUE(TryTextToFloat(FloatToText(v), back)) << v;
    // Exact equality, so the text must carry enough digits to restore the same double.
    EXPECT_EQ(back, v);
  }
  double v = 0;
  for (const wchar_t* bad : {L"", L"nan", L"inf", L"1.5x", L"--1", L"1e999"}) EXPECT_FALSE(TryTextToFloat(bad, v)) << Narrow(bad);
}
