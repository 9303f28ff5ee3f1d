/*
 * Builds display text from sizes, dates and printf-style formats. FormatByteSize picks the unit,
 * TwoDecimals divides in whole numbers and Grouped inserts the separators. FormatText walks the
 * format once and takes its arguments in order; DebugOutArgs sends the result to the debug output.
 */
#include "shell/Formatting.h"

#include "shell/SystemMessage.h"
#include "shell/SystemPort.h"

namespace hw {
namespace {

// A separator goes before a digit when the count of digits from there to the end is a multiple of
// three: 1234567 gets one at i = 1 (six left) and i = 4 (three left). A zero separator turns
// grouping off.
std::wstring Grouped(std::uint64_t v, wchar_t thousands) {
  std::wstring digits = std::to_wstring(v);
  std::wstring out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0 && thousands) out += thousands;
    out += digits[i];
  }
  return out;
}

// size / unit with two decimals, rounded half away from zero, exact for any 64-bit size.
std::wstring TwoDecimals(std::uint64_t size, std::uint64_t unit, wchar_t thousands, wchar_t decimal) {
  const std::uint64_t whole = size / unit;
  // Half the unit is added before dividing, to round. The remainder is below 2^40 for the units
  // used here, so a hundred times it still fits. 1536 / 1024 leaves 512, and (51200 + 512) / 1024
  // = 50 gives "1.50".
  std::uint64_t cents = ((size % unit) * 100 + unit / 2) / unit;
  std::uint64_t units = whole;
  // Rounding can reach 100: 2047 / 1024 leaves 1023, which rounds to 100 cents and carries to
  // "2.00".
  if (cents >= 100) { ++units; cents -= 100; }
  std::wstring out = Grouped(units, thousands);
  out += decimal;
  out += static_cast<wchar_t>(L'0' + cents / 10);
  out += static_cast<wchar_t>(L'0' + cents % 10);
  return out;
}

}  // namespace

std::wstring FormatByteSize(std::int64_t size) {
  wchar_t thousands = L',', decimal = L'.';
  System().ThousandsAndDecimalSeparators(thousands, decimal);
  return FormatByteSize(size, thousands, decimal);
}

std::wstring FormatByteSize(std::int64_t size, wchar_t thousands, wchar_t decimal) {
  if (size == -1) return L"-";
  if (size < 1024) {
    const bool negative = size < 0;
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose magnitude
    // does not fit a signed one.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(size) : static_cast<std::uint64_t>(size);
    return (negative ? L"-" : L"") + Grouped(magnitude, thousands) + L" Bytes";
  }
  const auto u = static_cast<std::uint64_t>(size);
  struct Unit { std::uint64_t limit, divisor; const wchar_t* name; };
  // Limits are exclusive and ascending, so the first match wins: 5000000 is below 2^30 and gives
  // "4.77 MB". The last entry takes whatever remains.
  static constexpr Unit kUnits[] = {{1ull << 20, 1ull << 10, L" KB"}, {1ull << 30, 1ull << 20, L" MB"},
                                    {1ull << 40, 1ull << 30, L" GB"}, {~0ull, 1ull << 40, L" TB"}};
  for (const Unit& unit : kUnits)
    if (u < unit.limit || unit.limit == ~0ull) return TwoDecimals(u, unit.divisor, thousands, decimal) + unit.name;
  return L"";
}

std::wstring FormatDateTimeParts(std::wstring_view dateSep, std::wstring_view timeSep, const DateTimeParts& t) {
  std::wstring out = std::to_wstring(t.year);
  out.append(dateSep).append(std::to_wstring(t.month)).append(dateSep).append(std::to_wstring(t.day));
  out += L' ';
  out.append(std::to_wstring(t.hour)).append(timeSep).append(std::to_wstring(t.minute)).append(timeSep);
  out.append(std::to_wstring(t.second)).append(timeSep).append(std::to_wstring(t.millisecond));
  return out;
}

bool FormatText(std::wstring_view format, std::initializer_list<FormatArg> args, std::wstring& out) {
  out.clear();
  // Surplus arguments are ignored. After a false answer `out` may hold the part built so far.
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != L'%') {
      out += format[i];
      continue;
    }
    if (++i >= format.size()) return false;
    const wchar_t spec = format[i];
    if (spec == L'%') {
      out += L'%';
      continue;
    }
    if (next == args.end()) return false;
    const FormatArg& arg = *next++;
    if (spec == L's') {
      if (!std::holds_alternative<std::wstring>(arg)) return false;
      out += std::get<std::wstring>(arg);
      continue;
    }
    if (!std::holds_alternative<std::int64_t>(arg)) return false;
    const std::int64_t v = std::get<std::int64_t>(arg);
    if (spec == L'd') {
      out += std::to_wstring(v);
    } else if (spec == L'u') {
      out += std::to_wstring(static_cast<std::uint64_t>(v));
    } else if (spec == L'x') {
      static const wchar_t kHex[] = L"0123456789ABCDEF";
      std::wstring h;
      auto u = static_cast<std::uint64_t>(v);
      // The loop body runs at least once, so zero gives "0". Negative numbers show their 64-bit
      // pattern: -1 gives sixteen F.
      do { h.insert(h.begin(), kHex[u & 15]); u >>= 4; } while (u);
      out += h;
    } else {
      return false;
    }
  }
  return true;
}

void DebugOutArgs(std::wstring_view format, std::initializer_list<FormatArg> args) {
  std::wstring text;
  if (!FormatText(format, args, text)) text.assign(format);
  DebugOutText(text);
}

}  // namespace hw
