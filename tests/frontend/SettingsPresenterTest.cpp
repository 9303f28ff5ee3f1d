// The settings window's presenter: pages made on first use, every page's
// rules, and Ok/Cancel: nothing reaches the configuration, the category
// table or the user list before Ok; Cancel leaves all of them as they were.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/MainPresenter.h"
#include "frontend/SettingsPresenter.h"
#include "schedule/OneClickShortcut.h"
#include "shell/ConfigFixture.h"

using namespace hw;

namespace {

using Kind = TSettingsActionKind;

// Each test builds a presenter over this fixture's config, table and users, drives it as the
// window would, and then compares the same config and table with what they held before. That is
// how both halves of the rule show: nothing moves while edits are pending, and OnOk writes them.
// The presenter only returns lists of actions, so no window is needed.
class SettingsPresenterTest : public hwtest::ConfigFixture {
 protected:
  void SetUp() override {
    ConfigFixture::SetUp();
    config = Load();
    // The ticks start equal to Recommended. Later cases rely on it: SelectRecommended then counts
    // as no change, and a table full of ticks counts as one.
    for (int i = 0; i < table.GetCount(); ++i) table.GetEntry(i).Checked = table.GetEntry(i).Recommended;
    // The first entry is the current user, whose row is always ticked and fixed. The tests address
    // rows by this order: 0 is root, 1 is alice, 2 is bob.
    users = {{true, L"root", L"S-1-5-21-1", L"C:\\Users\\root", true},
             {false, L"alice", L"S-1-5-21-2", L"C:\\Users\\alice", false},
             {false, L"bob", L"S-1-5-21-3", L"C:\\Users\\bob", false}};
  }
  // Each call replaces the presenter held in p and destroys the one before, so a reference from an
  // earlier call must not be used after the next one. Call it after config, table and users are
  // prepared, because the opening state is taken from them.
  TSettingsPresenter& Make(bool admin = true) {
    p = std::make_unique<TSettingsPresenter>(*config, table, users, admin);
    return *p;
  }
  // Takes a copy of all ticks in table order, so that one comparison shows whether any category
  // moved.
  std::vector<bool> Ticks() const {
    std::vector<bool> t;
    for (int i = 0; i < table.GetCount(); ++i) t.push_back(table.GetEntry(i).Checked);
    return t;
  }
  // Demands exactly one action, so a Close that comes together with an error or a question does
  // not pass.
  static bool Closes(const TSettingsActions& a, bool ok) {
    return a.size() == 1 && a[0].Kind == Kind::Close && a[0].Ok == ok;
  }
  // Anything but a single ShowError gives the placeholder text, so a failed comparison prints
  // something readable instead of reading a[0] of an empty list.
  static std::wstring ErrorText(const TSettingsActions& a) {
    return a.size() == 1 && a[0].Kind == Kind::ShowError ? a[0].Text : L"(no error)";
  }
  // The base name is what config->Lang holds and what the language list reports as BaseName;
  // NativeLanguage inside the file is only the name shown.
  void WriteLang(std::wstring_view base, std::wstring_view text) {
    dir.WriteText(L"prog\\Languages\\" + std::wstring(base) + L".ini", text, TextEncoding::Utf16Le);
  }

