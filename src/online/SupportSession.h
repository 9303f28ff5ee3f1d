#pragma once
// The support window's state between the page and the uploads: which page
// opens first, what each navigation and new-window request of the page may
// do, the one upload at a time, and the script calls that tell the page
// about an upload. The page never names a file: the window asks the user
// (open dialog or screenshot) and hands the chosen path in here.
// Window thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/Support.h"
#include "shell/LangText.h"

namespace hw {

inline constexpr TText kSupportCaption{L"Translation", L"OrvaSupportForm.Caption", L"Support Center"};
inline constexpr TText kUploadTooLarge{L"Support", L"FileTooLarge", L"The file can't be larger than 5M"};
// Shown after the path and a blank.
inline constexpr TText kUploadUnreadable{L"Support", L"CantLoad", L"can't be load"};
inline constexpr TText kImageFilterName{L"Support", L"Images", L"Pictures"};
inline constexpr TText kArchiveFilterName{L"Support", L"Archives", L"Archives"};

// A call of one of the page's script functions with text arguments, written
// as script source whose arguments cannot break out of their quotes.
std::wstring ScriptCall(std::wstring_view function, const std::vector<std::wstring>& args);

// What the window does for the page after an upload step.
struct TUploadStep {
  std::wstring script;    // run in the page when not empty
  std::wstring errorBox;  // shown as an error when not empty
};

class TSupportSession {
 public:
  explicit TSupportSession(TSupportIdentity identity) : fIdentity(std::move(identity)) {}

  // The first address of the window, with the identity the help desk expects.
  std::wstring FirstPage(const std::vector<int>& unread) const;
  // A frame inside the page (`topLevel` false) that leaves the help desk is
  // only refused: a page's embedded frames must not open browser windows.
  TSupportNavDecision OnBeforeNavigate(std::wstring_view url, bool topLevel = true) const;
  // A link that would open a new browser window: the new window never opens;
  // a help-desk page goes on in this window, a web page in the default browser.
  TSupportNavDecision OnNewWindow(std::wstring_view url) const;

  bool Uploading() const { return !fUploadFileName.empty(); }
  const std::wstring& UploadFileName() const { return fUploadFileName; }
  // The user picked a file (or took a screenshot). Answers the step to show
  // when the file is refused at once (too large, unreadable), or none when
  // the upload may start; while one runs the next is refused silently
  // (an empty step).
  std::optional<TUploadStep> OnFilePicked(const std::wstring& path);
  // The upload worker started (2390, wParam 0).
  TUploadStep OnUploadBegin() const;
  // The upload worker ended (2390, wParam 1) with this result.
  TUploadStep OnUploadEnd(const TUploadResult& result);

 private:
  TSupportIdentity fIdentity;
  std::wstring fUploadFileName;   // empty when idle
};

}  // namespace hw
