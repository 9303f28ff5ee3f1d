/*
 * Fetches the news list on a worker and filters it on the window thread. Start runs Execute, which
 * stores the raw answer in fMsg and then notifies the window; DoFinish parses that text through
 * ParseNews. fMsg has no lock, so it may be read only once the message has arrived or the worker
 * has ended.
 */
#include "online/News.h"

#include <cmath>

#include "online/ServiceUrls.h"
#include "shell/Codec.h"
#include "shell/Http.h"
#include "shell/Json.h"
#include "shell/Language.h"
#include "shell/Text.h"

namespace hw {
namespace {

bool Seen(std::wstring_view seenIds, int id) {
  const std::wstring text = std::to_wstring(id);
  // The ids are compared as trimmed text, so "12, 7" contains 7 but not 1.
  for (const std::wstring& part : Split(seenIds, L','))
    if (Trim(part) == text) return true;
  return false;
}

// The entry's code is compared whole with each of the language's codes.
bool LanguageFits(std::wstring_view entryLang, std::wstring_view langCodes) {
  // An entry that names no language suits every one.
  if (entryLang.empty()) return true;
  for (const std::wstring& code : Split(langCodes, L'|'))
    if (IEquals(code, entryLang)) return true;
  return false;
}

// An optional member: false only when it is there with another type.
bool OptionalText(const Json& o, const char* name, std::wstring& out) {
  // Clearing first matters because ParseNews reuses one string: a missing member must not inherit
  // the previous value.
  out.clear();
  return !JsonHas(o, name) || JsonGetText(o, name, out);
}
bool OptionalInt(const Json& o, const char* name, int& out) {
  out = 0;
  return !JsonHas(o, name) || JsonGetInt(o, name, out);
}

}  // namespace

bool TryNewsDate(std::wstring_view text, TDateTime& out) {
  const std::wstring t = Trim(text);
  int dashes = 0;
  // Only digits and dashes get through, so a text with a time or slashes is refused before the
  // general date conversion sees it.
  for (wchar_t c : t) {
    if (c == L'-') ++dashes;
    else if (c < L'0' || c > L'9') return false;
  }
  return dashes == 2 && TryTextToDateTime(t, out);
}

TNewsResult ParseNews(std::wstring_view answer, std::wstring_view seenIds, std::wstring_view langCodes,
                      TDateTime now) {
  TNewsResult out;
  if (answer.empty()) return out;
  const auto doc = ParseJsonAnswer(ToUtf8(answer), kMaxNewsAnswerBytes);
  if (!doc || !JsonHas(*doc, "servertime")) return out;
  std::wstring text;
  TDateTime server = 0;
  // A server time that is present but unreadable falls back to `now`; an answer without that
  // member has already been rejected above.
  if (!JsonGetText(*doc, "servertime", text) || !TryNewsDate(text, server)) server = now;
  // Whole days: an entry expiring on the server's day stays, whatever the hour.
  server = std::floor(server);
  const auto news = doc->find("news");
  if (news == doc->end() || !news->is_array()) return out;
  for (const Json& e : *news) {
    if (!e.is_object()) break;
    TNewsInfo n;
    // Format checks leave the loop while the filters further down only skip, so a malformed entry
    // ends the list even if it would have been filtered out anyway.
    if (!JsonGetInt(e, "id", n.id) || !JsonGetInt(e, "type", n.mtype)) break;
    if (!OptionalText(e, "expired", text)) break;
    const bool dated = TryNewsDate(text, n.expired);
    if (!OptionalText(e, "lang", n.langcode) || !OptionalText(e, "title", n.title) ||
        !OptionalText(e, "url", n.url) || !OptionalInt(e, "FormWidth", n.width) ||
        !OptionalInt(e, "FormHeight", n.height))
      break;
    int color = 0;
    if (!OptionalInt(e, "color", color)) break;
    n.color = color;
    if (Seen(seenIds, n.id)) continue;
    // A missing or unreadable expiry date drops the entry; it does not mean "never expires".
    if (!dated || n.expired < server) continue;
    if (!LanguageFits(n.langcode, langCodes)) continue;
    if (n.mtype == 0) continue;
    out.push_back(std::move(n));
  }
  return out;
}

// The hw:: prefix is needed because inside the class the bare name finds the getter NewsUrl().
TGetNews::TGetNews(WindowHandle window, int pid, std::wstring seenIds)
    : fWnd(window), fNewsUrl(hw::NewsUrl(pid)), fMsgIDs(std::move(seenIds)) {}

TGetNews::~TGetNews() { WaitFor(); }

void TGetNews::Start() {
  // Set here as well as in Execute, so Busy() is already true when Start returns.
  fBusy = true;
  fThread.Start([this] { Execute(); });
}

void TGetNews::Execute() {
  fBusy = true;
  if (IsAllowedServiceUrl(fNewsUrl)) fMsg = HttpGetText(fNewsUrl, kHttpTextTimeoutMs, kMaxNewsAnswerBytes);
  // Cleared before sending, so the window's handler finds Busy() false. The message goes out even
  // when nothing was fetched.
  fBusy = false;
  Messenger().Send(fWnd, kNewsReadyMessage, reinterpret_cast<std::uintptr_t>(this), 0);
}

TNewsResult TGetNews::DoFinish() const {
  // Each call parses again with the language and clock of that moment, so two calls can give
  // different lists.
  return ParseNews(fMsg, fMsgIDs, Languages().Lookup(L"Translation", L"LangCode", L""), NowLocal());
}

TNewsInfo TGetNews::GetFirstNews() const {
  TNewsResult list = DoFinish();
  return list.empty() ? TNewsInfo{} : std::move(list.front());
}

}  // namespace hw
