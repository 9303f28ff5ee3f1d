// The main window's presenter: first show, the busy rule, the languages and
// styles submenus, settings, messages and close, driven without a window.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/MainPresenter.h"
#include "registry/RegHelpers.h"
#include "shell/ConfigFixture.h"
#include "shell/FileSystemPort.h"

using namespace hw;

namespace {

// Plays the part of the window: it passes events such as a menu choice, a timer or closing to the
// presenter, then checks the list of actions returned and the menu and state to be drawn. The
// fixture owns both the settings and the presenter, which works on that same settings object, so a
// test can read a change back from config or alter config between events. Files and registry
// values a test depends on are written before Make, which loads the settings and builds the
// presenter anew.
class MainPresenterTest : public hwtest::ConfigFixture {
 protected:
  // The base name is what the settings store as the language, such as German, while the menu shows
  // the NativeLanguage text from inside the file, Deutsch.
  void WriteLang(std::wstring_view base, std::wstring_view text) {
    dir.WriteText(L"prog\\Languages\\" + std::wstring(base) + L".ini", text, TextEncoding::Utf16Le);
  }
  void WriteLanguages() {
    WriteLang(L"English", L"[Lang]\r\nNativeLanguage=English\r\n[Translation]\r\nLangCode=0409\r\n");
    // One translated caption is enough: Registry-Reiniger on the first page proves that this file
    // is in use.
    WriteLang(L"German",
              L"[Lang]\r\nNativeLanguage=Deutsch\r\n[Translation]\r\nLangCode=0407\r\n"
              L"FrmHWD.btnregclean.Caption=Registry-Reiniger\r\n");
  }
  // Each call replaces both objects, so a reference from an earlier call is dead afterwards. Loops
  // therefore take a new one in every round.
  TMainPresenter& Make(bool firstRun = false) {
    config = Load();
    presenter = std::make_unique<TMainPresenter>(*config, firstRun);
    presenter->Create();
    return *presenter;
  }
  static bool Has(const TMainActions& a, TMainActionKind k) {
    return std::any_of(a.begin(), a.end(), [k](const TMainAction& x) { return x.Kind == k; });
  }
  // Searches depth first and returns a pointer into the given items, valid only as long as they
  // are. Null lets the search go on with the next item.
  static const TMenuItem* FindIn(const std::vector<TMenuItem>& items, std::wstring_view key) {
    for (const auto& i : items) {
      if (i.Key == key) return &i;
      if (const TMenuItem* sub = FindIn(i.Items, key)) return sub;
    }
    return nullptr;
  }
  // A copy of the item, so that the menu it came from may go.
  static std::unique_ptr<TMenuItem> Find(const std::vector<TMenuItem>& items, std::wstring_view key) {
    const TMenuItem* i = FindIn(items, key);
    // A missing key fails the test but still yields a blank item, so callers can dereference the
    // result without a null check.
    if (!i) ADD_FAILURE() << "no menu item " << testing::PrintToString(std::wstring(key));
    return std::make_unique<TMenuItem>(i ? *i : TMenuItem{});
  }
  std::unique_ptr<TConfig> config;
  std::unique_ptr<TMainPresenter> presenter;
};

TEST_F(MainPresenterTest, MenuItemsInOrder) {
  auto& p = Make();
  std::vector<std::wstring> keys, captions;
  for (const auto& i : p.Menu()) {
    keys.push_back(i.Key);
    captions.push_back(i.Caption);
  }
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"pmHelp", L"pmforum", L"pmHome", L"pmContact", L"N1", L"pmPortable",
                                              L"pmCheckNew", L"N2", L"FrmHWD.OrvaSimpleButton1.caption",
                                              L"FrmHWD.btnrestore.caption", L"FrmHWD.btnsettings.caption", L"N2_",
                                              L"pmLang", L"N3", L"pmStyle", L"pmAbout"}));
  // Positions follow the key list above: index 8 is FrmHWD.OrvaSimpleButton1.caption, the Backup
  // item. An item inserted before it shifts these checks.
  EXPECT_EQ(captions[0], L"Help Online");
  EXPECT_EQ(captions[8], L"Backup");
  EXPECT_EQ(p.Menu()[0].Shortcut, L"F1");
  EXPECT_EQ(p.State().PageCaptions[0], L"Registry Cleaner");
  EXPECT_EQ(p.State().PageCaptions[1], L"System Tuneup");
  EXPECT_EQ(p.State().PageCaptions[2], L"Registry Defrag");
  EXPECT_FALSE(p.State().UtilitiesVisible);
}

