/*
 * Converts between calendar fields, clock values, text and TDateTime, a count of days from
 * 1899-12-30 with the time of day as the fraction. Everything passes through EncodeDateTime and
 * DecodeDateTime, which rest on day arithmetic relative to 1970. The text readers report failure
 * by returning false and leave their output untouched, so callers can keep a default or try
 * another format.
 */
#include "shell/DateTime.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "shell/Text.h"

namespace hw {
namespace {

// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Counts years from March, so that a leap day falls at the end of the year. 1970-01-01 becomes
  // year 1969 with era 4, yoe 369 and doy 306; doe is 135080, and 584388 + 135080 - 719468 gives
  // 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  // Rounds the era down for negative days too, since plain division rounds towards zero and would
  // make doe negative.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month number counted from March as 0. For z = 0 on entry doy is 306, so mp is 10, which maps
  // to January, and the year moves on by one.
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr long long kEpochOffset = 25569;   // 1970-01-01 as a day count
constexpr double kMsPerDay = 86400000.0;

// Needs m in 1..12, as it indexes the table; TryTextToDateTime tests the month before calling it.
int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// Reads an unsigned number of 1..maxDigits digits at `pos`.
bool Digits(std::wstring_view s, std::size_t& pos, int maxDigits, int& value) {
  // Stops at maxDigits and leaves further digits at pos, so it is the caller's check of the next
  // character that refuses an overlong number.
  const std::size_t start = pos;
  value = 0;
  while (pos < s.size() && pos - start < static_cast<std::size_t>(maxDigits) && s[pos] >= L'0' && s[pos] <= L'9')
    value = value * 10 + (s[pos++] - L'0');
  return pos > start;
}

}  // namespace

// Does not check its arguments; callers pass a real date. 1899-12-29 06:00 has day count -1 and
// fraction 0.25, giving -1.25.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochOffset;
  const double frac = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
  // Before 1899-12-30 the day count is negative and the fraction still counts forward.
  return days >= 0 ? days + frac / kMsPerDay : days - frac / kMsPerDay;
}

void DecodeDateTime(TDateTime t, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& millisecond) {
  // Infinity and NaN cannot be converted to an integer, so they decode as day 0, 1899-12-30.
  if (!std::isfinite(t)) t = 0;
  long long days = static_cast<long long>(std::trunc(t));
  long long ms = std::llround(std::fabs(t - static_cast<double>(days)) * kMsPerDay);
  // Rounding to milliseconds can reach a full day: 1.999999999 gives 86400000 and becomes day 2 at
  // 00:00. Without the carry the hour would be 24.
  if (ms >= static_cast<long long>(kMsPerDay)) {
    ms -= static_cast<long long>(kMsPerDay);
    days += t >= 0 ? 1 : -1;
  }
  CivilFromDays(days - kEpochOffset, year, month, day);
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  millisecond = static_cast<int>(ms % 1000);
}

namespace {

// Milliseconds come separately because time_t is used here in whole seconds.
TDateTime LocalOf(std::time_t tt, int ms) {
  std::tm tm{};
#if defined(_WIN32)
  localtime_s(&tm, &tt);
#else
  localtime_r(&tt, &tm);
#endif
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

}  // namespace

TDateTime FileTimeToLocal(std::uint64_t fileTime) {
  constexpr std::uint64_t kUnixEpoch = 116444736000000000ull;   // 1970-01-01 in FILETIME ticks
  // Earlier times would wrap in the unsigned subtraction below, so they return 0. Ticks are 100
  // ns: 15000000 past the epoch is 1 second and 500 ms.
  if (fileTime < kUnixEpoch) return 0;
  const std::uint64_t since = fileTime - kUnixEpoch;
  return LocalOf(static_cast<std::time_t>(since / 10000000ull), static_cast<int>((since / 10000ull) % 1000));
}

TDateTime NowLocal() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  return LocalOf(system_clock::to_time_t(now),
                 static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000));
}

std::wstring DateTimeToText(TDateTime t) {
  int y, m, d, h, n, s, ms;
  DecodeDateTime(t, y, m, d, h, n, s, ms);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, n, s);
  return Widen(buf);
}

// Drops the time of day, so a value saved this way reads back as midnight.
std::wstring DateToText(TDateTime t) {
  int y, m, d, h, n, s, ms;
  DecodeDateTime(t, y, m, d, h, n, s, ms);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return Widen(buf);
}

// Takes a four-digit year, then month and day of one or two digits with the same separator twice,
// and optionally a time with or without seconds. "2024-2-3T7:05" is read; "2024/02-03" is refused.
bool TryTextToDateTime(std::wstring_view text, TDateTime& out) {
  const std::wstring s = Trim(text);
  std::size_t p = 0;
  int y = 0, m = 0, d = 0, h = 0, n = 0, sec = 0, ms = 0;
  if (!Digits(s, p, 4, y) || p != 4 || p >= s.size()) return false;
  const wchar_t sep = s[p];
  if (sep != L'-' && sep != L'/') return false;
  ++p;
  if (!Digits(s, p, 2, m) || p >= s.size() || s[p] != sep) return false;
  ++p;
  if (!Digits(s, p, 2, d)) return false;
  if (p < s.size()) {
    if (s[p] != L' ' && s[p] != L'T') return false;
    ++p;
    if (!Digits(s, p, 2, h) || p >= s.size() || s[p] != L':') return false;
    ++p;
    if (!Digits(s, p, 2, n)) return false;
    if (p < s.size() && s[p] == L':') {
      ++p;
      if (!Digits(s, p, 2, sec)) return false;
      if (p < s.size() && s[p] == L'.') {
        ++p;
        if (!Digits(s, p, 3, ms)) return false;
      }
    }
    // Trailing text after the time is refused, not ignored.
    if (p != s.size()) return false;
  }
  // Digits limits only the length, so ranges are tested here; 2024-02-30 fails because DaysInMonth
  // gives 29.
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m) || h > 23 || n > 59 || sec > 59) return false;
  out = EncodeDateTime(y, m, d, h, n, sec, ms);
  return true;
}

std::wstring FloatToText(double v) {
  char buf[64];
  // Gives the shortest text that reads back as the same double, with a point whatever the locale,
  // so TryTextToFloat restores the exact value.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return Widen(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

bool TryTextToFloat(std::wstring_view text, double& out) {
  const std::wstring s = Trim(text);
  if (s.empty() || s.size() > 60) return false;
  std::string narrow;
  for (wchar_t c : s) {
    // Allows a decimal comma. "1,234.5" turns into "1.234.5" and is refused, because parsing stops
    // at the second point.
    if (c == L',') c = L'.';
    if (!((c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'+' || c == L'e' || c == L'E')) return false;
    narrow.push_back(static_cast<char>(c));
  }
  const char* first = narrow.data();
  // from_chars does not accept a leading plus sign.
  if (*first == '+') ++first;
  double v = 0;
  const auto r = std::from_chars(first, narrow.data() + narrow.size(), v);
  if (r.ec != std::errc() || r.ptr != narrow.data() + narrow.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace hw
