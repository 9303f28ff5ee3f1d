/*
 * Fetches the update answer on a worker, reads it into fInfo, saves it to a temporary file and
 * hands the result to OnFinish. fInfo starts with the running build, so a refused address, an
 * empty answer or an unreadable one still ends in a normal finish event that shows no newer build.
 * The events must be set before Start, as the worker reads them without a lock.
 */
#include "online/UpdateCheck.h"


#include "online/ServiceUrls.h"
#include "shell/Codec.h"
#include "shell/FileSystemPort.h"
#include "shell/Folders.h"
#include "shell/Http.h"
#include "shell/Json.h"

namespace hw {
namespace {

// Takes CR, LF or CRLF as one break and keeps empty lines inside the text: "a\r\n\r\nb\n" gives
// "a", "" and "b", with nothing after the last break.
std::vector<std::wstring> Lines(std::wstring_view text) {
  std::vector<std::wstring> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\r' && text[i] != L'\n') continue;
    out.emplace_back(text.substr(start, i - start));
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) out.emplace_back(text.substr(start));
  return out;
}

}  // namespace

bool ParseUpdateAnswer(std::wstring_view answer, TUpdateInfo& info) {
  const auto doc = ParseJsonAnswer(ToUtf8(answer), kMaxUpdateAnswerBytes);
  if (!doc || !doc->is_object() || !JsonHas(*doc, "stopped")) return false;
  int stopped = 0;
  if (!JsonGetInt(*doc, "stopped", stopped)) return false;
  int value = 0;
  std::wstring text;
  // With stopped other than 0 the build is passed over but the other members are still read.
  if (stopped == 0 && JsonHas(*doc, "build")) {
    if (!JsonGetInt(*doc, "build", value)) return true;
    info.Build = value;
  }
  if (JsonHas(*doc, "forceupdate")) {
    if (!JsonGetInt(*doc, "forceupdate", value)) return true;
    info.ForceUpdate = value == 1;
  }
  if (JsonHas(*doc, "blog_url")) {
    if (!JsonGetText(*doc, "blog_url", text)) return true;
    info.BlogURL = text;
  }
  if (JsonHas(*doc, "url")) {
    if (!JsonGetText(*doc, "url", text)) return true;
    info.DownLink = text;
  }
  if (JsonHas(*doc, "update_info")) {
    if (!JsonGetText(*doc, "update_info", text)) return true;
    info.VerInfo = Lines(text);
  }
  return true;
}

std::wstring SaveUpdateAnswer(std::wstring_view answer) {
  std::wstring text;
  for (const std::wstring& line : Lines(answer)) text += line + L"\r\n";
  return WriteFreshTempFile(L"", 8, L".ini", EncodeText(text, TextEncoding::Utf8Bom));
}

TCheckUpdate::TCheckUpdate(int buildNumber, std::wstring url) : fCheckURL(std::move(url)) { fInfo.Build = buildNumber; }

TCheckUpdate::~TCheckUpdate() { WaitFor(); }

void TCheckUpdate::Start() {
  // Set before the thread exists, so Busy is already true when Start returns.
  fBusy = true;
  fThread.Start([this] { Execute(); });
}

void TCheckUpdate::Run(const std::function<void()>& fn) {
  if (Synchronize) Synchronize(fn);
  else fn();
}

void TCheckUpdate::Execute() {
  fBusy = true;
  if (OnBegin) Run(OnBegin);
  if (IsAllowedServiceUrl(fCheckURL)) {
    const std::wstring answer = HttpGetText(fCheckURL, kHttpTextTimeoutMs, kMaxUpdateAnswerBytes);
    if (!answer.empty()) {
      // The result is not needed: members that were not read keep their values, and the answer is
      // saved either way.
      ParseUpdateAnswer(answer, fInfo);
      fInfo.InfoFile = SaveUpdateAnswer(answer);
    }
  }
  if (OnFinish) {
    // The event gets its own copy: the window may run it after this object is gone.
    Run([info = fInfo, finish = OnFinish] { finish(info); });
  }
  fBusy = false;
}

}  // namespace hw
