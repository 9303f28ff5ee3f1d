#pragma once
// The settings window's behaviour without the window: five pages made on
// first use, each holding its own copy of what it edits, so that nothing
// reaches the configuration, the category table or the user list before
// "Ok"; "Cancel" drops the copies. The window renders the page states
// after each command and carries out the returned actions in order.
// Window thread only.
#include <string>
#include <vector>

#include "registry/UserList.h"
#include "scanner/CheckTypeManager.h"
#include "shell/Config.h"
#include "shell/Language.h"

namespace hw {

enum class TSettingsPage : int { General = 1, Area, AutoRun, Exclusion, User };
inline constexpr int kSettingsPageCount = 5;

enum class TSettingsActionKind {
  ShowError,        // Text
  ShowInformation,  // Text
  OpenAddress,      // Text, through ShellOpen
  CheckForUpdate,   // the main window's update check, at once
  Close,            // Ok: the result
};

struct TSettingsAction {
  TSettingsActionKind Kind;
  std::wstring Text;
  bool Ok = false;
};
using TSettingsActions = std::vector<TSettingsAction>;

struct TGeneralState {
  std::vector<std::wstring> CheckNewItems;   // Daily, Weekly, Monthly, Never
  int CheckNewIndex = 0;                     // = the check-new mode
  bool Backup = true;                        // "CreateRestore"
  bool RestorePoint = true;                  // "autoCreateRestore"
  std::wstring BackupPath;
  std::vector<TLanguageEntry> Languages;     // shown by NativeName, value BaseName
  int LanguageIndex = -1;
};

struct TAreaRow {
  std::wstring Caption, Summary;
  int Image = 0;
  bool Checked = false;
};
struct TAreaState {
  std::vector<TAreaRow> Rows;   // the category table's order
};

struct TAutoRunState {
  bool Shortcut = false;
};

struct TExclusionState {
  std::vector<std::wstring> Entries;
  std::vector<bool> Selected;   // one per entry
  bool RemoveEnabled = false, ExportEnabled = false;
};

enum class TUserChoice { CurrentOnly, All, Selected };
struct TUserRow {
  std::wstring Name;
  bool Checked = false;
  bool Fixed = false;   // the current user: always checked
};
struct TUsersState {
  std::vector<TUserRow> Rows;
  TUserChoice Choice = TUserChoice::CurrentOnly;
  bool AllEnabled = false, SelectedEnabled = false, ListEnabled = false;
};

class TSettingsPresenter {
 public:
  // All referenced objects outlive the presenter; `isAdmin`: the process
  // may scan other users' hives.
  TSettingsPresenter(TConfig& config, TCheckTypeManager& categories, std::vector<TUserInfo>& users, bool isAdmin);

  // Opens on "General".
  TSettingsPage Page() const { return fPage; }
  bool Created(TSettingsPage page) const { return fCreated[Index(page)]; }
  // Hides the others, makes the page on first use; the Area page loads
  // its rows again each time it is shown.
  void ShowPage(TSettingsPage page);

  const TGeneralState& General() const { return fGeneral; }
  const TAreaState& Area() const { return fArea; }
  const TAutoRunState& AutoRun() const { return fAutoRun; }
  const TExclusionState& Exclusion() const { return fExclusion; }
  const TUsersState& Users() const { return fUsers; }

  // --- General ---
  void SetCheckNewIndex(int index);
  void SetBackup(bool on) { fGeneral.Backup = on; }
  void SetRestorePoint(bool on) { fGeneral.RestorePoint = on; }
  void SetBackupPath(std::wstring path) { fGeneral.BackupPath = std::move(path); }
  void SetLanguageIndex(int index);
  TSettingsActions OnCheckNow() const;
  TSettingsActions OnTranslateLink() const;

  // --- Area ---
  void SetCategoryChecked(int row, bool checked);
  void SelectRecommended();
  void SelectAll();
  void SelectNone();

  // --- Auto Run ---
  void SetShortcut(bool on) { fAutoRun.Shortcut = on; }
  TSettingsActions OnHelpOnline() const;

  // --- ExClusion ---
  // The input dialog's "Ok" is enabled only while its edit is not empty.
  static bool KeywordOkEnabled(const std::wstring& text) { return !text.empty(); }
  // The input dialog's result (empty for Cancel).
  TSettingsActions OnKeywordEntered(const std::wstring& text);
  void SetSelected(const std::vector<bool>& selected);
  void OnRemove();
  // A file picked in the open dialog.
  TSettingsActions OnImportFile(const std::wstring& path);
  // A file picked in the save dialog.
  TSettingsActions OnExportFile(const std::wstring& path) const;

  // --- User ---
  void ChooseUsers(TUserChoice choice);
  void SetUserChecked(int row, bool checked);

  // --- Ok and Cancel ---
  // Refuses an empty category selection; else saves the pages that were
  // made and closes with Ok.
  TSettingsActions OnOk();
  TSettingsActions OnCancel();
  bool NeedSave() const { return fNeedSave; }
  // Ok changed the ticked categories: the cleaner page must reload them.
  bool CategoriesChanged() const { return fCategoriesChanged; }

 private:
  static int Index(TSettingsPage p) { return static_cast<int>(p) - 1; }
  void LoadGeneral();
  void LoadArea();
  void LoadExclusion();
  void LoadUsers();
  void UpdateExclusionFlags();
  void UpdateUserFlags();
  void SaveGeneral();
  void SaveArea();
  void SaveUsers();

  TConfig& fConfig;
  TCheckTypeManager& fCategories;
  std::vector<TUserInfo>& fUserList;
  bool fIsAdmin;
  TSettingsPage fPage = TSettingsPage::General;
  bool fCreated[kSettingsPageCount] = {};
  bool fNeedSave = false, fCategoriesChanged = false;
  // The category ticks being edited, in table order.
  std::vector<bool> fTicks;
  TGeneralState fGeneral;
  TAreaState fArea;
  TAutoRunState fAutoRun;
  TExclusionState fExclusion;
  TUsersState fUsers;
};

// Addresses the pages open.
std::wstring CommandLineHelpAddress(bool regional);

}  // namespace hw
