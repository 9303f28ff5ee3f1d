// Feeds arbitrary bytes, as the network would deliver them, to the parsers
// of the online answers (update, news, unread messages), and to the script
// calls that carry an upload's file name and answer into the help-desk page,
// whose arguments must never leave their quotes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "online/News.h"
#include "online/Support.h"
#include "online/SupportSession.h"
#include "online/UpdateCheck.h"
#include "shell/Codec.h"
#include "shell/Json.h"
#include "shell/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)hw::ParseJsonAnswer(bytes);
  const std::wstring text = hw::FromUtf8(bytes);
  hw::TUpdateInfo info;
  hw::ParseUpdateAnswer(text, info);
  (void)hw::ParseNews(text, L"1,2,3", L"EN|FR", 46000.0);
  (void)hw::ParseUnreadMessages(text);
  const std::wstring call = hw::ScriptCall(L"f", {text, hw::Widen(hw::UploadCallbackText(text))});
  // f('...','...'); and nothing else: four quotes, no line break, no tag.
  std::size_t quotes = 0;
  for (wchar_t c : call) {
    if (c == L'\'') ++quotes;
    if (c == L'\n' || c == L'\r' || c == L'<' || c == L'"' || c == 0x2028 || c == 0x2029) std::abort();
  }
  if (quotes != 4 || call.rfind(L"f('", 0) != 0 || call.substr(call.size() - 3) != L"');") std::abort();
  return 0;
}
