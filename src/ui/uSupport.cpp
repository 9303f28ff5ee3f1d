/*
 * Starts the unread fetch on construction and opens the help desk in one reused window. Once that
 * window cannot be made, fNoEngine stays set and later calls go straight to the default browser.
 */
#include "ui/uSupport.h"

#include "shell/Processes.h"
#include "ui/uNewsletter.h"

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
  if (!frm && !fNoEngine) fNoEngine = !BrowserEngineAvailable();   // no engine, no pages to show
  if (!frm && !fNoEngine) {
    frm = std::make_unique<TOrvaSupportForm>(fIdentity);
    if (!frm->Create(owner)) {
      frm.reset();
      fNoEngine = true;
    }
  }
  if (frm) {
    frm->ShowForm(fMsgIds);
  } else {
    ShellOpen(reinterpret_cast<std::uintptr_t>(owner), TSupportSession(fIdentity).FirstPage(fMsgIds));
  }
  // The ids have been passed on by now, so UnreadCount drops to 0 until OnUnread fills it again.
  fMsgIds.clear();
}

}  // namespace hw
