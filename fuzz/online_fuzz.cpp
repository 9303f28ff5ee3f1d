// Feeds arbitrary bytes, as the network would deliver them, to the parsers
// of the online answers: update, news and unread messages.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "online/News.h"
#include "online/Support.h"
#include "online/UpdateCheck.h"
#include "shell/Codec.h"
#include "shell/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)hw::ParseJsonAnswer(bytes);
  const std::wstring text = hw::FromUtf8(bytes);
  hw::TUpdateInfo info;
  hw::ParseUpdateAnswer(text, info);
  (void)hw::ParseNews(text, L"1,2,3", L"EN|FR", 46000.0);
  (void)hw::ParseUnreadMessages(text);
  return 0;
}
