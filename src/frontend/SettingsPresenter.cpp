/*
 * Turns the window's commands into changes of page state and into lists of actions the window has
 * to carry out. ShowPage fills a page's copy, setters and handlers edit it, and OnOk runs the save
 * step of each page whose created flag is set. The category ticks are different: the constructor
 * copies them, because Ok checks and stores them even when the Area page was never shown. Setters
 * ignore rows and indexes out of range, and helpers recompute the enabled flags after a list or
 * choice changes. LoadArea is the one load step that writes to shared data, as it puts translated
 * texts into the category table.
 */
#include "frontend/SettingsPresenter.h"

#include <algorithm>

#include "frontend/MainWindowRules.h"
#include "frontend/SettingsTexts.h"
#include "scanner/ExclusionImport.h"
#include "schedule/OneClickShortcut.h"
#include "shell/ConfigFolders.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"

namespace hw {
namespace {

namespace tx = settings_texts;

constexpr wchar_t kCommandLineHelp[] = L"https://www.hivewarden.com/help/command-line/";
constexpr wchar_t kCommandLineHelpRegional[] = L"https://www.hivewarden.com/jp/help/command-line/";

// Leaves the action's Ok flag false; OnOk sets it by itself on the closing action.
TSettingsAction Act(TSettingsActionKind kind, std::wstring text = {}) { return {kind, std::move(text)}; }

// TranslateFormat is given its values as strings, so counts become text here even where the
// pattern says %d.
std::wstring Count(std::size_t n) { return std::to_wstring(n); }

}  // namespace

std::wstring CommandLineHelpAddress(bool regional) {
  return regional ? kCommandLineHelpRegional : kCommandLineHelp;
}

TSettingsPresenter::TSettingsPresenter(TConfig& config, TCheckTypeManager& categories, std::vector<TUserInfo>& users,
                                       bool isAdmin)
    : fConfig(config), fCategories(categories), fUserList(users), fIsAdmin(isAdmin) {
  // Tick i belongs to table entry i from here on, and later loops index fTicks by the table's
  // count without a check, so the table must keep its size and order while the presenter lives.
  for (int i = 0; i < fCategories.GetCount(); ++i) fTicks.push_back(fCategories.GetEntry(i).Checked);
  // General therefore counts as created from the start, and Ok always runs SaveGeneral.
  ShowPage(TSettingsPage::General);
}

void TSettingsPresenter::ShowPage(TSettingsPage page) {
  const int i = Index(page);
  // The enum starts at 1, so Index maps General to 0 and User to 4; another value leaves the
  // current page as it was.
  if (i < 0 || i >= kSettingsPageCount) return;
  fPage = page;
  // Taken before the flag is set, so a second visit finds the page's edits and does not load over
  // them.
  const bool first = !fCreated[i];
  fCreated[i] = true;
  switch (page) {
    case TSettingsPage::General:
      if (first) LoadGeneral();
      break;
    case TSettingsPage::Area:
      LoadArea();   // each time: the captions follow the language file
      break;
    case TSettingsPage::AutoRun:
      if (first) fAutoRun.Shortcut = OneClickShortcutExists();
      break;
    case TSettingsPage::Exclusion:
      if (first) LoadExclusion();
      break;
    case TSettingsPage::User:
      if (first) LoadUsers();
      break;
  }
}

// --- General -------------------------------------------------------------

void TSettingsPresenter::LoadGeneral() {
  fGeneral.CheckNewItems.clear();
  for (const TText& t : tx::kCheckNewItems) fGeneral.CheckNewItems.push_back(Translate(t));
  // Keeps the index inside the four items: a stored mode of 7 shows as 3, and -1 as 0.
  fGeneral.CheckNewIndex = std::clamp(static_cast<int>(fConfig.CheckNewMode), 0, 3);
  fGeneral.Backup = fConfig.ClearCreateRestore;
  fGeneral.RestorePoint = fConfig.autoCreateRestore;
  fGeneral.BackupPath = fConfig.BackupDir;
  fGeneral.Languages = ListLanguages(fConfig.Path);
  // Start with the first language in case no BaseName matches fConfig.Lang; -1 means the list is
  // empty, and SaveGeneral then leaves the language alone.
  fGeneral.LanguageIndex = fGeneral.Languages.empty() ? -1 : 0;
  for (std::size_t i = 0; i < fGeneral.Languages.size(); ++i)
    if (IEquals(fGeneral.Languages[i].BaseName, fConfig.Lang)) {
      fGeneral.LanguageIndex = static_cast<int>(i);
      break;
    }
}

void TSettingsPresenter::SetCheckNewIndex(int index) {
  if (index >= 0 && index <= 3) fGeneral.CheckNewIndex = index;
}

// Until LoadGeneral has filled the list every index is refused, so a stored index other than -1 is
// valid for Languages.
void TSettingsPresenter::SetLanguageIndex(int index) {
  if (index >= 0 && index < static_cast<int>(fGeneral.Languages.size())) fGeneral.LanguageIndex = index;
}

TSettingsActions TSettingsPresenter::OnCheckNow() const { return {Act(TSettingsActionKind::CheckForUpdate)}; }

TSettingsActions TSettingsPresenter::OnTranslateLink() const {
  return {Act(TSettingsActionKind::OpenAddress, MainAddress(TMainAddress::Translate))};
}

void TSettingsPresenter::SaveGeneral() {
  fConfig.CheckNewMode = static_cast<TCheckMode>(fGeneral.CheckNewIndex);
  fConfig.ClearCreateRestore = fGeneral.Backup;
  fConfig.autoCreateRestore = fGeneral.RestorePoint;
  // An emptied edit keeps the folder: a lone backslash would be the drive's root.
  const std::wstring path = Trim(fGeneral.BackupPath);
  if (!path.empty()) {
    // The folder is stored with its closing backslash: "D:\Backup" becomes "D:\Backup\".
    const std::wstring folder = WithTrailingBackslash(path);
    // Compared without regard to case, so retyping the same folder in other letter case keeps the
    // configured spelling.
    if (!IEquals(folder, fConfig.BackupDir)) fConfig.BackupDir = folder;
  }
  if (fGeneral.LanguageIndex >= 0) {
    const TLanguageEntry& l = fGeneral.Languages[static_cast<std::size_t>(fGeneral.LanguageIndex)];
    // The main window loads it and tells the user to restart; the language
    // menu marks the entry whose file this is.
    fConfig.Lang = l.BaseName;
    // Lang and LanguageFile are set together so that both name the same language; the joined parts
    // are the program path, the language folder, the base name and ".ini".
    fConfig.LanguageFile = fConfig.Path + kLanguageFolder + l.BaseName + L".ini";
  }
}

// --- Area ----------------------------------------------------------------

void TSettingsPresenter::LoadArea() {
  // Rows are rebuilt from fTicks and not from the table's Checked, so ticks not yet confirmed
  // survive a switch to another page and back.
  fArea.Rows.clear();
  for (int i = 0; i < fCategories.GetCount(); ++i) {
    TEntry& e = fCategories.GetEntry(i);
    e.Caption = Translate(L"Type", e.Section, e.Caption);
    e.Summary = Translate(L"Summary", e.Section, e.Caption);
    fArea.Rows.push_back({e.Caption, e.Summary, e.image, fTicks[static_cast<std::size_t>(i)]});
  }
}

void TSettingsPresenter::SetCategoryChecked(int row, bool checked) {
  if (row < 0 || row >= static_cast<int>(fTicks.size())) return;
  // fTicks is what Ok tests and saves; the row's Checked is a copy for display. Rows is empty
  // until the Area page is first shown, hence the second bounds test.
  fTicks[static_cast<std::size_t>(row)] = checked;
  if (row < static_cast<int>(fArea.Rows.size())) fArea.Rows[static_cast<std::size_t>(row)].Checked = checked;
}

// Goes through SetCategoryChecked so that the ticks and the visible rows stay equal, and only the
// edited copy changes.
void TSettingsPresenter::SelectRecommended() {
  for (int i = 0; i < fCategories.GetCount(); ++i) SetCategoryChecked(i, fCategories.GetEntry(i).Recommended);
}

void TSettingsPresenter::SelectAll() {
  for (int i = 0; i < fCategories.GetCount(); ++i) SetCategoryChecked(i, true);
}

void TSettingsPresenter::SelectNone() {
  for (int i = 0; i < fCategories.GetCount(); ++i) SetCategoryChecked(i, false);
}

void TSettingsPresenter::SaveArea() {
  // Reset first, so the flag tells about this Ok alone. Ticking a category and unticking it again
  // leaves it false, since only the final tick is compared with the table.
  fCategoriesChanged = false;
  for (int i = 0; i < fCategories.GetCount(); ++i) {
    TEntry& e = fCategories.GetEntry(i);
    const bool tick = fTicks[static_cast<std::size_t>(i)];
    if (e.Checked != tick) fCategoriesChanged = true;
    e.Checked = tick;
  }
}

// --- Auto Run ------------------------------------------------------------

TSettingsActions TSettingsPresenter::OnHelpOnline() const {
  return {Act(TSettingsActionKind::OpenAddress, CommandLineHelpAddress(fConfig.isJP))};
}

// --- ExClusion -----------------------------------------------------------

void TSettingsPresenter::LoadExclusion() {
  fExclusion.Entries = fConfig.ExList;
  fExclusion.Selected.assign(fExclusion.Entries.size(), false);
  UpdateExclusionFlags();
}

void TSettingsPresenter::UpdateExclusionFlags() {
  // Keeps one flag for each entry, which OnRemove relies on when it indexes both lists together.
  // New entries start unselected, and surplus flags from the window are cut off.
  fExclusion.Selected.resize(fExclusion.Entries.size(), false);
  fExclusion.RemoveEnabled = std::find(fExclusion.Selected.begin(), fExclusion.Selected.end(), true) !=
                             fExclusion.Selected.end();
  fExclusion.ExportEnabled = !fExclusion.Entries.empty();
}

TSettingsActions TSettingsPresenter::OnKeywordEntered(const std::wstring& text) {
  // Covers both a cancelled dialog and an edit with nothing but blanks: no action and no change to
  // the list.
  if (Trim(text).empty()) return {};
  // Normalized before the duplicate test, so the form that is compared is also the form that is
  // stored.
  const std::wstring keyword = NormalizeExclusionWildcards(text);
  if (ContainsExclusion(fExclusion.Entries, keyword)) return {Act(TSettingsActionKind::ShowError, Translate(tx::kDupItem))};
  fExclusion.Entries.push_back(keyword);
  UpdateExclusionFlags();
  return {};
}

void TSettingsPresenter::SetSelected(const std::vector<bool>& selected) {
  fExclusion.Selected = selected;
  UpdateExclusionFlags();
}

void TSettingsPresenter::OnRemove() {
  std::vector<std::wstring> kept;
  // Builds a new list instead of erasing in place, so index i stays valid for both lists during
  // the loop. With entries A, B, C and only B selected, A and C are kept in that order.
  for (std::size_t i = 0; i < fExclusion.Entries.size(); ++i)
    if (!fExclusion.Selected[i]) kept.push_back(fExclusion.Entries[i]);
  fExclusion.Entries = std::move(kept);
  // Old flags would now point at other entries, so the selection is cleared; the update then
  // disables Remove.
  fExclusion.Selected.assign(fExclusion.Entries.size(), false);
  UpdateExclusionFlags();
}

TSettingsActions TSettingsPresenter::OnImportFile(const std::wstring& path) {
  // The edited list is passed in, so entries added since the page was opened count as duplicates
  // too.
  const TExclusionImport r = ImportExclusionFile(path, fExclusion.Entries);
  // Returns before the list is touched, so a failed read changes nothing.
  if (r.ReadFailed) return {Act(TSettingsActionKind::ShowError, Translate(tx::kImportFailed) + L" " + path)};
  fExclusion.Entries.insert(fExclusion.Entries.end(), r.Added.begin(), r.Added.end());
  UpdateExclusionFlags();
  // One report of what was taken and what was not, and why.
  std::wstring text = TranslateFormat(tx::kImported, {Count(r.Added.size())});
  if (r.Skipped) text += L"\r\n" + TranslateFormat(tx::kImportSkipped, {Count(static_cast<std::size_t>(r.Skipped))});
  if (r.Duplicates)
    text += L"\r\n" + TranslateFormat(tx::kImportDuplicates, {Count(static_cast<std::size_t>(r.Duplicates))});
  if (r.Truncated) {
    // The pattern names the limit twice, as the size exceeded and the amount read, so the same
    // number is passed for both.
    const std::wstring kb = Count(kExclusionImportCap / 1024);
    text += L"\r\n" + TranslateFormat(tx::kImportCut, {kb, kb});
  }
  // Anything left out turns the whole report into an error message, even when other entries were
  // added: 3 added and 1 skipped gives two lines shown through ShowError.
  const bool clean = !r.Skipped && !r.Duplicates && !r.Truncated;
  return {Act(clean ? TSettingsActionKind::ShowInformation : TSettingsActionKind::ShowError, text)};
}

TSettingsActions TSettingsPresenter::OnExportFile(const std::wstring& path) const {
  // Writes the edited list, including entries that Ok has not saved yet.
  if (!ExportExclusionFile(path, fExclusion.Entries))
    return {Act(TSettingsActionKind::ShowError, Translate(tx::kExportFailed) + L" " + path)};
  return {Act(TSettingsActionKind::ShowInformation, Translate(tx::kExported) + L" " + path)};
}

// --- User ----------------------------------------------------------------

void TSettingsPresenter::LoadUsers() {
  fUsers.Rows.clear();
  for (const TUserInfo& u : fUserList) {
    // The current user's row starts both checked and fixed, whatever the configuration lists.
    TUserRow row{u.UserName, u.IsCurUser, u.IsCurUser};
    if (!u.IsCurUser) row.Checked = std::any_of(fConfig.UsersList.begin(), fConfig.UsersList.end(),
                                                [&](const std::wstring& n) { return IEquals(n, u.UserName); });
    fUsers.Rows.push_back(row);
  }
  // Without admin rights the stored choice is not consulted. With them AllUsers comes first, and
  // after that a non-empty UsersList means Selected.
  if (!fIsAdmin)
    fUsers.Choice = TUserChoice::CurrentOnly;
  else if (fConfig.AllUsers)
    fUsers.Choice = TUserChoice::All;
  else
    fUsers.Choice = fConfig.UsersList.empty() ? TUserChoice::CurrentOnly : TUserChoice::Selected;
  UpdateUserFlags();
}

void TSettingsPresenter::UpdateUserFlags() {
  fUsers.AllEnabled = fIsAdmin;
  fUsers.SelectedEnabled = fIsAdmin && !fUsers.Rows.empty();
  // A choice that is not available falls back to the current user. This must come before
  // ListEnabled is worked out, or the list could be open for a choice just withdrawn.
  if (fUsers.Choice == TUserChoice::Selected && !fUsers.SelectedEnabled) fUsers.Choice = TUserChoice::CurrentOnly;
  if (fUsers.Choice == TUserChoice::All && !fUsers.AllEnabled) fUsers.Choice = TUserChoice::CurrentOnly;
  fUsers.ListEnabled = fUsers.Choice == TUserChoice::Selected;
}

void TSettingsPresenter::ChooseUsers(TUserChoice choice) {
  fUsers.Choice = choice;
  UpdateUserFlags();
  // Tests the stored choice and not the argument, because UpdateUserFlags may have replaced it:
  // All without admin rights ends as CurrentOnly. Selected leaves the ticks as they are, as a
  // starting point.
  if (fUsers.Choice == TUserChoice::All)
    for (auto& r : fUsers.Rows) r.Checked = true;
  else if (fUsers.Choice == TUserChoice::CurrentOnly)
    for (auto& r : fUsers.Rows) r.Checked = r.Fixed;
}

void TSettingsPresenter::SetUserChecked(int row, bool checked) {
  if (row < 0 || row >= static_cast<int>(fUsers.Rows.size()) || !fUsers.ListEnabled) return;
  TUserRow& r = fUsers.Rows[static_cast<std::size_t>(row)];
  // The current user's tick cannot be taken away, so a Selected list keeps that user.
  if (!r.Fixed) r.Checked = checked;
}

void TSettingsPresenter::SaveUsers() {
  fConfig.AllUsers = fUsers.Choice == TUserChoice::All;
  switch (fUsers.Choice) {
    case TUserChoice::Selected:
      fConfig.UsersList.clear();
      for (const auto& r : fUsers.Rows)
        if (r.Checked) fConfig.UsersList.push_back(r.Name);
      break;
    // An empty list with AllUsers false is what LoadUsers reads back as CurrentOnly.
    case TUserChoice::CurrentOnly:
      fConfig.UsersList.clear();
      break;
    // Adds the names not listed yet, ignoring case, and keeps those already there, even ones
    // without a row.
    case TUserChoice::All:
      for (const auto& r : fUsers.Rows)
        if (std::none_of(fConfig.UsersList.begin(), fConfig.UsersList.end(),
                         [&](const std::wstring& n) { return IEquals(n, r.Name); }))
          fConfig.UsersList.push_back(r.Name);
      break;
  }
}

// --- Ok and Cancel -------------------------------------------------------

TSettingsActions TSettingsPresenter::OnOk() {
  // Tested before any save, so a refusal leaves the configuration and table untouched and the
  // window open. An empty table is refused as well.
  if (std::find(fTicks.begin(), fTicks.end(), true) == fTicks.end())
    return {Act(TSettingsActionKind::ShowError, Translate(tx::kLeastOne))};
  if (Created(TSettingsPage::General)) SaveGeneral();
  // Needs no created test: if Area was never shown, the ticks still hold the table's own values.
  SaveArea();
  // For a page never opened the copy is empty, and saving it would wipe the stored list.
  if (Created(TSettingsPage::Exclusion)) fConfig.ExList = fExclusion.Entries;
  // Only a ticked box acts; clearing it does not remove an existing shortcut.
  if (Created(TSettingsPage::AutoRun) && fAutoRun.Shortcut)
    CreateOneClickShortcut(System().ProgramFile());
  if (Created(TSettingsPage::User)) SaveUsers();
  fNeedSave = true;
  TSettingsAction close = Act(TSettingsActionKind::Close);
  close.Ok = true;
  return {close};
}

TSettingsActions TSettingsPresenter::OnCancel() {
  // Both flags are cleared so that the caller neither saves nor reloads after Cancel.
  fNeedSave = false;
  fCategoriesChanged = false;
  return {Act(TSettingsActionKind::Close)};
}

}  // namespace hw
