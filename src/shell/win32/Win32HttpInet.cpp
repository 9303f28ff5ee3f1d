/*
 * Fetches an address through WinINet in one blocking call, appending chunks to the caller's
 * string. The string is emptied first and again when reading fails or the limit is passed, so a
 * false result comes with no partial body.
 */
#include <windows.h>
#include <wininet.h>

#include "shell/win32/Win32Http.h"

namespace hw {
namespace {
struct Internet {
  HINTERNET h = nullptr;
  ~Internet() {
    if (h) InternetCloseHandle(h);
  }
};
}  // namespace

bool Win32Http::LegacyGet(std::wstring_view url, std::wstring_view headers, std::string& body,
                          std::size_t maxBytes) {
  body.clear();
  Internet session{InternetOpenW(L"", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)};
  if (!session.h) return false;
  const std::wstring u(url), h(headers);
  Internet request{InternetOpenUrlW(session.h, u.c_str(), h.c_str(), static_cast<DWORD>(-1),
                                    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0)};
  if (!request.h) return false;
  char chunk[1025];
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(request.h, chunk, sizeof(chunk), &read)) {
      body.clear();
      return false;
    }
    // A successful read of zero bytes marks the end of the data.
    if (read == 0) break;
    body.append(chunk, read);
    // Tested after appending, so the string can briefly exceed the limit by up to one chunk.
    if (maxBytes && body.size() > maxBytes) {
      body.clear();
      return false;
    }
  }
  return true;
}

}  // namespace hw
