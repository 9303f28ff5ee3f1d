/*
 * Keeps two replaceable callbacks, one that turns status codes into text and one that receives
 * debug text, both guarded by one mutex. Callers copy the callback under the lock and run it after
 * release, so a callback may call back into these functions without deadlock.
 */
#include "shell/SystemMessage.h"

#include <mutex>

namespace hw {
namespace {
std::mutex gLock;
std::function<std::wstring(std::int32_t)> gSource;
std::function<void(std::wstring_view)> gSink;

std::wstring DefaultMessage(std::int32_t code) {
  switch (code) {
    case 0: return L"";
    case 2: return L"The system cannot find the file specified.";
    case 3: return L"The system cannot find the path specified.";
    case 5: return L"Access is denied.";
    case 6: return L"The handle is invalid.";
    case 87: return L"The parameter is incorrect.";
    case 161: return L"The specified path is invalid.";
    case 234: return L"More data is available.";
    case 259: return L"No more data is available.";
    case 1018: return L"Illegal operation attempted on a registry key that has been marked for deletion.";
    case 1314: return L"A required privilege is not held by the client.";
    default: return L"System error " + std::to_wstring(code) + L".";
  }
}
}  // namespace

std::wstring SystemMessage(std::int32_t code) {
  // Answered before the source is looked up, so an installed source is never asked about 0.
  if (code == 0) return L"";
  std::function<std::wstring(std::int32_t)> src;
  {
    std::lock_guard l(gLock);
    src = gSource;
  }
  // An empty source falls back to the built-in table, where an unlisted code such as 1000 gives
  // "System error 1000."
  return src ? src(code) : DefaultMessage(code);
}

void SetSystemMessageSource(std::function<std::wstring(std::int32_t)> source) {
  std::lock_guard l(gLock);
  gSource = std::move(source);
}

void DebugOutText(std::wstring_view text) {
  std::function<void(std::wstring_view)> sink;
  {
    std::lock_guard l(gLock);
    sink = gSink;
  }
  // Without a sink the text is dropped.
  if (sink) sink(text);
}

void SetDebugSink(std::function<void(std::wstring_view)> sink) {
  std::lock_guard l(gLock);
  gSink = std::move(sink);
}

}  // namespace hw
