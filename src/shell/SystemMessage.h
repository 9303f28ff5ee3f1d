#pragma once
// The system's text for a Win32 status code, and the debug-output sink.
// Both are platform services that the entry point replaces (FormatMessageW,
// OutputDebugStringW); the portable defaults serve tests and native runs.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace hw {

std::wstring SystemMessage(std::int32_t code);   // empty for 0
void SetSystemMessageSource(std::function<std::wstring(std::int32_t)> source);

void DebugOutText(std::wstring_view text);       // one line; the sink adds CR LF
void SetDebugSink(std::function<void(std::wstring_view)> sink);

}  // namespace hw
