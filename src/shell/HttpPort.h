#pragma once
// HTTP as the core sees it: the platform client (WinHTTP on Windows) and the
// older WinINet path for systems before Windows 7. Both block; callers run
// them on worker threads.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

struct HttpRequest {
  std::wstring method = L"GET";
  std::wstring url;
  std::vector<std::wstring> headers;   // "Name: value"
  std::string body;                    // bytes sent as they are
  std::uint32_t timeoutMs = 30000;     // waiting for the response
  std::size_t maxBytes = 0;            // a longer body fails with kHttpTooLarge; 0: no limit
};

// The error of an answer longer than the request allows (ERROR_INSUFFICIENT_BUFFER).
inline constexpr std::uint32_t kHttpTooLarge = 122;

struct HttpResponse {
  std::uint32_t status = 0;            // 200 ...; 0 when no answer came
  std::string body;
  std::uint32_t error = 0;             // the client's error code on failure (12002 time-out, 12029 refused ...)
  std::wstring errorText;
};

class HttpPort {
 public:
  virtual ~HttpPort() = default;
  // False when no response arrived (the response's error says why).
  virtual bool Send(const HttpRequest& request, HttpResponse& response) = 0;
  // WinINet GET with the preconfigured proxy; false on any failure, and
  // when the body is longer than maxBytes (0: no limit).
  virtual bool LegacyGet(std::wstring_view url, std::wstring_view headers, std::string& body,
                         std::size_t maxBytes = 0) = 0;
};

HttpPort& Http();
void SetHttp(std::shared_ptr<HttpPort> port);

// Answers that a test sets; every request is recorded. Without a handler
// every request fails with 12029 (cannot connect).
class FakeHttp : public HttpPort {
 public:
  std::function<bool(const HttpRequest&, HttpResponse&)> onSend;
  std::function<bool(std::wstring_view url, std::string& body)> onLegacyGet;
  std::vector<HttpRequest> sent;
  std::vector<std::wstring> legacyUrls;

  bool Send(const HttpRequest& request, HttpResponse& response) override;
  bool LegacyGet(std::wstring_view url, std::wstring_view headers, std::string& body,
                 std::size_t maxBytes = 0) override;
};

}  // namespace hw