TEST_F(MainPresenterTest, ForumHiddenForTheRegionalBuild) {
  SetHklmDword(L"SOFTWARE\\Orvane\\HWD", L"IsJP", 1);
  auto& p = Make();
  // The item stays in the menu and is only hidden, so Find still succeeds. The same registry value
  // also drops the news request from the first show.
  EXPECT_FALSE(Find(p.Menu(), L"pmforum")->Visible);
  EXPECT_FALSE(Has(p.OnFirstShow({L"hw.exe"}, hwtest::kNow), TMainActionKind::FetchNews));
}

TEST_F(MainPresenterTest, BusyBlocksThemeLanguageBackupRestoreSettings) {
  WriteLanguages();
  auto& p = Make();
  p.SetBusy(true);
  EXPECT_FALSE(Find(p.Menu(), L"FrmHWD.OrvaSimpleButton1.caption")->Enabled);
  EXPECT_FALSE(Find(p.Menu(), L"FrmHWD.btnrestore.caption")->Enabled);

  // A refused theme change is the one that explains itself with a message. State, tick and stored
  // skin must all stay as they were, or the menu would disagree with the window.
  const auto dark = p.OnMenu(TMenuCommand::StyleDark);
  ASSERT_EQ(dark.size(), 1u);
  EXPECT_EQ(dark[0].Kind, TMainActionKind::ShowMessage);
  EXPECT_EQ(dark[0].Text, L"The program is scanning, please wait for the scan done, and try again.");
  EXPECT_FALSE(p.State().Dark);
  EXPECT_TRUE(Find(p.Menu(), L"SkinLight")->Checked);   // the tick stays on the theme in use
  EXPECT_FALSE(Find(p.Menu(), L"SkinDark")->Checked);
  EXPECT_EQ(config->Skin, L"Light");

  // These commands are refused silently: an empty action list leaves the window nothing to do.
  for (TMenuCommand c : {TMenuCommand::Backup, TMenuCommand::Restore, TMenuCommand::Settings}) {
    EXPECT_TRUE(p.OnMenu(c).empty());
  }
  EXPECT_TRUE(p.OnMenu(TMenuCommand::Language, 1).empty());
  EXPECT_TRUE(Has(p.OnMenu(TMenuCommand::Help), TMainActionKind::OpenAddress));   // the rest still runs
  EXPECT_TRUE(Has(p.OnMenu(TMenuCommand::About), TMainActionKind::ShowAbout));

  // The same commands now go through, which shows that the busy flag alone held them back.
  p.SetBusy(false);
  EXPECT_TRUE(Has(p.OnMenu(TMenuCommand::StyleDark), TMainActionKind::ApplyTheme));
  EXPECT_TRUE(p.State().Dark);
  EXPECT_EQ(config->Skin, L"Dark");
  EXPECT_TRUE(Find(p.Menu(), L"SkinDark")->Checked);
  EXPECT_TRUE(Has(p.OnMenu(TMenuCommand::Backup), TMainActionKind::ShowBackupWindow));
  EXPECT_TRUE(Has(p.OnMenu(TMenuCommand::Restore), TMainActionKind::ShowRestoreCentre));
}

TEST_F(MainPresenterTest, LanguageMenuTicksTheFileInUseAndSwitches) {
  WriteLanguages();
  auto& p = Make();
  const auto lang = Find(p.Menu(), L"pmLang");
  ASSERT_EQ(lang->Items.size(), 3u);   // two files and "Translate to.."
  std::vector<std::wstring> names{lang->Items[0].Caption, lang->Items[1].Caption};
  // The order in which the language files are listed is not relied on, so the names are sorted
  // before comparing and the positions are looked up below.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Deutsch", L"English"}));
  EXPECT_EQ(lang->Items[2].Caption, L"Translate to..");
  EXPECT_EQ(lang->Items[2].Command, TMenuCommand::TranslateTo);

  const int english = lang->Items[0].Caption == L"English" ? 0 : 1;
  // With two files the other index is 1 minus the first: 0 gives 1 and 1 gives 0. The Language
  // command takes this position in the submenu as its argument.
  const int german = 1 - english;
  EXPECT_TRUE(lang->Items[english].Checked);
  EXPECT_FALSE(lang->Items[german].Checked);

  EXPECT_TRUE(p.OnMenu(TMenuCommand::Language, english).empty());   // the language in use: nothing
  const auto changed = p.OnMenu(TMenuCommand::Language, german);
  EXPECT_TRUE(Has(changed, TMainActionKind::Retranslate));
  ASSERT_TRUE(Has(changed, TMainActionKind::ShowMessage));
  // The restart message must come last, after the action that retranslates the window.
  EXPECT_EQ(changed.back().Text, L"To take the change full effect, please restart the software.");
  EXPECT_EQ(config->Lang, L"German");
  EXPECT_EQ(p.State().PageCaptions[0], L"Registry-Reiniger");
  EXPECT_TRUE(Find(p.Menu(), L"lang" + std::to_wstring(german))->Checked);
  EXPECT_TRUE(p.OnMenu(TMenuCommand::Language, 7).empty());   // no such item
}

