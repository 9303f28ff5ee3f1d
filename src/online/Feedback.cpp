/*
 * Checks a filled-in rating form, turns it into form fields and posts them from a worker.
 * CheckFeedback comes first and FeedbackFields builds the list that TFeedbackThread takes over.
 * RateFromStars supplies the rate among those fields.
 */
#include "online/Feedback.h"

#include <cmath>

#include "online/ServiceUrls.h"
#include "shell/Http.h"
#include "shell/Regex.h"
#include "shell/Text.h"

namespace hw {

// The result points at a constant that lives as long as the program, so the caller never frees it.
// A bad e-mail address is reported before empty answers.
const TText* CheckFeedback(const TFeedbackInput& input) {
  if (!input.email.empty() && !RegexMatches(L".*@.*(\\.+)", input.email)) return &kInvalidEmail;
  if (Trim(input.good).empty() && Trim(input.bad).empty() && Trim(input.want).empty()) return &kEmptyInput;
  return nullptr;
}

int RateFromStars(double stars) {
  if (!(stars > 0) || stars > 4.5 - 1e-9) return 5;   // none (or not a number) counts as five
  // Rounds half stars up, 2.5 to 3. The small subtraction keeps a 3 that arrives as 3.0000000001
  // from becoming 4.
  return static_cast<int>(std::ceil(stars - 1e-9));
}

std::vector<std::wstring> FeedbackFields(int pid, const std::wstring& uid, int rate, const std::wstring& version,
                                         const TFeedbackInput& input) {
  return {L"pid=" + std::to_wstring(pid), L"uid=" + uid,          L"rate=" + std::to_wstring(rate),
          L"version=" + version,          L"good=" + input.good,  L"bad=" + input.bad,
          L"want=" + input.want};
}

TFeedbackThread::TFeedbackThread(std::vector<std::wstring> fields, std::function<void()> onDone) {
  // The worker owns its fields and callback and uses nothing of this object. The callback also
  // runs when the address was refused and nothing was posted.
  fThread.Start([fields = std::move(fields), onDone = std::move(onDone)] {
    const std::wstring url = ServiceUrl(TOnlineService::Feedback);
    if (IsAllowedServiceUrl(url)) HttpPostForm(url, fields);
    if (onDone) onDone();
  });
}

TFeedbackThread::~TFeedbackThread() { WaitFor(); }

}  // namespace hw
