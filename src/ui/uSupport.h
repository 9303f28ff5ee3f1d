#pragma once
// TFrmOrvaSupport, the support centre's controller: created once by the main
// window's support button, it fetches the unread help-desk messages (3476
// with their count goes to the main window, which marks its button) and
// opens the help desk on the page that suits them in the support window.
// Where the system's HTML engine cannot be created the help desk opens in
// the default browser instead.
// Window thread only.
#include <windows.h>

#include <memory>
#include <vector>

#include "online/Support.h"
#include "ui/uSupportForm.h"

namespace hw {

class TFrmOrvaSupport {
 public:
  // `notify` gets 3476; the unread fetch starts at once.
  TFrmOrvaSupport(HWND notify, TSupportIdentity identity);
  ~TFrmOrvaSupport();

  // Message 3476 arrived: the ids are in.
  void OnUnread();
  int UnreadCount() const { return static_cast<int>(fMsgIds.size()); }
  // Opens the help desk; the unread messages count as read from here on.
  void ShowForm(HWND owner);
  // The support window, once it exists (none where the engine is missing).
  TOrvaSupportForm* Form() const { return frm.get(); }

 private:
  HWND fWinHandle;
  TSupportIdentity fIdentity;
  std::vector<int> fMsgIds;
  std::unique_ptr<TUnreadFetch> fFetch;
  std::unique_ptr<TOrvaSupportForm> frm;
  bool fNoEngine = false;   // the window could not be made: the default browser serves
};

}  // namespace hw
