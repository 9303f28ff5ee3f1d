#pragma once
// The install record: the program version and the anonymous installation
// identity, posted once per new version (the main window decides when).
// Always over https, on every Windows version.
//
// Threads: TSetupPostThread posts on its own worker; Error may be read after
// WaitFor.
#include <atomic>
#include <string>
#include <vector>

#include "online/Worker.h"
#include "shell/HttpPort.h"

namespace hw {

inline constexpr int kInstallRecordProductId = 3;
inline constexpr std::uint32_t kInstallRecordTimeoutMs = 10000;
inline constexpr wchar_t kOnlineUserAgent[] = L"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; Maxthon)";

// "version", "pid" (3), "guid", then "first=1" or "first=0".
std::vector<std::wstring> InstallRecordFields(const std::wstring& version, const std::wstring& guid, bool first);
// The whole request as it goes out.
HttpRequest InstallRecordRequest(const std::wstring& url, const std::vector<std::wstring>& fields);

class TSetupPostThread {
 public:
  TSetupPostThread(std::wstring version, std::wstring guid, bool first);
  ~TSetupPostThread();   // waits for the worker
  TSetupPostThread(const TSetupPostThread&) = delete;
  TSetupPostThread& operator=(const TSetupPostThread&) = delete;
  void WaitFor() { fThread.WaitFor(); }
  // The post failed (no answer, or an address that is not https).
  bool Error() const { return fError; }

 private:
  std::atomic<bool> fError{false};
  TWorkerThread fThread;
};

}  // namespace hw