  std::unique_ptr<TConfig> config;
  TCheckTypeManager table;
  std::vector<TUserInfo> users;
  // Members are destroyed in reverse order, so the presenter goes before the config, table and
  // users it was built from. Keep it last.
  std::unique_ptr<TSettingsPresenter> p;
};

TEST_F(SettingsPresenterTest, OpensOnGeneralAndMakesEachPageOnFirstUse) {
  auto& s = Make();
  EXPECT_EQ(s.Page(), TSettingsPage::General);
  EXPECT_TRUE(s.Created(TSettingsPage::General));
  for (auto page : {TSettingsPage::Area, TSettingsPage::AutoRun, TSettingsPage::Exclusion, TSettingsPage::User})
    EXPECT_FALSE(s.Created(page));
  // General exists without any ShowPage call; the other pages are made one at a time, so opening
  // User must leave Area unmade.
  s.ShowPage(TSettingsPage::User);
  EXPECT_EQ(s.Page(), TSettingsPage::User);
  EXPECT_TRUE(s.Created(TSettingsPage::User));
  EXPECT_FALSE(s.Created(TSettingsPage::Area));
}

TEST_F(SettingsPresenterTest, GeneralPageLoadsAndSavesOnlyOnOk) {
  config->CheckNewMode = ckWEEK;
  config->ClearCreateRestore = true;
  config->autoCreateRestore = false;
  config->BackupDir = L"C:\\Old\\";
  auto& s = Make();
  const TGeneralState& g = s.General();
  EXPECT_EQ(g.CheckNewItems, (std::vector<std::wstring>{L"Daily", L"Weekly", L"Monthly", L"Never"}));
  // The index follows the order of the items above: ckWEEK is the second, hence 1, and index 3
  // below ends up as ckNEVER.
  EXPECT_EQ(g.CheckNewIndex, 1);
  EXPECT_TRUE(g.Backup);
  EXPECT_FALSE(g.RestorePoint);
  EXPECT_EQ(g.BackupPath, L"C:\\Old\\");

  s.SetCheckNewIndex(3);
  s.SetCheckNewIndex(9);   // out of the list: ignored
  s.SetBackup(false);
  s.SetRestorePoint(true);
  s.SetBackupPath(L"D:\\Backups");
  EXPECT_EQ(config->CheckNewMode, ckWEEK);   // nothing before Ok
  // Ok answers with Close and has already written the values by then; the owner still has to save
  // the configuration, which NeedSave tells it.
  EXPECT_TRUE(Closes(s.OnOk(), true));
  EXPECT_EQ(config->CheckNewMode, ckNEVER);
  EXPECT_FALSE(config->ClearCreateRestore);
  EXPECT_TRUE(config->autoCreateRestore);
  EXPECT_EQ(config->BackupDir, L"D:\\Backups\\");
  EXPECT_TRUE(s.NeedSave());
}

TEST_F(SettingsPresenterTest, BackupFolderAsTyped) {
  const struct {
    const wchar_t* typed;
    const wchar_t* stored;
  } cases[] = {
      {L"D:\\Backups", L"D:\\Backups\\"},       // a final backslash is added
      {L"D:\\Backups\\", L"D:\\Backups\\"},
      {L"c:\\old", L"C:\\Old\\"},               // the same folder ignoring case keeps its spelling
      {L"E:\\Missing\\Folder", L"E:\\Missing\\Folder\\"},   // stored even when it does not exist
      {L"", L"C:\\Old\\"},                      // an emptied edit would mean the drive's root
      {L"   ", L"C:\\Old\\"},
  };
  for (const auto& c : cases) {
    // The old folder is put back for each case, since the OnOk of the case before has stored its
    // own. It is also the value that an empty or blank edit falls back to.
    config->BackupDir = L"C:\\Old\\";
    auto& s = Make();
    s.SetBackupPath(c.typed);
    s.OnOk();
    EXPECT_EQ(config->BackupDir, c.stored) << testing::PrintToString(std::wstring(c.typed));
  }
}

// The presenter starts no check and opens no address itself: it returns one action naming what the
// owner has to do.
TEST_F(SettingsPresenterTest, GeneralButtonsAskTheOwner) {
  auto& s = Make();
  const auto check = s.OnCheckNow();
  ASSERT_EQ(check.size(), 1u);
  EXPECT_EQ(check[0].Kind, Kind::CheckForUpdate);
  const auto link = s.OnTranslateLink();
  ASSERT_EQ(link.size(), 1u);
  EXPECT_EQ(link[0].Kind, Kind::OpenAddress);
  EXPECT_TRUE(link[0].Text.starts_with(L"https://"));
}

TEST_F(SettingsPresenterTest, LanguageChangeReachesTheMainWindowOnlyOnOk) {
  WriteLang(L"English", L"[Lang]\r\nNativeLanguage=English\r\n");
  WriteLang(L"German", L"[Lang]\r\nNativeLanguage=Deutsch\r\n[Translation]\r\nFrmHWD.btnregclean.Caption=Reiniger\r\n");
  TMainPresenter main(*config, false);
  main.Create();
  LoadLanguage(*config, L"English");
  // The language file in use before the window opens. The main presenter receives it on closing,
  // because config may name another file by then.
  const std::wstring before = config->LanguageFile;

  auto& s = Make();
  // A copy, not a reference: it is still used after the second Make has destroyed the presenter it
  // came from.
  const auto langs = s.General().Languages;
  ASSERT_EQ(langs.size(), 2u);
  // Looks the position up by base name, so the test does not depend on the order in which the
  // language files are listed.
  const auto at = [&](std::wstring_view base) {
    return static_cast<int>(std::find_if(langs.begin(), langs.end(), [&](auto& l) { return l.BaseName == base; }) -
                            langs.begin());
  };
  EXPECT_EQ(s.General().LanguageIndex, at(L"English"));
  EXPECT_EQ(langs[static_cast<std::size_t>(at(L"German"))].NativeName, L"Deutsch");

  s.SetLanguageIndex(at(L"German"));
  EXPECT_TRUE(Closes(s.OnCancel(), false));
  EXPECT_EQ(config->Lang, L"English");
  // s is asked here, while it still exists; the Make below destroys it. After Cancel the main
  // window gets nothing to do.
  EXPECT_TRUE(main.OnSettingsClosed(false, s.CategoriesChanged(), before).empty());

  auto& again = Make();
  again.SetLanguageIndex(at(L"German"));
  again.OnOk();
  EXPECT_EQ(config->Lang, L"German");
  // A changed language gives two actions in this order: the texts are renewed first, then the user
  // is told about the restart.
  const auto after = main.OnSettingsClosed(true, again.CategoriesChanged(), before);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].Kind, TMainActionKind::Retranslate);
  EXPECT_EQ(after[1].Text, L"To take the change full effect, please restart the software.");
  // The German file translates only this one caption, so finding it here proves that the main
  // window reloaded its texts from the new file.
  EXPECT_EQ(main.State().PageCaptions[0], L"Reiniger");
}

