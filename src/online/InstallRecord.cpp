/*
 * Posts one install record from a worker and remembers whether that failed. TSetupPostThread
 * starts in its constructor, chains InstallRecordFields into InstallRecordRequest and stores the
 * outcome in fError. The fields stay plain text until the request encodes them as its body.
 */
#include "online/InstallRecord.h"

#include "online/ServiceUrls.h"
#include "shell/Http.h"

namespace hw {

std::vector<std::wstring> InstallRecordFields(const std::wstring& version, const std::wstring& guid, bool first) {
  return {L"version=" + version, L"pid=" + std::to_wstring(kInstallRecordProductId), L"guid=" + guid,
          first ? L"first=1" : L"first=0"};
}

HttpRequest InstallRecordRequest(const std::wstring& url, const std::vector<std::wstring>& fields) {
  HttpRequest r;
  r.method = L"POST";
  r.url = url;
  r.timeoutMs = kInstallRecordTimeoutMs;
  r.headers = {std::wstring(L"User-Agent: ") + kOnlineUserAgent,
               L"Content-Type: application/x-www-form-urlencoded "};
  r.body = EncodeFormFields(fields);
  return r;
}

TSetupPostThread::TSetupPostThread(std::wstring version, std::wstring guid, bool first) {
  fThread.Start([this, version = std::move(version), guid = std::move(guid), first] {
    const std::wstring url = ServiceUrl(TOnlineService::InstallRecord);
    HttpResponse response;
    // The address is tested first, so a refused one counts as an error without a request going
    // out. Until this assignment fError is false, which does not yet mean success.
    fError = !IsAllowedServiceUrl(url) ||
             !Http().Send(InstallRecordRequest(url, InstallRecordFields(version, guid, first)), response);
  });
}

TSetupPostThread::~TSetupPostThread() { WaitFor(); }

}  // namespace hw
