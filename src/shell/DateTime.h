#pragma once
// Date-times as day counts (days since 1899-12-30, the time of day as the
// fraction) and their text forms in the program's own files. The text forms
// do not depend on the user's locale, so a file written on one machine reads
// back on any other.
#include <cstdint>
#include <string>
#include <string_view>

namespace hw {

using TDateTime = double;

TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);
void DecodeDateTime(TDateTime t, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& millisecond);
// The local clock.
TDateTime NowLocal();
// A FILETIME (100 ns ticks since 1601, UTC) as local date-time; 0 before 1970.
TDateTime FileTimeToLocal(std::uint64_t fileTime);

std::wstring DateTimeToText(TDateTime t);   // "2024-03-07 09:05:02"
std::wstring DateToText(TDateTime t);       // "2024-03-07"
// "yyyy-mm-dd" or "yyyy/mm/dd", optionally followed by " hh:nn" and ":ss"
// (and ".zzz"); false for anything else or an impossible date.
bool TryTextToDateTime(std::wstring_view text, TDateTime& out);

// Shortest text that reads back to the same double, '.' as decimal point.
std::wstring FloatToText(double v);
// A finite decimal number; ',' is accepted as the decimal point too.
bool TryTextToFloat(std::wstring_view text, double& out);

}  // namespace hw
