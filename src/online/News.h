#pragma once
// News messages: one worker fetches the list from the news service and hands
// it to a window with message 3475; the window picks the first entry that
// suits this machine (not shown before, not expired on the server's day, in
// the interface language, not of type 0). Failures are silent: no entry.
//
// Threads: the window thread creates, starts and destroys a TGetNews and
// calls DoFinish / GetFirstNews (inside its 3475 handler, while the worker
// waits, or later); the worker only fetches and sends.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "online/Worker.h"
#include "shell/DateTime.h"
#include "shell/Messenger.h"

namespace hw {

inline constexpr std::uint32_t kNewsReadyMessage = 3475;
// The main window's product id for the news service.
inline constexpr int kNewsProductId = 2;
// News lists are a few kilobytes; a longer answer is not read.
inline constexpr std::size_t kMaxNewsAnswerBytes = 256 * 1024;

struct TNewsInfo {
  int id = -1;
  int mtype = 0;
  std::wstring title, url;
  int width = 0, height = 0;
  TDateTime expired = 0;
  std::wstring langcode;
  std::int64_t color = 0;
};
using TNewsResult = std::vector<TNewsInfo>;

// A date written "yyyy-mm-dd" (blanks around it allowed); false for anything else.
bool TryNewsDate(std::wstring_view text, TDateTime& out);

// The entries of a news answer that pass the filters, in order. `seenIds`
// is the comma-separated list of ids already shown; `langCodes` the active
// language's codes ("EN|FR"); `now` stands in when the server time cannot
// be read. A malformed entry ends the list (the entries before it stay).
TNewsResult ParseNews(std::wstring_view answer, std::wstring_view seenIds, std::wstring_view langCodes,
                      TDateTime now);

class TGetNews {
 public:
  // `window` gets message 3475 (wParam: this object) when the answer is in.
  TGetNews(WindowHandle window, int pid, std::wstring seenIds);
  ~TGetNews();   // waits for the worker
  TGetNews(const TGetNews&) = delete;
  TGetNews& operator=(const TGetNews&) = delete;

  void Start();
  void WaitFor() { fThread.WaitFor(); }
  bool Busy() const { return fBusy; }
  const std::wstring& NewsUrl() const { return fNewsUrl; }
  const std::wstring& Msg() const { return fMsg; }

  // The filtered list for the active language file's "LangCode".
  TNewsResult DoFinish() const;
  // The first entry of DoFinish; id -1 when there is none.
  TNewsInfo GetFirstNews() const;

 private:
  void Execute();

  WindowHandle fWnd;
  std::wstring fNewsUrl;
  std::wstring fMsgIDs;
  std::wstring fMsg;
  std::atomic<bool> fBusy{false};
  TWorkerThread fThread;
};

}  // namespace hw
