/*
 * Performs one blocking HTTP exchange: the address is split, session, connection and request
 * handles are opened in turn, the request is sent and the body is read piece by piece into the
 * response. A WinHTTP step that ends the exchange goes through one helper, which turns the
 * thread's last error into a code and a text. The handles close themselves on every way out.
 */
#include "shell/win32/Win32Http.h"

#include <windows.h>
#include <winhttp.h>

namespace hw {
namespace {

// Owns one WinHTTP handle. Locals are destroyed in reverse order, so the request closes before its
// connection and the connection before its session. A copy would close the same handle twice.
struct Internet {
  HINTERNET h = nullptr;
  ~Internet() {
    if (h) WinHttpCloseHandle(h);
  }
};

// Call it directly after the failing step: another API call in between could replace the last
// error it reads. It returns false so that callers can return its result.
bool Fail(HttpResponse& response) {
  response.error = GetLastError();
  wchar_t* text = nullptr;
  // WinHTTP keeps the texts for its own codes in winhttp.dll; the system table is the second place
  // searched.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                     FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 GetModuleHandleW(L"winhttp.dll"), response.error, 0,
                                 reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  response.errorText = n && text ? std::wstring(text, n) : L"HTTP error " + std::to_wstring(response.error);
  LocalFree(text);
  while (!response.errorText.empty() && (response.errorText.back() == L'\n' || response.errorText.back() == L'\r'))
    response.errorText.pop_back();
  return false;
}

}  // namespace

bool Win32Http::Send(const HttpRequest& request, HttpResponse& response) {
  response = HttpResponse{};
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  const std::wstring url(request.url);
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return Fail(response);
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  // The request needs the query together with the path, here "/c?d=1".
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (path.empty()) path = L"/";
  const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

  Internet session{WinHttpOpen(L"Hivewarden", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0)};
  if (!session.h) return Fail(response);
  // TLS 1.2 only: SSL 3 is broken and never offered.
  DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
  WinHttpSetOption(session.h, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof(protocols));
  const int timeout = static_cast<int>(request.timeoutMs);
  // Name resolution too: its default is to wait for ever.
  WinHttpSetTimeouts(session.h, timeout, timeout, timeout, timeout);

  Internet connection{WinHttpConnect(session.h, host.c_str(), parts.nPort, 0)};
  if (!connection.h) return Fail(response);
  Internet req{WinHttpOpenRequest(connection.h, request.method.c_str(), path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                  WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0)};
  if (!req.h) return Fail(response);
  // The wait for the answer's first line has its own time-out (infinite in some implementations).
  DWORD responseTimeout = request.timeoutMs;
  WinHttpSetOption(req.h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof(responseTimeout));
  std::wstring headers;
  for (const auto& h : request.headers) headers += h + L"\r\n";
  auto* body = request.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(request.body.data());
  const auto length = static_cast<DWORD>(request.body.size());
  // A header length of -1 means that the text ends at its NUL. The whole body goes out with this
  // call, so its length is also the total length.
  if (!WinHttpSendRequest(req.h, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                          headers.empty() ? 0 : static_cast<DWORD>(-1), body, length, length, 0) ||
      !WinHttpReceiveResponse(req.h, nullptr))
    return Fail(response);

  DWORD status = 0, size = sizeof(status);
  // A status such as 404 is no failure here: the body is still read and Send returns true.
  if (WinHttpQueryHeaders(req.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                          &status, &size, WINHTTP_NO_HEADER_INDEX))
    response.status = status;
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(req.h, &available)) return Fail(response);
    if (available == 0) break;
    const std::size_t at = response.body.size();
    // Grow, read in place, then cut to what arrived: with 100 bytes held, 50 announced and 30
    // read, the size goes from 100 to 150 to 130.
    response.body.resize(at + available);
    DWORD read = 0;
    if (!WinHttpReadData(req.h, response.body.data() + at, available, &read)) return Fail(response);
    response.body.resize(at + read);
    if (read == 0) break;
    // Zero means no limit, and a body of exactly maxBytes passes.
    if (request.maxBytes && response.body.size() > request.maxBytes) {
      // Stop reading: an answer this long is not one the caller can use.
      response.body.clear();
      // Fail takes its code from the last error, so the limit is reported by setting it.
      SetLastError(kHttpTooLarge);
      return Fail(response);
    }
  }
  return true;
}

}  // namespace hw
