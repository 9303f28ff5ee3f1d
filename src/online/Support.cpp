/*
 * Serves the help-desk window: it picks the first page, rules on each navigation, uploads files
 * and fetches unread message ids. DecideSupportNavigation compares origins to tell the help desk
 * from other sites and adds the user's identity to pages that lack it. UploadFile reads and checks
 * a file, wraps it with MultipartBody and returns the answer that UploadCallbackText can encode.
 * The two thread classes do their network work on a worker and report to a window by posted
 * messages, storing each result before announcing it.
 */
#include "online/Support.h"

#include <cstdio>
#include <random>

#include "online/InstallRecord.h"
#include "online/ServiceUrls.h"
#include "shell/Codec.h"
#include "shell/FileSystemPort.h"
#include "shell/Http.h"
#include "shell/HttpPort.h"
#include "shell/Json.h"
#include "shell/Text.h"

namespace hw {
namespace {

// "scheme://host[:port]" of an address, lower-case; empty when it has none.
std::wstring Origin(std::wstring_view url) {
  const std::size_t scheme = url.find(L"://");
  if (scheme == std::wstring_view::npos) return L"";
  // A backslash ends the host as well, because browsers read it like a slash in web addresses. The
  // port stays in the result, so Host:444/a gives host:444 after the scheme.
  std::size_t end = url.find_first_of(L"/?#\\", scheme + 3);
  if (end == std::wstring_view::npos) end = url.size();
  const std::wstring_view authority = url.substr(scheme + 3, end - scheme - 3);
  // Credentials in the address would let "good.host@evil.host" pass as good.host.
  if (authority.empty() || authority.find(L'@') != std::wstring_view::npos) return L"";
  return ToLower(url.substr(0, end));
}

std::string PercentEncode(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The byte has to be unsigned: 0xE9 then splits into 14 and 9 and gives "%E9", where a negative
  // char would index outside the table.
  for (unsigned char c : bytes) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The parameters start with "&", so the address must already have a query, as those from
// HelpDeskUrl do. The added "guid" also stops DecideSupportNavigation from asking for another
// reopen.
std::wstring WithIdentity(std::wstring_view url, const TSupportIdentity& id) {
  return std::wstring(url) + L"&guid=" + Widen(FormUrlEncode(id.guid)) +
         L"&product_id=" + std::to_wstring(id.product) + L"&version=" + Widen(FormUrlEncode(id.version)) +
         L"&system_info=" + Widen(FormUrlEncode(id.systemInfo)) + L"&vip=" + (id.vip ? L"1" : L"0");
}

std::string Boundary() {
  // Each thread seeds its own generator once, so concurrent uploads need no lock.
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  // The text takes 6 characters plus 16 hex digits and the final zero, 23 in all.
  char buf[40];
  std::snprintf(buf, sizeof buf, "----hw%016llx", static_cast<unsigned long long>(gen()));
  return buf;
}

}  // namespace

std::vector<int> ParseUnreadMessages(std::wstring_view answer) {
  std::vector<int> ids;
  const auto doc = ParseJsonAnswer(ToUtf8(answer), kMaxUnreadAnswerBytes);
  if (!doc || !doc->is_array()) return ids;
  for (const Json& e : *doc) {
    int id = 0;
    std::wstring text;
    // An id may come as a number or as a text of digits. At most nine digits are accepted, so
    // 999999999 is the largest and std::stoi can neither overflow nor throw.
    if (JsonGetInt(e, "id", id)) {
      ids.push_back(id);
    } else if (JsonGetText(e, "id", text) && !text.empty() && text.size() < 10 &&
               text.find_first_not_of(L"0123456789") == std::wstring::npos) {
      ids.push_back(std::stoi(text));
    } else {
      // One unusable id discards the whole list, including the ids already read.
      return {};
    }
  }
  return ids;
}

// One unread message opens its own question, several open the overview, and none opens the home
// page.
std::wstring FirstSupportPage(const std::vector<int>& unread) {
  if (unread.empty()) return HelpDeskUrl(L"home");
  if (unread.size() == 1) return HelpDeskUrl(L"question&id=" + std::to_wstring(unread[0]));
  return HelpDeskUrl(L"my-feedback");
}

TSupportNavDecision DecideSupportNavigation(std::wstring_view url, const TSupportIdentity& identity) {
  // These command links and about:blank are matched whole and first, because they have no host and
  // the web test below would block them.
  if (IEquals(url, L"javascript:screenshot;")) return {TSupportNav::Screenshot, {}};
  if (IEquals(url, L"javascript:add-image;")) return {TSupportNav::AddImage, {}};
  if (IEquals(url, L"javascript:add-file;")) return {TSupportNav::AddFile, {}};
  if (IEquals(url, L"about:blank")) return {TSupportNav::Pass, {}};
  const std::wstring origin = Origin(url);
  const bool web = IStartsWith(url, L"https://") || IStartsWith(url, L"http://");
  if (!web || origin.empty()) return {TSupportNav::Block, {}};
  // Whole origins are compared, so a different scheme or port counts as another site, and so does
  // a longer host name that merely begins like the help desk's.
  if (origin != Origin(HelpDeskUrl(L"home")) || !IsAllowedServiceUrl(url)) {
    if (!OpensInDefaultBrowser(url)) return {TSupportNav::Block, {}};
    return {TSupportNav::OpenOutside, std::wstring(url)};
  }
  // The two question pages match by prefix because parameters such as "&id=42" may follow, while
  // my-feedback has to match exactly.
  if (!IContains(url, L"guid") &&
      (IStartsWith(url, HelpDeskUrl(L"write-question")) || IStartsWith(url, HelpDeskUrl(L"question")) ||
       IEquals(url, HelpDeskUrl(L"my-feedback"))))
    return {TSupportNav::Reopen, WithIdentity(url, identity)};
  return {TSupportNav::Pass, {}};
}

std::string MultipartBody(std::string_view boundary, std::wstring_view fileName, const std::string& data) {
  // The name goes into a quoted header value: no quotes or line breaks.
  std::wstring name;
  for (wchar_t c : fileName)
    if (c != L'"' && c != L'\r' && c != L'\n' && c != L'\\') name += c;
  std::string out;
  out += "--" + std::string(boundary) + "\r\n";
  out += "Content-Disposition: form-data; name=\"file\"; filename=\"" + ToUtf8(name) + "\"\r\n";
  out += "Content-Type: application/octet-stream\r\n\r\n";
  // The data goes in unchanged, zero bytes included. The line break after it belongs to the
  // closing boundary and not to the file.
  out += data;
  out += "\r\n--" + std::string(boundary) + "--\r\n";
  return out;
}

std::string UploadCallbackText(std::wstring_view answer) {
  // An empty answer is what UploadFile leaves when nothing was sent or received, so it is turned
  // into an error object. Encoding leaves only letters, digits and a few plain marks, so no quote
  // or line break remains.
  return PercentEncode(answer.empty() ? std::string("{\"err\":\"upload failure\"}") : ToUtf8(answer));
}

TUploadResult UploadFile(const std::wstring& url, const std::wstring& path) {
  TUploadResult r;
  const std::int64_t size = FileSystem().FileSize(path);
  // The negative case must be handled before the cast below, which would turn -1 into a huge size
  // and report the file as too large.
  if (size < 0) return {TUploadOutcome::Unreadable, {}};
  // Checked before reading, because the whole file is loaded into memory.
  if (static_cast<std::uint64_t>(size) > kMaxUploadBytes) return {TUploadOutcome::TooLarge, {}};
  Bytes data;
  if (!FileSystem().ReadFile(path, data)) return {TUploadOutcome::Unreadable, {}};
  if (data.size() > kMaxUploadBytes) return {TUploadOutcome::TooLarge, {}};   // it grew after the check
  if (!IsAllowedServiceUrl(url)) return r;
  const std::string boundary = Boundary();
  HttpRequest q;
  q.method = L"POST";
  q.url = url;
  q.timeoutMs = kUploadTimeoutMs;
  q.maxBytes = kMaxUnreadAnswerBytes;
  q.headers = {std::wstring(L"User-Agent: ") + kOnlineUserAgent,
               L"Content-Type: multipart/form-data; boundary=" + Widen(boundary)};
  // Only the file name is sent, not the folder it came from.
  q.body = MultipartBody(boundary, ExtractFileName(path), std::string(data.begin(), data.end()));
  HttpResponse response;
  // The answer stays empty if the request fails.
  if (Http().Send(q, response)) r.answer = FromUtf8(response.body);
  return r;
}

TUnreadFetch::TUnreadFetch(WindowHandle window, std::wstring guid) {
  fThread.Start([this, window, guid = std::move(guid)] {
    const std::wstring url = HelpDeskUrl(L"fetch-unread-message") + L"&guid=" + Widen(FormUrlEncode(guid));
    if (IsAllowedServiceUrl(url)) fIds = ParseUnreadMessages(WinInetGetText(url, kMaxUnreadAnswerBytes));
    // Posted even when the fetch was refused or found nothing, with a count of 0; the ids
    // themselves stay in fIds.
    Messenger().Post(window, kUnreadMessagesMessage, fIds.size(), 0);
  });
}

TUnreadFetch::~TUnreadFetch() { WaitFor(); }

// The path is stored before the worker starts, since the worker reads it from the member while it
// owns the url itself.
TUploadThread::TUploadThread(WindowHandle window, std::wstring url, std::wstring path) : fPath(std::move(path)) {
  fThread.Start([this, window, url = std::move(url)] {
    // The window gets two messages, 0 for started and 1 for finished; fResult may be read only
    // after the second.
    Messenger().Post(window, kUploadMessage, 0, 0);
    fResult = UploadFile(url, fPath);
    Messenger().Post(window, kUploadMessage, 1, 0);
  });
}

// Waiting here keeps the members alive while the worker still writes to them.
TUploadThread::~TUploadThread() { WaitFor(); }

}  // namespace hw
