#include "ui/uSupport.h"

#include "shell/Processes.h"

namespace hw {

TFrmOrvaSupport::TFrmOrvaSupport(HWND notify, TSupportIdentity identity)
    : fWinHandle(notify), fIdentity(std::move(identity)),
      fFetch(std::make_unique<TUnreadFetch>(reinterpret_cast<WindowHandle>(notify), fIdentity.guid)) {}

TFrmOrvaSupport::~TFrmOrvaSupport() = default;

void TFrmOrvaSupport::OnUnread() {
  if (fFetch) {
    fFetch->WaitFor();   // the worker has posted its last message
    fMsgIds = fFetch->Ids();
  }
}

void TFrmOrvaSupport::ShowForm(HWND owner) {
  std::wstring page = FirstSupportPage(fMsgIds);
  // The page carries the installation's identity as the help desk expects it.
  const TSupportNavDecision d = DecideSupportNavigation(page, fIdentity);
  if (d.action == TSupportNav::Reopen) page = d.url;
  fMsgIds.clear();
  ShellOpen(reinterpret_cast<std::uintptr_t>(owner), page);
}

}  // namespace hw
