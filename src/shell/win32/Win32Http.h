#pragma once
// The HTTP port over WinHTTP (Send) and WinINet (LegacyGet). The two live
// in separate files because their headers cannot share a translation unit.
#include "shell/HttpPort.h"

namespace hw {

class Win32Http : public HttpPort {
 public:
  bool Send(const HttpRequest& request, HttpResponse& response) override;     // Win32Http.cpp
  bool LegacyGet(std::wstring_view url, std::wstring_view headers, std::string& body,
                 std::size_t maxBytes = 0) override;   // Win32HttpInet.cpp
};

}  // namespace hw
