/*
 * Decides what the main window does, without touching it: handlers update the state and the
 * configuration and return the actions for the window to carry out in order. Create loads the
 * language, theme and captions before OnFirstShow hands out the start-up actions. The two timers
 * started there come back through their own handlers, and the answer to the first-run question has
 * a handler as well. OnClose saves the configuration, and OnDestroy saves again if old backups
 * were deleted.
 */
#include "frontend/MainPresenter.h"

#include "frontend/MainWindowRules.h"
#include "shell/Localize.h"
#include "shell/Startup.h"
#include "shell/SystemFlags.h"
#include "shell/Text.h"

namespace hw {
namespace {

constexpr TText kPageCaptions[3] = {
    {L"Translation", L"FrmHWD.btnregclean.Caption", L"Registry Cleaner"},
    {L"Translation", L"FrmHWD.btnadv.Caption", L"System Tuneup"},
    {L"Translation", L"FrmHWD.btnsilm.Caption", L"Registry Defrag"},
};
constexpr TText kNoNews{L"Message", L"NoNews", L"You have no unread message."};
constexpr TText kFirstBackup{L"Message", L"FirstBackup",
                             L"It appears that this is the first time you are using the program. Creates a backup "
                             L"is recommended, would you like to backup now?"};

// Members not named here keep their defaults from the struct; the flag's meaning depends on the
// kind, for example "started from the menu" for CheckForUpdate.
TMainAction Act(TMainActionKind kind, std::wstring text = {}, bool flag = false) {
  TMainAction a{kind, std::move(text)};
  a.Flag = flag;
  return a;
}

TMainAction Message(const TText& text, int type, int buttons = 0) {
  TMainAction a{TMainActionKind::ShowMessage, Translate(text)};
  a.MsgType = type;
  a.Buttons = buttons;
  return a;
}

}  // namespace

TMainAction RestartNotice() { return Message(texts::kChangeLang, 2); }

TMainPresenter::TMainPresenter(TConfig& config, bool firstRun) : fConfig(config) { fState.FirstRun = firstRun; }

void TMainPresenter::Create() {
  fState.Busy = false;
  // Cleared so that the next OnFirstShow gives its start-up actions.
  fState.Inited = false;
  fLanguages = ListLanguages(fConfig.Path);
  // An empty name picks the interface language's file (English when none fits).
  LoadLanguage(fConfig, fConfig.Lang);
  fState.Dark = fConfig.IsDark();
  fState.UtilitiesVisible = false;
  fState.Page = 1;
  // Comes after LoadLanguage, so that the captions are translated with the language just loaded.
  LoadTexts();
}

void TMainPresenter::LoadTexts() {
  // The caption keeps the product's version whatever the language file says.
  fState.Caption = kMainWindowCaption;
  // Captions count from 0 but pages from 1: page 1 has its caption at index 0.
  for (int i = 0; i < 3; ++i) fState.PageCaptions[i] = Translate(kPageCaptions[i]);
}

// Builds the menu from the present state on each call and keeps no copy, so a change of theme,
// language or busy flag shows once the window asks again.
std::vector<TMenuItem> TMainPresenter::Menu() const {
  TMenuState s;
  s.Busy = fState.Busy;
  s.IsJP = fConfig.isJP;
  s.Dark = fState.Dark;
  s.LanguageFile = fConfig.LanguageFile;
  s.ProgramPath = fConfig.Path;
  return SystemMenu(fLanguages, s);
}

void TMainPresenter::ShowPage(int page) {
  // A number outside 1..3 leaves the current page as it is.
  if (page >= 1 && page <= 3) fState.Page = page;
}

TMainActions TMainPresenter::OnFirstShow(const std::vector<std::wstring>& args, TDateTime now) {
  TMainActions out;
  // The start-up actions are given once; later shows of the window get an empty list.
  if (fState.Inited) return out;
  fState.Inited = true;
  // A first run gets the backup question instead of the update check, even if a check would be
  // due.
  if (fState.FirstRun) {
    out.push_back(Act(TMainActionKind::StartFirstRunTimer));
  } else if (UpdateCheckDue(fConfig.CheckNewMode, fConfig.CheckNewVerTime, now)) {
    out.push_back(Act(TMainActionKind::CheckForUpdate, {}, false));
  }
  if (!fConfig.isJP) out.push_back(Act(TMainActionKind::FetchNews, fConfig.Msgids));
  out.push_back(Act(TMainActionKind::StartReportTimer));
  if (IsAfterUpdate(args)) {
    // The result is not looked at: the release notes open even when the uninstall entry is missing
    // or refuses the write.
    UpdateUninstallInfo(fConfig.AppInfo, Flags().fileRedirection);
    out.push_back(Act(TMainActionKind::OpenAddress, ReleaseNotesAddress(fConfig)));
  }
  out.push_back(Act(TMainActionKind::TrimWorkingSet));
  return out;
}

TMainActions TMainPresenter::OnFirstRunTimer() {
  // Built as a confirm message with Yes/No, then given its own kind, so that the answer can be
  // routed to OnFirstRunAnswer.
  TMainAction a = Message(kFirstBackup, 3, 1);
  a.Kind = TMainActionKind::AskFirstRunBackup;
  return {a};
}

TMainActions TMainPresenter::OnFirstRunAnswer(bool yes, bool restorePointsAvailable) {
  if (!yes) return {};
  return {Act(restorePointsAvailable ? TMainActionKind::ShowBackupWindow : TMainActionKind::ShowFullBackup)};
}

TMainActions TMainPresenter::OnReportTimer() {
  bool isNew = false;
  // TakeInstallReport records the running version as it answers true, so another tick finds the
  // versions equal and sends nothing.
  if (!TakeInstallReport(fConfig, fState.FirstRun, isNew)) return {};
  return {Act(TMainActionKind::SendInstallReport, fConfig.SetupVer, isNew)};
}

// Turns a menu command into actions; an empty list means there is nothing to do. The index matters
// for Language alone, where it is a position in fLanguages.
TMainActions TMainPresenter::OnMenu(TMenuCommand command, int index) {
  switch (command) {
    case TMenuCommand::Help: return {Act(TMainActionKind::OpenAddress, MainAddress(TMainAddress::Help))};
    case TMenuCommand::Forum: return {Act(TMainActionKind::OpenAddress, MainAddress(TMainAddress::Forum))};
    case TMenuCommand::Home: return {Act(TMainActionKind::OpenAddress, MainAddress(TMainAddress::Home))};
    case TMenuCommand::Contact: return {Act(TMainActionKind::OpenAddress, MainAddress(TMainAddress::Contact))};
    case TMenuCommand::TranslateTo:
      return {Act(TMainActionKind::OpenAddress, MainAddress(TMainAddress::Translate))};
    case TMenuCommand::Portable: return {Act(TMainActionKind::AskPortableFile)};
    case TMenuCommand::CheckNew: return {Act(TMainActionKind::CheckForUpdate, {}, true)};
    case TMenuCommand::About: return {Act(TMainActionKind::ShowAbout)};
    case TMenuCommand::Backup:
    case TMenuCommand::Restore:
    case TMenuCommand::Settings:
      // These windows are refused silently while a page is busy, unlike the theme commands, which
      // explain themselves with a message.
      if (fState.Busy) return {};
      return {Act(command == TMenuCommand::Backup    ? TMainActionKind::ShowBackupWindow
                  : command == TMenuCommand::Restore ? TMainActionKind::ShowRestoreCentre
                                                     : TMainActionKind::ShowSettings)};
    case TMenuCommand::Language: {
      // The negative test has to come before the cast to size_t below, which would turn -1 into a
      // huge index.
      if (fState.Busy || index < 0 || index >= static_cast<int>(fLanguages.size())) return {};
      TMenuState s;
      s.ProgramPath = fConfig.Path;
      const TLanguageEntry& entry = fLanguages[static_cast<std::size_t>(index)];
      // Choosing the language in use ends here, without a reload or a restart notice. Files are
      // compared without regard to case.
      if (IEquals(LanguageItemFile(s, entry), fConfig.LanguageFile)) return {};
      LoadLanguage(fConfig, entry.BaseName);
      LoadTexts();
      // The order counts: the window changes its texts first, then shows the notice in the new
      // language.
      return {Act(TMainActionKind::Retranslate), RestartNotice()};
    }
    case TMenuCommand::StyleLight:
    case TMenuCommand::StyleDark: {
      // While busy the tick stays on the theme in use: the menu is rebuilt from the state.
      if (fState.Busy) return {Message(texts::kIsRunning, 2)};
      const bool dark = command == TMenuCommand::StyleDark;
      // Stored before the comparison, so picking the theme already in use still records it by name
      // but causes no repaint.
      fConfig.Skin = dark ? L"Dark" : L"Light";
      if (dark == fState.Dark) return {};
      fState.Dark = dark;
      return {Act(TMainActionKind::ApplyTheme)};
    }
    case TMenuCommand::None: return {};
  }
  return {};
}

TMainActions TMainPresenter::OnSettingsClosed(bool ok, bool categoriesChanged, const std::wstring& languageBefore) {
  TMainActions out;
  if (ok && categoriesChanged) out.push_back(Act(TMainActionKind::ReloadCleanerPage));
  // Checked whatever `ok` says, because it compares the configuration's language file with the one
  // from before the settings window opened. The category reload above does need OK.
  if (!IEquals(fConfig.LanguageFile, languageBefore)) {
    LoadLanguage(fConfig, fConfig.Lang);
    LoadTexts();
    out.push_back(Act(TMainActionKind::Retranslate));
    out.push_back(RestartNotice());
  }
  return out;
}

TMainActions TMainPresenter::OnMessagesButton(const TNewsInfo& news, int dpi) {
  // An id of 0 or below means that no news item is waiting, so no id is recorded.
  if (news.id <= 0) return {Message(kNoNews, 2)};
  // The id is noted when the window is asked to open the item, not when the newsletter has been
  // read.
  fConfig.AddMsgId(std::to_wstring(news.id));
  TMainAction show = Act(TMainActionKind::ShowNewsletter, NewsAddress(news.url, dpi));
  show.Title = news.title;
  show.Width = news.width;
  show.Height = news.height;
  show.Color = news.color;
  return {show};
}

TMainActions TMainPresenter::OnClose() {
  // Saved before the feedback action is returned, so the settings are stored whatever happens in
  // that window.
  fConfig.SaveConfig();
  if (fState.FirstRun) return {Act(TMainActionKind::ShowFeedback)};
  return {};
}

// `nowFileTime` is in 100 ns FILETIME ticks, as ClearOldBackups expects. With nothing deleted the
// configuration is not written again.
void TMainPresenter::OnDestroy(std::uint64_t nowFileTime) {
  // The clean-up runs after the close saved the configuration: save again so
  // that the problem counts of deleted files do not come back.
  if (ClearOldBackups(fConfig, nowFileTime) > 0) fConfig.SaveConfig();
}

}  // namespace hw