TEST_F(MainPresenterTest, FirstShowByRunKindAndInterval) {
  struct Row {
    const char* name;
    bool firstRun;
    double daysSinceCheck;
    bool timer, check;
  } rows[] = {
      {"first run", true, 100, true, false},
      {"6 days, weekly", false, 6, false, false},
      {"7 days, weekly", false, 7, false, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    WriteConfig(L"[General]\r\nCheckNewVer=1\r\n");
    auto& p = Make(r.firstRun);
    // Set after Make, because Make replaces config. The time counts in days, so subtracting 7
    // lands exactly on the weekly limit, which is already due, while 6 is not. A first run skips
    // the check even at 100 days.
    config->CheckNewVerTime = hwtest::kNow - r.daysSinceCheck;
    const auto a = p.OnFirstShow({L"hw.exe"}, hwtest::kNow);
    EXPECT_EQ(Has(a, TMainActionKind::StartFirstRunTimer), r.timer);
    EXPECT_EQ(Has(a, TMainActionKind::CheckForUpdate), r.check);
    EXPECT_TRUE(Has(a, TMainActionKind::FetchNews));
    EXPECT_TRUE(Has(a, TMainActionKind::StartReportTimer));
    EXPECT_TRUE(p.OnFirstShow({L"hw.exe"}, hwtest::kNow).empty());   // once only
  }
}

TEST_F(MainPresenterTest, StartAfterUpdateOpensTheReleaseNotes) {
  const std::wstring key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hivewarden_is1";
  SetHklmValue(key, L"DisplayName", L"Hivewarden 10");
  WriteConfig(L"[Update]\r\nverinfo=https://notes.example/11.html\r\n");
  auto& p = Make();
  const auto a = p.OnFirstShow({L"hw.exe", L"UP"}, hwtest::kNow);
  // The address may stand anywhere among the first-show actions, so it is searched for, and the
  // ASSERT keeps the end iterator from being dereferenced.
  auto open = std::find_if(a.begin(), a.end(), [](const TMainAction& x) { return x.Kind == TMainActionKind::OpenAddress; });
  ASSERT_NE(open, a.end());
  EXPECT_EQ(open->Text, L"https://notes.example/11.html");
  std::wstring version;
  // The test planted only DisplayName under this key, so a DisplayVersion found here was written
  // by the program's own code after the update.
  EXPECT_TRUE(RegReadValueText(HKEY_LOCAL_MACHINE_, key, L"DisplayVersion", true, version));
  EXPECT_EQ(version, L"11.33");
}

TEST_F(MainPresenterTest, FirstRunPromptAndAnswers) {
  auto& p = Make(true);
  const auto ask = p.OnFirstRunTimer();
  ASSERT_EQ(ask.size(), 1u);
  EXPECT_EQ(ask[0].Kind, TMainActionKind::AskFirstRunBackup);
  EXPECT_EQ(ask[0].MsgType, 3);
  EXPECT_NE(ask[0].Text.find(L"first time you are using"), std::wstring::npos);
  // The first argument is the answer itself, and a no ends the matter whatever the second says.
  // After a yes, the second chooses between the backup window and a full backup.
  EXPECT_TRUE(p.OnFirstRunAnswer(false, true).empty());
  EXPECT_TRUE(Has(p.OnFirstRunAnswer(true, true), TMainActionKind::ShowBackupWindow));
  EXPECT_TRUE(Has(p.OnFirstRunAnswer(true, false), TMainActionKind::ShowFullBackup));
}

TEST_F(MainPresenterTest, CloseSavesAndAsksFirstTimeUsersForFeedback) {
  for (bool firstRun : {true, false}) {
    SCOPED_TRACE(firstRun);
    // Without this, the file saved in the first round would satisfy the existence check in the
    // second even if closing saved nothing.
    FileSystem().DeleteFile(dir / kConfigName);
    auto& p = Make(firstRun);
    EXPECT_EQ(Has(p.OnClose(), TMainActionKind::ShowFeedback), firstRun);
    EXPECT_TRUE(dir.Exists(kConfigName));
  }
}

TEST_F(MainPresenterTest, SettingsClosedReloadsAndNoticesLanguage) {
  WriteLanguages();
  auto& p = Make();
  // The cleaner page reloads only when both flags are set; either one alone gives no action while
  // the language file is unchanged.
  EXPECT_TRUE(p.OnSettingsClosed(true, false, config->LanguageFile).empty());
  EXPECT_TRUE(p.OnSettingsClosed(false, true, config->LanguageFile).empty());
  EXPECT_TRUE(Has(p.OnSettingsClosed(true, true, config->LanguageFile), TMainActionKind::ReloadCleanerPage));
  // Copied before config changes, since the presenter detects a new language by comparing the path
  // passed in with the one now in config. The second flag is false below, so retranslating does
  // not depend on it.
  const std::wstring before = config->LanguageFile;
  config->Lang = L"German";
  config->LanguageFile = config->Path + L"Languages\\German.ini";
  const auto a = p.OnSettingsClosed(true, false, before);
  EXPECT_TRUE(Has(a, TMainActionKind::Retranslate));
  EXPECT_EQ(p.State().PageCaptions[0], L"Registry-Reiniger");
}

TEST_F(MainPresenterTest, MessagesButton) {
  auto& p = Make();
  const auto none = p.OnMessagesButton(TNewsInfo{}, 96);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].Text, L"You have no unread message.");
  TNewsInfo news;
  news.id = 7;
  news.url = L"https://n.example/7";
  news.title = L"Spring offer";
  news.width = 640;
  news.height = 420;
  news.color = 0x3366CC;
  // The scale added to the address is the second argument divided by 96: 120 / 96 = 1.25.
  const auto one = p.OnMessagesButton(news, 120);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].Kind, TMainActionKind::ShowNewsletter);
  EXPECT_EQ(one[0].Text, L"https://n.example/7?d=1.25");
  // The window gets the item's own title, size and caption colour.
  EXPECT_EQ(one[0].Title, L"Spring offer");
  EXPECT_EQ(one[0].Width, 640);
  EXPECT_EQ(one[0].Height, 420);
  EXPECT_EQ(one[0].Color, 0x3366CC);
  // Showing the item records its id, with a comma in front, in the settings.
  EXPECT_EQ(config->Msgids, L",7");
}

