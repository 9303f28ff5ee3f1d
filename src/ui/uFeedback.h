#pragma once
// TFrmFeedback, the rating form shown after a first run: five stars in half
// steps, an e-mail box and three answers; Submit checks them, posts them on
// a worker and thanks the user; "Not interested" just closes. The rules
// live in online/Feedback. Window thread only.
#include <windows.h>

#include <string>

namespace hw {

inline constexpr wchar_t kFeedbackWindowClass[] = L"TFrmFeedback";

struct TFeedbackIdentity {
  std::wstring pname = L"Hivewarden";
  std::wstring uid;       // the installation identity
  int pid = 4;
  std::wstring ver;       // the program's version text
};

// Shows the form modally; answers true when a rating was sent.
bool ShowFeedbackForm(HWND owner, const TFeedbackIdentity& identity);

}  // namespace hw
