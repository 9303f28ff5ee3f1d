#pragma once
// The support centre's rules: the unread-message fetch, which help-desk page
// opens first, what each navigation of the embedded page may do, and the
// uploads a page may ask for. A page reaches no file by itself: the upload
// commands carry no path, the file is the one the user picks in the open
// dialog or the screenshot the user takes.
//
// Threads: the pure functions run anywhere; TUnreadFetch and TUploadThread
// work on their own workers and report through the messenger.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "online/Worker.h"
#include "shell/Messenger.h"

namespace hw {

inline constexpr std::uint32_t kUnreadMessagesMessage = 3476;
inline constexpr std::uint32_t kUploadMessage = 2390;   // wParam 0 begin, 1 end
inline constexpr int kSupportProductId = 4;
inline constexpr std::uint64_t kMaxUploadBytes = 5242880;   // 5 MiB
inline constexpr std::size_t kMaxUnreadAnswerBytes = 64 * 1024;
inline constexpr std::uint32_t kUploadTimeoutMs = 10000;

struct TSupportIdentity {
  std::wstring guid;
  int product = kSupportProductId;
  std::wstring version;
  std::wstring systemInfo;   // the Windows version text
  bool vip = true;
};

// The ids of an unread-message answer (a JSON array of objects with "id",
// a number or decimal text); none for anything malformed.
std::vector<int> ParseUnreadMessages(std::wstring_view answer);
// home with no unread message, question&id=n with one, my-feedback with more.
std::wstring FirstSupportPage(const std::vector<int>& unread);

enum class TSupportNav {
  Pass,          // the page goes on
  Reopen,        // cancelled and opened again at `url` (identity appended)
  Screenshot,    // cancelled; take a screenshot and upload it
  AddImage,      // cancelled; let the user pick a picture and upload it
  AddFile,       // cancelled; let the user pick an archive and upload it
  OpenOutside,   // cancelled; `url` goes to the default browser
  Block,         // cancelled, nothing else
};
struct TSupportNavDecision {
  TSupportNav action = TSupportNav::Pass;
  std::wstring url;
};
// Decides one navigation of the support window's page.
TSupportNavDecision DecideSupportNavigation(std::wstring_view url, const TSupportIdentity& identity);

// The open dialog's filters of the two pick commands.
inline constexpr wchar_t kImageFilter[] = L"*.png;*.jpg;*.jpeg;*.gif";
inline constexpr wchar_t kArchiveFilter[] = L"*.zip;*.rar;*.7z";

// The multipart body of one file in the field "file".
std::string MultipartBody(std::string_view boundary, std::wstring_view fileName, const std::string& data);
// The answer handed to the page's uploadCallback: the server's text, or
// {"err":"upload failure"} when it is empty, UTF-8 and percent-encoded.
std::string UploadCallbackText(std::wstring_view answer);

enum class TUploadOutcome { Posted, TooLarge, Unreadable };
struct TUploadResult {
  TUploadOutcome outcome = TUploadOutcome::Posted;
  std::wstring answer;   // the server's text (empty on failure)
};
// Reads the file and posts it to the upload address; refuses files over
// 5 MiB before reading them.
TUploadResult UploadFile(const std::wstring& url, const std::wstring& path);

// Fetches the unread messages of an installation on a worker (WinINet, no
// cache) and posts 3476 with their count to `window`.
class TUnreadFetch {
 public:
  TUnreadFetch(WindowHandle window, std::wstring guid);
  ~TUnreadFetch();   // waits for the worker
  TUnreadFetch(const TUnreadFetch&) = delete;
  TUnreadFetch& operator=(const TUnreadFetch&) = delete;
  void WaitFor() { fThread.WaitFor(); }
  // After 3476 arrived (or WaitFor).
  std::vector<int> Ids() const { return fIds; }

 private:
  std::vector<int> fIds;
  TWorkerThread fThread;
};

// One upload on a worker: 2390 with wParam 0 is posted to `window` as it
// starts, 2390 with wParam 1 when it has ended; Result is valid after that.
class TUploadThread {
 public:
  TUploadThread(WindowHandle window, std::wstring url, std::wstring path);
  ~TUploadThread();   // waits for the worker
  TUploadThread(const TUploadThread&) = delete;
  TUploadThread& operator=(const TUploadThread&) = delete;
  void WaitFor() { fThread.WaitFor(); }
  const std::wstring& FileName() const { return fPath; }
  const TUploadResult& Result() const { return fResult; }

 private:
  std::wstring fPath;
  TUploadResult fResult;
  TWorkerThread fThread;
};

}  // namespace hw
