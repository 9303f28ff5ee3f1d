#pragma once
// TFrmAutoRun: the unattended form started with "-a". It never shows; the
// tray icon (menu: Exit) is all the user sees while it scans and cleans,
// then the corner notice with the counts. Closing it ends the program.
// The rules live in TAutoRun; this form forwards the scanner's and the
// cleaner's notices to it and shows what it asks for.
//
// Threads: the window thread only. The workers' notices arrive as sent
// messages (the worker waits while the form handles them).
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "schedule/AutoRun.h"
#include "ui/kit/Menu.h"
#include "ui/kit/Window.h"
#include "ui/uTrayIcon.h"

namespace hw {

class TCheckTypeFlags;

class TFrmAutoRun : public ui::TWindow {
 public:
  TFrmAutoRun();
  ~TFrmAutoRun() override;

  // Loads the configuration and the language, creates the hidden form and
  // the tray icon, and starts the 300 ms timer that starts the scan.
  bool Create(HINSTANCE instance, const std::vector<std::wstring>& args);

  TOrvaTrayIcon& Tray() { return *fTray; }
  const TAutoRun& Run() const { return *fRun; }
  // How long the notice stays (tests shorten it).
  void SetNoticeTime(unsigned ms) { fNoticeMs = ms; }
  bool NoticeShown() const { return fNoticeShown; }

  // The tray menu's one command, and the menu itself (the caller destroys it).
  static constexpr UINT kExitCommand = 100;
  static void BuildTrayMenu(ui::TPopupMenu& menu);
  HMENU TrayMenu() const { return fMenu.Handle(); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Act(TAutoStep step);
  void ShowNotice(std::int64_t total, std::int32_t cleaned);
  bool FullScreenInFront() const;
  void UpdateTray();
  // Asks before stopping a running scan; true when the form may close.
  bool MayClose();

  std::shared_ptr<TConfig> fConfig;
  std::unique_ptr<TCheckTypeFlags> fFlags;
  std::unique_ptr<TAutoRun> fRun;
  std::unique_ptr<TOrvaTrayIcon> fTray;
  ui::TPopupMenu fMenu;
  unsigned fNoticeMs = 10000;
  bool fNoticeShown = false;
};

}  // namespace hw
