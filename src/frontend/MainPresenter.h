#pragma once
// The main window's behaviour without the window: its state (page, theme,
// busy flag, captions) and what each command, timer and close asks the
// window to do, as a list of actions the window carries out in order.
// The presenter never calls the window. Window thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/SystemMenu.h"
#include "online/News.h"
#include "shell/Config.h"
#include "shell/Language.h"

namespace hw {

enum class TMainActionKind {
  OpenAddress,        // Text: the address, through ShellOpen
  ShowMessage,        // Text, MsgType (0-3), Buttons
  AskFirstRunBackup,  // Confirm Yes/No; the answer goes to OnFirstRunAnswer
  ShowBackupWindow,   // modal, main window dimmed (backup folder from the configuration)
  ShowFullBackup,     // the full registry backup window in backup mode
  ShowRestoreCentre,
  ShowSettings,
  ShowAbout,
  ShowNewsletter,     // Text: the address
  ShowFeedback,       // modal, after a first run's close
  AskPortableFile,    // save dialog; the chosen name goes to OnPortableFile
  SelectInExplorer,   // Text: the file to show selected in the file manager
  CheckForUpdate,     // Flag: started from the menu (a check finding nothing is reported)
  FetchNews,          // Text: the ids already shown
  StartFirstRunTimer, StartReportTimer,
  SendInstallReport,  // Flag: new installation; Text: the version
  ApplyTheme,         // the theme changed: repaint every control
  Retranslate,        // the language changed: every control's text again
  ReloadCleanerPage,
  TrimWorkingSet,
};

struct TMainAction {
  TMainActionKind Kind;
  std::wstring Text;
  int MsgType = 2;      // 0 warning, 1 error, 2 information, 3 confirm
  int Buttons = 0;      // 0 OK, 1 Yes/No
  bool Flag = false;
  // ShowNewsletter: the item's title, window size and caption colour.
  std::wstring Title{};
  int Width = 0, Height = 0;
  std::int64_t Color = 0;
};
using TMainActions = std::vector<TMainAction>;

struct TMainState {
  int Page = 1;                  // 1 cleaner, 2 tuneup, 3 defragmenter
  bool Busy = false;
  bool Dark = false;
  bool FirstRun = false;
  bool Inited = false;
  std::wstring Caption;
  std::wstring PageCaptions[3];  // "Registry Cleaner", "System Tuneup", "Registry Defrag"
  bool UtilitiesVisible = false;
};

class TMainPresenter {
 public:
  // `config` outlives the presenter; `firstRun`: the configuration file did
  // not exist when the window was created.
  TMainPresenter(TConfig& config, bool firstRun);

  // Creation: the language list, the default language when none is set,
  // the language loaded, the theme, page 1.
  void Create();
  const TMainState& State() const { return fState; }
  const std::vector<TLanguageEntry>& LanguageList() const { return fLanguages; }
  std::vector<TMenuItem> Menu() const;

  void SetBusy(bool busy) { fState.Busy = busy; }
  void ShowPage(int page);

  TMainActions OnFirstShow(const std::vector<std::wstring>& args, TDateTime now);
  TMainActions OnFirstRunTimer();
  TMainActions OnFirstRunAnswer(bool yes, bool restorePointsAvailable);
  TMainActions OnReportTimer();
  TMainActions OnMenu(TMenuCommand command, int index = 0);
  // The settings window closed: OK pressed, categories changed there, the
  // language file it left behind.
  TMainActions OnSettingsClosed(bool ok, bool categoriesChanged, const std::wstring& languageBefore);
  // The messages button: the waiting news item (id above 0) in the newsletter window.
  TMainActions OnMessagesButton(const TNewsInfo& news, int dpi);
  // Closing: the configuration is saved; after a first run the feedback window.
  TMainActions OnClose();
  // Destruction: old cleaner backups deleted.
  void OnDestroy(std::uint64_t nowFileTime);

 private:
  void LoadTexts();

  TConfig& fConfig;
  TMainState fState;
  std::vector<TLanguageEntry> fLanguages;
};

// The restart notice shown after a language change.
TMainAction RestartNotice();

}  // namespace hw
