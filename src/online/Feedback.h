#pragma once
// The rating form's rules and its post: the e-mail check, the answers that
// must not all be empty, the stars as a rate of 1 to 5, and the form fields
// in the order the feedback service reads them.
//
// Threads: the checks run on the window thread; TFeedbackThread posts on its
// own worker and calls OnDone there (the window hands it over itself).
#include <functional>
#include <string>
#include <vector>

#include "online/Worker.h"
#include "shell/LangText.h"

namespace hw {

inline constexpr int kFeedbackProductId = 4;

inline constexpr TText kInvalidEmail{L"feedback", L"InvalidEmail", L"Please enter correct email address."};
inline constexpr TText kEmptyInput{L"feedback", L"emptyinput", L"Please input some thing for submit."};
inline constexpr TText kThanks{L"feedback", L"thanks", L"Thanks for your feedback!"};

struct TFeedbackInput {
  std::wstring email;
  std::wstring good, bad, want;   // liked, disliked and wanted feature
  double stars = 0;               // 0 (none) to 5 in half steps
};

// The error to show, or none (nullptr) when the form may be sent. An empty
// e-mail box is accepted; otherwise it needs an "@" with a "." after it.
const TText* CheckFeedback(const TFeedbackInput& input);
// Half a star or one -> 1 ... three and a half or four -> 4; none, four and a
// half or five -> 5.
int RateFromStars(double stars);

// "pid", "uid", "rate", "version", "good", "bad", "want" as "name=value".
std::vector<std::wstring> FeedbackFields(int pid, const std::wstring& uid, int rate, const std::wstring& version,
                                         const TFeedbackInput& input);

// Posts the fields to the feedback service on a worker; OnDone runs on that
// worker when the post has ended, whatever its outcome.
class TFeedbackThread {
 public:
  TFeedbackThread(std::vector<std::wstring> fields, std::function<void()> onDone);
  ~TFeedbackThread();   // waits for the worker
  TFeedbackThread(const TFeedbackThread&) = delete;
  TFeedbackThread& operator=(const TFeedbackThread&) = delete;
  void WaitFor() { fThread.WaitFor(); }

 private:
  TWorkerThread fThread;
};

}  // namespace hw
