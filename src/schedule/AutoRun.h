#pragma once
// The rules of the unattended mode ("-a"): take the user's categories, scan,
// tick what may go, clean with a verified backup, record the clean and say
// what the corner notice shows. The form (ui/uAutoRun) owns the tray icon
// and the notice; it forwards the scanner's and cleaner's notices here and
// does what each answer asks.
//
// Threads: every method runs where the notices are handled: the form's
// window thread (the workers wait while it handles them), or a test's
// recording messenger on the worker's thread, one notice at a time.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scanner/ScanTypes.h"
#include "shell/Config.h"
#include "shell/LangText.h"
#include "shell/Messenger.h"

namespace hw {

class TCheckTypeManager;

enum TCheckType { ctAll, ctSafe };

inline constexpr TText kTextAutoScanning{L"Message", L"Scanning", L"Scanning.."};
inline constexpr TText kTextAutoCleaning{L"Message", L"Cleaning", L"Cleaning.."};
inline constexpr TText kTextAutoExit{L"GUI", L"Exit", L"Exit"};
inline constexpr TText kTextStopAndExit{L"Message", L"StopAndExit",
                                        L"The program is scanning, do you want to stop the scan and exit now?"};

// ctAll when the argument after the unattended switch ("a"/"-a") is "all" or
// "-all" (case ignored); ctSafe otherwise. `args` starts with the program path.
TCheckType CheckTypeFromArgs(const std::vector<std::wstring>& args);

// With no category ticked, ticks the recommended ones (all but the browser
// history and the empty keys); a user's own choice stays as it is.
void SelectAutoRunCategories(TCheckTypeManager& table);

// What the form does after a notice.
enum class TAutoStep {
  Wait,         // nothing yet
  Close,        // end the run without a notice
  ShowNotice,   // show NoticeTotal / NoticeCleaned, then end the run
};

class TAutoRun {
 public:
  // `config` and `table` outlive the run. `window` receives the notices.
  TAutoRun(TConfig& config, TCheckTypeManager& table, TCheckType type, WindowHandle window,
           std::function<TDateTime()> now = NowLocal);

  // The timer: prepares and starts the scan unless a scan or clean runs.
  // False when nothing started: the form then stays in the tray until Exit.
  bool Start();
  TAutoStep OnScanNotice(std::uintptr_t what);
  TAutoStep OnCleanNotice(std::uintptr_t what);

  // The tray icon's hint and animation.
  const std::wstring& Hint() const { return fHint; }
  bool Animate() const { return fAnimate; }
  // Closing while a scan or clean runs asks first.
  static bool MustAskBeforeClose();

  const std::vector<TResultData>& Entries() const { return fEntries; }
  std::int64_t NoticeTotal() const { return fNoticeTotal; }
  std::int32_t NoticeCleaned() const { return fNoticeCleaned; }
  // Why the backup failed (nothing was removed); empty otherwise.
  const std::wstring& BackupError() const { return fBackupError; }

 private:
  TAutoStep StartClean();
  TAutoStep CleanEnded();

  TConfig& fConfig;
  TCheckTypeManager& fTable;
  TCheckType fType;
  WindowHandle fWindow;
  std::function<TDateTime()> fNow;
  std::vector<TResultData> fEntries;
  std::wstring fHint;
  bool fAnimate = false;
  std::int64_t fNoticeTotal = 0;
  std::int32_t fNoticeCleaned = 0;
  std::wstring fBackupError;
};

// The tray's test for a full-screen window: the windows under the screen's
// four corners, all present and all the same one.
bool CoversWholeScreen(const WindowHandle (&corners)[4]);

}  // namespace hw