TEST_F(SettingsPresenterTest, UnknownConfiguredLanguageSelectsTheFirst) {
  WriteLang(L"German", L"[Lang]\r\nNativeLanguage=Deutsch\r\n");
  // No file has this base name. The list must still have a valid selection, so the first entry is
  // taken.
  config->Lang = L"Klingon";
  EXPECT_EQ(Make().General().LanguageIndex, 0);
}

TEST_F(SettingsPresenterTest, AreaRowsFollowTheLanguageFile) {
  WriteLang(L"German",
            L"[Type]\r\nFonts=Schriftarten\r\n[Summary]\r\nFonts=Fehlende Schriftdateien\r\n");
  LoadLanguage(*config, L"German");
  auto& s = Make();
  s.ShowPage(TSettingsPage::Area);
  const auto& rows = s.Area().Rows;
  ASSERT_EQ(static_cast<int>(rows.size()), table.GetCount());
  // The category number serves as row index, as table index and as image index, so rows must stay
  // in table order.
  const int fonts = _Fonts;
  EXPECT_EQ(rows[fonts].Caption, L"Schriftarten");
  EXPECT_EQ(rows[fonts].Summary, L"Fehlende Schriftdateien");
  EXPECT_EQ(rows[fonts].Image, fonts);
  // Captions are written to the table as soon as the page is made, without Ok; only the ticks wait
  // for it.
  EXPECT_EQ(table.GetEntry(fonts).Caption, L"Schriftarten");   // stored back for the cleaner page
  // Without a summary the caption stands in.
  EXPECT_EQ(rows[_ACTIVEX].Summary, rows[_ACTIVEX].Caption);
}

