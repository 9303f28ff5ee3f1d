#pragma once
// The addresses of the online services. Each has a built-in default that a
// setting can replace: the configuration file's "Online" section first, then
// the machine-wide value under HKEY_LOCAL_MACHINE\SOFTWARE\Orvane\HWD (the
// installer's UpdateURL among them). Only https addresses are taken: an
// override that is not https is ignored, so every request keeps its
// certificate check. Any thread (reads the configuration and the registry).
#include <string>
#include <string_view>

namespace hw {

enum class TOnlineService { Update, News, Feedback, HelpDesk, InstallRecord };

// The value name of a service's override ("UpdateURL", "NewsURL" ...).
const wchar_t* ServiceSettingName(TOnlineService service);
// The built-in address.
std::wstring DefaultServiceUrl(TOnlineService service);
// The address in use: an https override, else the built-in one.
std::wstring ServiceUrl(TOnlineService service);

// Whether a service may be asked at this address: https only (scheme in any
// case), or plain http to 127.0.0.1 while a test allows it.
bool IsAllowedServiceUrl(std::wstring_view url);

// Test-only: lets the tests' local server on 127.0.0.1 speak plain http.
// No setting reaches this; only test code calls it.
void AllowLoopbackHttpForTests(bool allow);

// The news list for a product ("...?to=checknews&pid=2").
std::wstring NewsUrl(int pid);
// A help-desk page: the base address and "?to=" with the page's command.
std::wstring HelpDeskUrl(std::wstring_view command);

// A page's link may go to the default browser only when it is a web address
// with a host and nothing the browser's command line would split on: the
// shell runs a file or script address, and a quote would end the argument.
bool OpensInDefaultBrowser(std::wstring_view link);

}  // namespace hw
