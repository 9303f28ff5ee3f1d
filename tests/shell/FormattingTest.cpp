/*
 * Checks the text forms of sizes, dates and debug lines. The number separators come from the fake
 * system and are looked up at the time of the call, so a test can change them between two calls.
 * FormatText() reports a format that does not fit its arguments by returning false, and DebugOut()
 * then falls back to the raw format.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ShellFixture.h"
#include "shell/Formatting.h"

namespace hw {
namespace {

using Formatting = ShellTest;

TEST_F(Formatting, ByteSizesWithUserSeparators) {
  // Just -1 gives a dash; other negative sizes stay in bytes. The unit is chosen before rounding,
  // so 1048575 is 1023.999 KB and shows as 1,024.00 KB, not 1.00 MB. The largest value is 2^63
  // bytes less one, and divided by 2^40 that rounds to 8,388,608 TB.
  struct Case {
    std::int64_t size;
    const wchar_t* english;   // "," and "."
    const wchar_t* german;    // "." and ","
  } cases[] = {
      {-1, L"-", L"-"},
      {0, L"0 Bytes", L"0 Bytes"},
      {-5, L"-5 Bytes", L"-5 Bytes"},
      {-123456, L"-123,456 Bytes", L"-123.456 Bytes"},
      {1023, L"1,023 Bytes", L"1.023 Bytes"},
      {1024, L"1.00 KB", L"1,00 KB"},
      {1535, L"1.50 KB", L"1,50 KB"},
      {1048575, L"1,024.00 KB", L"1.024,00 KB"},   // rounds up within the same unit
      {1048576, L"1.00 MB", L"1,00 MB"},
      {1073741824, L"1.00 GB", L"1,00 GB"},
      {1099511627776, L"1.00 TB", L"1,00 TB"},
      {INT64_MAX, L"8,388,608.00 TB", L"8.388.608,00 TB"},
  };
  for (const auto& c : cases) {
    fake->thousandsSeparator = L',';
    fake->decimalSeparator = L'.';
    EXPECT_EQ(FormatByteSize(c.size), c.english) << c.size;
    fake->thousandsSeparator = L'.';
    fake->decimalSeparator = L',';
    EXPECT_EQ(FormatByteSize(c.size), c.german) << c.size;
  }
}

TEST_F(Formatting, DateTimePartsWithoutLeadingZeros) {
  const DateTimeParts t{2024, 3, 7, 9, 5, 2, 40};
  // The milliseconds follow the seconds with the same separator as the other time parts, and one
  // space divides date and time.
  EXPECT_EQ(FormatDateTimeParts(L"-", L"-", t), L"2024-3-7 9-5-2-40");
  EXPECT_EQ(FormatDateTimeParts(L"/", L":", t), L"2024/3/7 9:5:2:40");
  EXPECT_EQ(FormatDateTimeParts(L"", L"", DateTimeParts{2001, 12, 31, 23, 59, 59, 999}), L"20011231 235959999");
}

TEST_F(Formatting, FormatTextConversions) {
  struct Case {
    const wchar_t* format;
    std::vector<FormatArg> args;
    bool ok;
    const wchar_t* text;
  } cases[] = {
      {L"%s %s", {std::wstring(L"a"), std::wstring(L"b")}, true, L"a b"},
      {L"%d%% of %u", {std::int64_t{-5}, std::int64_t{7}}, true, L"-5% of 7"},
      {L"0x%x", {std::int64_t{255}}, true, L"0xFF"},
      {L"%s", {}, false, L""},                          // too few arguments
      {L"%d", {std::wstring(L"x")}, false, L""},        // wrong kind
      {L"%q", {std::int64_t{1}}, false, L""},           // unknown conversion
      {L"50%", {}, false, L""},                         // dangling percent
  };
  for (const auto& c : cases) {
    std::wstring out;
    bool ok = false;
    // The braced lists have a fixed length, so each count needs its own branch. A case with three
    // arguments would need a new one, as the default passes two.
    switch (c.args.size()) {
      case 0: ok = FormatText(c.format, {}, out); break;
      case 1: ok = FormatText(c.format, {c.args[0]}, out); break;
      default: ok = FormatText(c.format, {c.args[0], c.args[1]}, out); break;
    }
    EXPECT_EQ(ok, c.ok) << testing::PrintToString(std::wstring(c.format));
    // The output is compared after success alone; what a failed call leaves in it is not part of
    // the contract.
    if (c.ok) {
      EXPECT_EQ(out, c.text);
    }
  }
}

TEST_F(Formatting, DebugOutSendsFormattedOrRawText) {
  std::vector<std::wstring> lines;
  SetDebugSink([&](std::wstring_view t) { lines.emplace_back(t); });
  DebugOut(L"%s failed: %d", L"http://x", 12029);
  // One argument is missing, so the format itself is sent: a faulty call still leaves a trace in
  // the log.
  DebugOut(L"%s and %s", L"only one");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], L"http://x failed: 12029");
  EXPECT_EQ(lines[1], L"%s and %s");
}

}  // namespace
}  // namespace hw