TEST_F(SettingsPresenterTest, CategoryTicksReachTheTableOnlyOnOk) {
  const auto before = Ticks();
  const struct {
    const char* name;
    // Lambdas without captures convert to plain function pointers, so each case can carry its own
    // edit. What counts is the final state: Fonts off and on again ends where it began and is no
    // change.
    void (*edit)(TSettingsPresenter&);
    bool changed;
  } cases[] = {
      {"one off", [](TSettingsPresenter& s) { s.SetCategoryChecked(_Fonts, false); }, true},
      {"off and on again", [](TSettingsPresenter& s) { s.SetCategoryChecked(_Fonts, false); s.SetCategoryChecked(_Fonts, true); }, false},
      {"all", [](TSettingsPresenter& s) { s.SelectAll(); }, true},
      {"recommended", [](TSettingsPresenter& s) { s.SelectRecommended(); }, false},
      {"none then recommended", [](TSettingsPresenter& s) { s.SelectNone(); s.SelectRecommended(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every edit runs twice, first ended by Cancel and then by Ok.
    for (bool ok : {false, true}) {
      // The table is shared by all rounds and an Ok round may have written to it, so the starting
      // ticks are restored before the presenter is made.
      for (int i = 0; i < table.GetCount(); ++i) table.GetEntry(i).Checked = before[static_cast<std::size_t>(i)];
      auto& s = Make();
      s.ShowPage(TSettingsPage::Area);
      c.edit(s);
      EXPECT_EQ(Ticks(), before);
      // Moving between pages keeps the edits.
      s.ShowPage(TSettingsPage::General);
      s.ShowPage(TSettingsPage::Area);
      EXPECT_TRUE(Closes(ok ? s.OnOk() : s.OnCancel(), ok));
      // A change is reported only if Ok was pressed and the final ticks differ from the table's:
      // "all" gives true with Ok and false with Cancel.
      EXPECT_EQ(s.CategoriesChanged(), ok && c.changed);
      if (!ok) {
        EXPECT_EQ(Ticks(), before);
      }
    }
  }
  auto& s = Make();
  s.ShowPage(TSettingsPage::Area);
  s.SelectAll();
  s.OnOk();
  EXPECT_EQ(Ticks(), std::vector<bool>(static_cast<std::size_t>(table.GetCount()), true));
}

TEST_F(SettingsPresenterTest, OkNeedsOneCategoryCancelLeavesThemAsTheyWere) {
  const auto before = Ticks();
  auto& s = Make();
  s.ShowPage(TSettingsPage::Area);
  s.SelectNone();
  for (const auto& r : s.Area().Rows) EXPECT_FALSE(r.Checked);
  // The refusal holds no Close action, so the window stays open and the same presenter goes on to
  // take the Cancel below. Nothing may have been written on the way to the error.
  EXPECT_EQ(ErrorText(s.OnOk()), L"Please choose at least one area to scan.");
  EXPECT_FALSE(s.NeedSave());
  EXPECT_EQ(Ticks(), before);
  EXPECT_TRUE(Closes(s.OnCancel(), false));
  EXPECT_EQ(Ticks(), before);   // the scan is never left without a category
  EXPECT_FALSE(s.NeedSave());
}

TEST_F(SettingsPresenterTest, KeywordsAreNormalisedAndNotListedTwice) {
  config->ExList = {L"HKEY_USERS\\Old", L"Tool*"};
  auto& s = Make();
  s.ShowPage(TSettingsPage::Exclusion);
  EXPECT_EQ(s.Exclusion().Entries, config->ExList);
  const struct {
    const wchar_t* typed;
    bool error;
  } cases[] = {
      {L"a**b?*", false},      // stored as a*b*
      {L" A*B* ", true},       // blanks and case do not make it new
      {L"tool*", true},
      {L"", false},            // nothing happens
      {L"   ", false},
      {L" padded ", false},    // stored untrimmed
  };
  for (const auto& c : cases) {
    // The cases share one presenter and build on each other: " A*B* " is refused only because the
    // first case stored a*b*. In a**b?* the runs ** and ?* each shrink to a single star.
    const auto a = s.OnKeywordEntered(c.typed);
    if (c.error)
      EXPECT_EQ(ErrorText(a), L"The item has listed in the lst.") << testing::PrintToString(std::wstring(c.typed));
    else
      EXPECT_TRUE(a.empty()) << testing::PrintToString(std::wstring(c.typed));
  }
  EXPECT_EQ(s.Exclusion().Entries,
            (std::vector<std::wstring>{L"HKEY_USERS\\Old", L"Tool*", L"a*b*", L" padded "}));
  // Only an empty edit disables the button. A text of blanks is not listed either, but that is
  // decided in OnKeywordEntered.
  EXPECT_TRUE(TSettingsPresenter::KeywordOkEnabled(L"x"));
  EXPECT_FALSE(TSettingsPresenter::KeywordOkEnabled(L""));
}

TEST_F(SettingsPresenterTest, RemoveAndExportFollowTheList) {
  config->ExList = {L"a", L"b", L"c"};
  auto& s = Make();
  s.ShowPage(TSettingsPage::Exclusion);
  EXPECT_FALSE(s.Exclusion().RemoveEnabled);
  EXPECT_TRUE(s.Exclusion().ExportEnabled);
  // One flag for each entry, by position: a and c are selected, so b remains.
  s.SetSelected({true, false, true});
  EXPECT_TRUE(s.Exclusion().RemoveEnabled);
  s.OnRemove();
  EXPECT_EQ(s.Exclusion().Entries, (std::vector<std::wstring>{L"b"}));
  // Removing clears the selection as well; otherwise the old flags would point at entries that
  // have moved up.
  EXPECT_FALSE(s.Exclusion().RemoveEnabled);
  s.SetSelected({true});
  s.OnRemove();
  // With the last entry gone there is nothing to export, so the button follows the list and not
  // the saved configuration, which still has three entries.
  EXPECT_FALSE(s.Exclusion().ExportEnabled);
  EXPECT_EQ(config->ExList, (std::vector<std::wstring>{L"a", L"b", L"c"}));   // until Ok
  s.OnOk();
  EXPECT_TRUE(config->ExList.empty());
}

TEST_F(SettingsPresenterTest, ExclusionEditsDroppedByCancel) {
  config->ExList = {L"a"};
  auto& s = Make();
  s.ShowPage(TSettingsPage::Exclusion);
  // The keyword is accepted into the page's own list; Cancel throws that list away and config
  // keeps its single entry.
  s.OnKeywordEntered(L"b");
  s.OnCancel();
  EXPECT_EQ(config->ExList, (std::vector<std::wstring>{L"a"}));
}

TEST_F(SettingsPresenterTest, ImportReportsWhatItTookAndWhatNot) {
  config->ExList = {L"HKEY_USERS\\Old"};
  auto& s = Make();
  s.ShowPage(TSettingsPage::Exclusion);
  // This file has a byte order mark and mixed.txt below has none; both must be read as UTF-8.
  dir.WriteText(L"clean.txt", L"HKEY_CURRENT_USER\\A\r\nHKEY_CURRENT_USER\\B\r\n", TextEncoding::Utf8Bom);
  auto a = s.OnImportFile(dir / L"clean.txt");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].Kind, Kind::ShowInformation);
  EXPECT_EQ(a[0].Text, L"2 entries were added to the exclusion list.");

  // Four lines, four fates: ...\a is listed already as ...\A from clean.txt, rm -rf / is no
  // registry path, HKEY_USERS\old matches the first entry ignoring case, and HKEY_USERS\New is
  // added. That gives 1 added, 1 left out and 2 listed already.
  dir.WriteText(L"mixed.txt", L"HKEY_CURRENT_USER\\a\r\nrm -rf /\r\nHKEY_USERS\\old\r\nHKEY_USERS\\New\r\n",
                TextEncoding::Utf8);
  a = s.OnImportFile(dir / L"mixed.txt");
  ASSERT_EQ(a.size(), 1u);
  // The report comes as an error although an entry was taken, because not everything in the file
  // was.
  EXPECT_EQ(a[0].Kind, Kind::ShowError);
  EXPECT_EQ(a[0].Text,
            L"1 entries were added to the exclusion list.\r\n"
            L"1 lines were left out: only registry paths that start with a root key such as HKEY_LOCAL_MACHINE are "
            L"taken.\r\n2 entries were listed already.");
  EXPECT_EQ(s.Exclusion().Entries, (std::vector<std::wstring>{L"HKEY_USERS\\Old", L"HKEY_CURRENT_USER\\A",
                                                               L"HKEY_CURRENT_USER\\B", L"HKEY_USERS\\New"}));

  // 2,097,152 bytes, twice the limit of 1,048,576. The content is no registry path, so the list
  // does not grow and still has four entries at the end.
  Bytes big(2 * 1024 * 1024, 'x');
  dir.Write(L"big.bin", big);
  a = s.OnImportFile(dir / L"big.bin");
  ASSERT_EQ(a.size(), 1u);
  // Only this sentence is looked for, since the message may also report lines that were left out.
  EXPECT_NE(a[0].Text.find(L"The file is larger than 1024 KB: only its first 1024 KB were read."), std::wstring::npos);

  a = s.OnImportFile(dir / L"missing.txt");
  EXPECT_EQ(ErrorText(a), L"The file could not be read: " + (dir / L"missing.txt"));
  EXPECT_EQ(s.Exclusion().Entries.size(), 4u);
  EXPECT_EQ(config->ExList.size(), 1u);   // until Ok
}

TEST_F(SettingsPresenterTest, ExportTellsWhereTo) {
  config->ExList = {L"HKEY_USERS\\a", L"kw"};
  auto& s = Make();
  s.ShowPage(TSettingsPage::Exclusion);
  auto a = s.OnExportFile(dir / L"out.txt");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].Kind, Kind::ShowInformation);
  EXPECT_EQ(a[0].Text, L"The exclusion list has been Exported to: " + (dir / L"out.txt"));
  EXPECT_TRUE(dir.Exists(L"out.txt"));
  // The folder does not exist and is not created; the failure comes back as an error that names
  // the full path.
  a = s.OnExportFile(dir / L"no\\folder\\out.txt");
  EXPECT_EQ(ErrorText(a), L"The exclusion list could not be written to: " + (dir / L"no\\folder\\out.txt"));
}

