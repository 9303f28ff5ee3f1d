/*
 * Fetches and posts over the HTTP port and turns UTF-8 bodies into wide text. HttpGetText chooses
 * between the port's two clients by Windows version, while the stream and form calls go straight
 * to the newer one. The text and form calls pass through Send, which adds the charset header. The
 * text calls answer failure with an empty string, so an empty body looks the same to the caller.
 */
#include "shell/Http.h"

#include "shell/Formatting.h"
#include "shell/HttpPort.h"
#include "shell/WinVersion.h"

namespace hw {
namespace {

const wchar_t kAcceptCharset[] = L"Accept-Charset: utf-8";

// Windows 7 reports itself as version 6.1.
bool Windows7OrLater() { return IsWinVersionAtLeast(6, 1, 0); }

// The request is taken by value, so the added header stays out of the caller's copy.
bool Send(HttpRequest request, HttpResponse& response) {
  request.headers.insert(request.headers.begin(), kAcceptCharset);
  return Http().Send(request, response);
}

}  // namespace

std::string FormUrlEncode(std::wstring_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Encoding works on UTF-8 bytes, not characters: U+00E9 becomes the bytes C3 A9 and so "%C3%A9".
  // The bytes are unsigned so that c >> 4 stays within the table.
  for (unsigned char c : ToUtf8(text)) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string EncodeFormFields(const std::vector<std::wstring>& fields) {
  std::string out;
  for (const auto& line : fields) {
    // Only the first "=" splits, and a line without one is a name with an empty value: "a=b=c"
    // gives "a=b%3Dc" and "flag" gives "flag=".
    const std::size_t eq = line.find(L'=');
    const std::wstring_view name = std::wstring_view(line).substr(0, eq);
    const std::wstring_view value = eq == std::wstring::npos ? std::wstring_view() : std::wstring_view(line).substr(eq + 1);
    // Even a blank line adds "=", so `out` is empty only before the first field.
    if (!out.empty()) out += '&';
    out += FormUrlEncode(name);
    out += '=';
    out += FormUrlEncode(value);
  }
  return out;
}

std::wstring WinInetGetText(std::wstring_view url, std::size_t maxBytes) {
  std::string body;
  if (!Http().LegacyGet(url, L"Accept-Charset: utf-8\r\n", body, maxBytes)) return L"";
  return FromUtf8(body);
}

// Before Windows 7 the text comes through WinINet. Addresses keep their
// scheme: an https address is never fetched over plain http.
std::wstring HttpGetText(std::wstring_view url, std::uint32_t timeoutMs, std::size_t maxBytes) {
  if (!Windows7OrLater()) return WinInetGetText(url, maxBytes);
  HttpRequest request;
  request.url = url;
  request.timeoutMs = timeoutMs;
  request.maxBytes = maxBytes;
  HttpResponse response;
  if (!Send(std::move(request), response)) {
    DebugOut(L"%s %s", url, response.errorText.empty() ? L"HTTP error " + std::to_wstring(response.error)
                                                        : response.errorText);
    return L"";
  }
  return FromUtf8(response.body);
}

std::optional<Bytes> HttpGetStream(std::wstring_view url, std::uint32_t timeoutMs) {
  HttpRequest request;
  request.url = url;
  request.timeoutMs = timeoutMs;
  HttpResponse response;
  // The bytes are returned undecoded, so this goes to the port directly, without the charset
  // header or a size limit.
  if (!Http().Send(request, response)) return std::nullopt;
  return Bytes(response.body.begin(), response.body.end());
}

std::wstring HttpPostForm(std::wstring_view url, const std::vector<std::wstring>& fields, std::uint32_t timeoutMs) {
  HttpRequest request;
  request.method = L"POST";
  request.url = url;
  request.timeoutMs = timeoutMs;
  request.headers.push_back(L"Content-Type: application/x-www-form-urlencoded");
  request.body = EncodeFormFields(fields);
  HttpResponse response;
  if (!Send(std::move(request), response)) return L"";
  return FromUtf8(response.body);
}

}  // namespace hw
