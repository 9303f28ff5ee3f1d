#pragma once
// A message the backup windows' presenters ask their window to show: the
// kind of box, its text, and for the error hint its link. The window shows
// it through the program's message dialog and reports a question's answer
// back to the presenter.
#include <string>

namespace hw {

enum class TDialogKind { None, Information, Error, YesNo, PlainBox, ErrorHint };

struct TDialogRequest {
  TDialogKind kind = TDialogKind::None;
  std::wstring text;
  std::wstring link;   // ErrorHint: the link's text
  bool operator==(const TDialogRequest&) const = default;
};

inline TDialogRequest Dialog(TDialogKind kind, std::wstring text, std::wstring link = {}) {
  TDialogRequest d;
  d.kind = kind;
  d.text = std::move(text);
  d.link = std::move(link);
  return d;
}

}  // namespace hw
