#pragma once
// Small HTTP clients over the HTTP port. None of them may run on the window
// thread. The time-outs are those the program uses; tests pass shorter ones.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/Codec.h"

namespace hw {

inline constexpr std::uint32_t kHttpTextTimeoutMs = 30000;
inline constexpr std::uint32_t kHttpStreamTimeoutMs = 60000;

// The body decoded as UTF-8; empty on failure (written to the debug output),
// and when it is longer than maxBytes (0: no limit).
std::wstring HttpGetText(std::wstring_view url, std::uint32_t timeoutMs = kHttpTextTimeoutMs,
                         std::size_t maxBytes = 0);
// The WinINet path; empty on any failure.
std::wstring WinInetGetText(std::wstring_view url, std::size_t maxBytes = 0);
// The body's bytes, or none on failure.
std::optional<Bytes> HttpGetStream(std::wstring_view url, std::uint32_t timeoutMs = kHttpStreamTimeoutMs);
// Posts "name=value" lines as an HTML form; the answer decoded as UTF-8, empty on failure.
std::wstring HttpPostForm(std::wstring_view url, const std::vector<std::wstring>& fields,
                          std::uint32_t timeoutMs = kHttpTextTimeoutMs);

// application/x-www-form-urlencoded over UTF-8: letters, digits and "*-._"
// stay, a space becomes "+", everything else "%XX".
std::string FormUrlEncode(std::wstring_view text);
std::string EncodeFormFields(const std::vector<std::wstring>& fields);

}  // namespace hw
