/*
 * Decides which address each online service is asked at. ServiceUrl tries the configuration, then
 * the registry, then the built-in default, and lets an override through only if
 * IsAllowedServiceUrl accepts it. NewsUrl and HelpDeskUrl build on that base by adding a query.
 * OpensInDefaultBrowser is a separate test for links that leave the program.
 */
#include "online/ServiceUrls.h"

#include <atomic>

#include "shell/Config.h"
#include "shell/Processes.h"
#include "shell/Text.h"

namespace hw {
namespace {

// Atomic because worker threads read it through IsAllowedServiceUrl.
std::atomic<bool> gLoopbackHttp{false};

constexpr wchar_t kMachineKey[] = L"SOFTWARE\\Orvane\\HWD";
constexpr wchar_t kSection[] = L"Online";

}  // namespace

const wchar_t* ServiceSettingName(TOnlineService service) {
  switch (service) {
    case TOnlineService::Update: return L"UpdateURL";
    case TOnlineService::News: return L"NewsURL";
    case TOnlineService::Feedback: return L"FeedbackURL";
    case TOnlineService::HelpDesk: return L"HelpDeskURL";
    case TOnlineService::InstallRecord: return L"InstallRecordURL";
  }
  return L"";
}

std::wstring DefaultServiceUrl(TOnlineService service) {
  switch (service) {
    case TOnlineService::Update:
      return L"https://www.hivewarden.app/software_update/getinfo_v6.php?p_id=5&win32=1";
    case TOnlineService::News: return L"https://info.hivewarden.app/messages/index.php";
    case TOnlineService::Feedback: return L"https://feedback.hivewarden.app/index.php?to=add";
    case TOnlineService::HelpDesk: return L"https://support.hivewarden.app/orvane_feedback/index.php";
    case TOnlineService::InstallRecord:
      return L"https://static.hivewarden.app/index.php?r=install-record/add-record";
  }
  return L"";
}

bool IsAllowedServiceUrl(std::wstring_view url) {
  if (IStartsWith(url, L"https://")) return url.size() > 8;
  if (!gLoopbackHttp.load()) return false;
  constexpr std::wstring_view kLoopback = L"http://127.0.0.1";
  return IStartsWith(url, kLoopback) && url.size() > kLoopback.size() &&
         (url[kLoopback.size()] == L':' || url[kLoopback.size()] == L'/');
}

void AllowLoopbackHttpForTests(bool allow) { gLoopbackHttp = allow; }

std::wstring ServiceUrl(TOnlineService service) {
  const wchar_t* name = ServiceSettingName(service);
  const std::wstring configured = Trim(Config().MemCfgFile.ReadString(kSection, name, L""));
  // An override that is refused counts as not set, and the search goes on with the next source.
  if (IsAllowedServiceUrl(configured)) return configured;
  const std::wstring fallback = DefaultServiceUrl(service);
  const std::wstring machine = Trim(ReadUrlFromRegistry(kMachineKey, name, fallback));
  return IsAllowedServiceUrl(machine) ? machine : fallback;
}

std::wstring NewsUrl(int pid) {
  // The "?" is added unconditionally, so the base address must not carry a query of its own.
  return ServiceUrl(TOnlineService::News) + L"?to=checknews&pid=" + std::to_wstring(pid);
}

std::wstring HelpDeskUrl(std::wstring_view command) {
  // The command is added unencoded, which lets callers pass further parameters in it, as in
  // "question&id=42".
  return ServiceUrl(TOnlineService::HelpDesk) + L"?to=" + std::wstring(command);
}

bool OpensInDefaultBrowser(std::wstring_view link) {
  // Holds the length of the matched scheme, or 0 for any other kind of link; the size test then
  // requires something after it.
  const std::size_t scheme = IStartsWith(link, L"https://") ? 8 : IStartsWith(link, L"http://") ? 7 : 0;
  return scheme && link.size() > scheme && link.find_first_of(L"\"\r\n\t ") == std::wstring_view::npos;
}

}  // namespace hw
