#pragma once
// Small text formatters shared by several windows, and the debug output.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace hw {

// "1,023 Bytes", "1.00 KB" ... "1.00 TB" with the user's separators; -1 gives "-".
std::wstring FormatByteSize(std::int64_t size);
// The same with explicit separators.
std::wstring FormatByteSize(std::int64_t size, wchar_t thousands, wchar_t decimal);

struct DateTimeParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
// "2024-3-7 9-5-2-40" for 7 March 2024 09:05:02.040 with "-" and "-".
std::wstring FormatDateTimeParts(std::wstring_view dateSep, std::wstring_view timeSep, const DateTimeParts& t);

// A printf-style text: %s takes text, %d a signed and %u an unsigned number,
// %x a number in hexadecimal, %% a percent sign. False when the format asks
// for another conversion, for more arguments than given or the wrong kind.
using FormatArg = std::variant<std::wstring, std::int64_t>;
bool FormatText(std::wstring_view format, std::initializer_list<FormatArg> args, std::wstring& out);

// The formatted text (or the raw format when it does not format) as one
// debug-output line.
void DebugOutArgs(std::wstring_view format, std::initializer_list<FormatArg> args);

template <typename T>
FormatArg ToFormatArg(const T& v) {
  if constexpr (std::is_convertible_v<const T&, std::wstring_view>) return FormatArg{std::wstring(std::wstring_view(v))};
  else return FormatArg{static_cast<std::int64_t>(v)};
}

template <typename... Args>
void DebugOut(std::wstring_view format, const Args&... args) {
  DebugOutArgs(format, {ToFormatArg(args)...});
}

}  // namespace hw