TEST_F(SettingsPresenterTest, UserPageLoads) {
  using C = TUserChoice;
  const struct {
    const char* name;
    bool admin, allUsers;
    std::vector<std::wstring> list;
    C choice;
    bool allEnabled, selectedEnabled, listEnabled;
    std::vector<bool> checked;
  } cases[] = {
      {"nothing chosen", true, false, {}, C::CurrentOnly, true, true, false, {true, false, false}},
      {"a list", true, false, {L"BOB"}, C::Selected, true, true, true, {true, false, true}},
      {"all users", true, true, {}, C::All, true, true, false, {true, false, false}},
      {"no rights", false, true, {L"bob"}, C::CurrentOnly, false, false, false, {true, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without admin rights the stored AllUsers is passed over and CurrentOnly is chosen. With
    // rights, All is chosen on loading but the rows show only the stored names; every row is
    // ticked only when the user picks All, as the next test does.
    config->AllUsers = c.allUsers;
    config->UsersList = c.list;
    auto& s = Make(c.admin);
    s.ShowPage(TSettingsPage::User);
    const TUsersState& u = s.Users();
    EXPECT_EQ(u.Choice, c.choice);
    EXPECT_EQ(u.AllEnabled, c.allEnabled);
    EXPECT_EQ(u.SelectedEnabled, c.selectedEnabled);
    EXPECT_EQ(u.ListEnabled, c.listEnabled);
    std::vector<bool> checked;
    for (const auto& r : u.Rows) checked.push_back(r.Checked);
    EXPECT_EQ(checked, c.checked);
    EXPECT_TRUE(u.Rows[0].Fixed);
  }
  // With no rows, Selected cannot be offered even to an admin, so the stored name bob does not
  // lead to that choice.
  users.clear();   // no profiles: nothing to select
  config->AllUsers = false;
  config->UsersList = {L"bob"};
  auto& s = Make();
  s.ShowPage(TSettingsPage::User);
  EXPECT_FALSE(s.Users().SelectedEnabled);
  EXPECT_EQ(s.Users().Choice, TUserChoice::CurrentOnly);
}

TEST_F(SettingsPresenterTest, UserChoicesAndSaving) {
  // A stored name makes the page open on Selected, which enables the list; without it the
  // SetUserChecked calls below would be ignored.
  config->UsersList = {L"bob"};
  auto& s = Make();
  s.ShowPage(TSettingsPage::User);
  s.SetUserChecked(0, false);   // the current user stays
  s.SetUserChecked(1, true);
  EXPECT_TRUE(s.Users().Rows[0].Checked);
  EXPECT_TRUE(s.Users().Rows[1].Checked);
  s.ChooseUsers(TUserChoice::All);
  for (const auto& r : s.Users().Rows) EXPECT_TRUE(r.Checked);
  EXPECT_FALSE(s.Users().ListEnabled);
  // Ticks are taken only while the list is enabled, so under All the row stays ticked.
  s.SetUserChecked(2, false);   // the list is disabled
  EXPECT_TRUE(s.Users().Rows[2].Checked);
  // Going back to CurrentOnly clears every row but the fixed one; the earlier ticks of alice and
  // bob do not return.
  s.ChooseUsers(TUserChoice::CurrentOnly);
  EXPECT_EQ(s.Users().Rows[0].Checked, true);
  EXPECT_EQ(s.Users().Rows[1].Checked, false);
  EXPECT_EQ(s.Users().Rows[2].Checked, false);

  const struct {
    TUserChoice choice;
    bool allUsers;
    std::vector<std::wstring> list;
  } saves[] = {
      {TUserChoice::Selected, false, {L"root", L"alice"}},
      {TUserChoice::CurrentOnly, false, {}},
      {TUserChoice::All, true, {L"bob", L"root", L"alice"}},   // every name, each once
  };
  // The same two clicks follow each choice, but they count only under Selected: alice joins and
  // bob leaves, giving root and alice. Under CurrentOnly the stored list is emptied. Under All the
  // old list stays in front and missing names are appended, so bob comes first and is not
  // repeated.
  for (const auto& c : saves) {
    // Puts back what the OnOk of the case before has overwritten.
    config->AllUsers = false;
    config->UsersList = {L"bob"};
    auto& t = Make();
    t.ShowPage(TSettingsPage::User);
    t.ChooseUsers(c.choice);
    t.SetUserChecked(1, true);
    t.SetUserChecked(2, false);
    EXPECT_EQ(config->UsersList, (std::vector<std::wstring>{L"bob"}));   // until Ok
    t.OnOk();
    EXPECT_EQ(config->AllUsers, c.allUsers);
    EXPECT_EQ(config->UsersList, c.list);
  }
}

TEST_F(SettingsPresenterTest, UnopenedPagesSaveNothing) {
  config->ExList = {L"a"};
  config->UsersList = {L"bob"};
  config->AllUsers = false;
  config->Lang = L"Whatever";
  // Only General and Area exist when Ok comes. Pages that were never made hold no state, and
  // saving them would wipe the exclusions and users or create a shortcut nobody asked for.
  auto& s = Make();
  s.ShowPage(TSettingsPage::Area);
  s.OnOk();
  EXPECT_EQ(config->ExList, (std::vector<std::wstring>{L"a"}));
  EXPECT_EQ(config->UsersList, (std::vector<std::wstring>{L"bob"}));
  EXPECT_TRUE(sys->shortcuts.empty());
}

TEST_F(SettingsPresenterTest, OneClickShortcut) {
  const std::wstring desktop = L"C:\\Users\\root\\Desktop";
  const std::wstring link = desktop + L"\\Clean Registry - 1 Click.lnk";
  // The icon lies beside the program.
  const std::wstring icon = L"C:\\Program Files\\Hivewarden\\1c.ico";
  const struct {
    const char* name;
    bool iconThere, linkThere, ticked;
    bool shownTicked;
    std::size_t created;
  } cases[] = {
      {"ticked, icon there", true, false, true, false, 1},
      {"ticked, no icon", false, false, true, false, 0},
      {"not ticked", true, false, false, false, 0},
      {"already there", true, true, true, true, 0},
      {"cleared keeps the link", true, true, false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new system for each case, because files and created shortcuts pile up in it. It must be in
    // place before Make and ShowPage, which look for the link.
    sys = std::make_shared<FakeSystem>();
    SetSystem(sys);
    sys->programFile = L"C:\\Program Files\\Hivewarden\\hivewarden.exe";
    sys->specialFolders[0] = desktop;
    sys->AddFolder(desktop);
    if (c.iconThere) sys->AddFile(icon);
    if (c.linkThere) sys->AddFile(link);
    auto& s = Make();
    s.ShowPage(TSettingsPage::AutoRun);
    // The tick shows whether the link exists on the desktop; it does not come from a setting.
    EXPECT_EQ(s.AutoRun().Shortcut, c.shownTicked);
    s.SetShortcut(c.ticked);
    s.OnOk();
    // A link is created only if the box is ticked, the icon is there and no link exists yet.
    // Clearing the box deletes nothing.
    ASSERT_EQ(sys->shortcuts.size(), c.created);
    if (c.created) {
      EXPECT_EQ(sys->shortcuts[0], link);
    }
    EXPECT_EQ(OneClickShortcutExists(), c.linkThere || c.created);
  }
  const auto help = Make().OnHelpOnline();
  ASSERT_EQ(help.size(), 1u);
  // The address depends on config->isJP, so each variant gets its own presenter after the flag is
  // set.
  EXPECT_EQ(help[0].Text, CommandLineHelpAddress(false));
  config->isJP = true;
  EXPECT_EQ(Make().OnHelpOnline()[0].Text, CommandLineHelpAddress(true));
}

}  // namespace