// Nonsense settings and broken language files: the window still gets
// English texts and the light theme.
TEST_F(MainPresenterTest, BadInputFallsBackToEnglishAndDefaults) {
  const struct { const char* name; const wchar_t* config; bool brokenLanguage; } rows[] = {
      {"nonsense values", L"[General]\r\nStyle=Purple\r\ndefaultlanguage=Klingon\r\nCheckNewVer=77\r\n", false},
      {"broken language file", L"[General]\r\ndefaultlanguage=Broken\r\n", true},
      {"not an ini file", L"\x0001\x0002garbage without sections", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The language store outlives Make, so without a reset one row could pass on texts loaded by
    // the row before it.
    Languages().Reset();
    WriteConfig(r.config);
    if (r.brokenLanguage) dir.Write(L"prog\\Languages\\Broken.ini", Bytes{0xFF, 0xFE, 0x00, 0xD8, 0x41});
    auto& p = Make();
    EXPECT_FALSE(p.State().Dark);
    // No English file is written in this test, so the English captions have to come from the
    // program itself.
    EXPECT_EQ(p.State().PageCaptions[0], L"Registry Cleaner");
    EXPECT_EQ(p.Menu()[0].Caption, L"Help Online");
    // The value 77 ends up as the same mode as in the rows that do not set CheckNewVer at all.
    EXPECT_EQ(config->CheckNewMode, ckDAY);
  }
}

}  // namespace
