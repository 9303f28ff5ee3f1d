#pragma once
// The rules of the restore centre: its two pages and lists, the button
// states, Restore (by kind, with a preview of a registration file first),
// Remove, and the hand-over of the restore points listed on the lister's
// thread. The window renders State() after each command, shows
// State().dialog and reports answers back; it carries out State().action
// (import, open the full backup window, start the restore-point worker,
// reboot) and reports results back.
// Thread use: the window thread only; the lister's results come in through
// OnRestorePointsListed, which the window calls on its own thread.
#include <cstdint>
#include <string>
#include <vector>

#include "backup/BackupDialogs.h"
#include "backup/RestoreCentre.h"
#include "shell/LangText.h"

namespace hw {

inline constexpr TText kTxtColBackupDate{L"Message", L"BackupDate", L"Backup Date"};
inline constexpr TText kTxtColBackupType{L"Message", L"BackupType", L"Backup Type"};
inline constexpr TText kTxtColProblems{L"Message", L"Problems", L"Problems"};
inline constexpr TText kTxtColCreateDate{L"Message", L"CreateDate", L"Creation Date"};
inline constexpr TText kTxtColDescription{L"Message", L"Description", L"Description"};
inline constexpr TText kTxtWhyDisable{L"Message", L"whydisable",
                                      L"For the security of the system, the last one has been banned from deletion"};
inline constexpr TText kTxtNoBackupSelected{L"Message", L"NoBackupSelected",
                                            L"You should to choose at lest one backup to restore."};
inline constexpr TText kTxtRestoreComplete{L"Message", L"RestoreComplete", L"Restore Complete"};
inline constexpr TText kTxtRestoreFromSysRestore{
    L"Message", L"RestoreFromSysRestore",
    L"You must reboot your computer for system restore. Do you want to start restore now?"};
inline constexpr TText kTxtSysRestoring{L"Message", L"SysRestoring", L"Preparing to restore the system..."};
inline constexpr TText kTxtRemoveBackup{L"Message", L"Removebackup", L"Do you want to remove the selected backup?"};
inline constexpr TText kTxtRemoveSysRestore{L"Message", L"RemoveSysRestore",
                                            L"Do you want to remove the selected system restore point?"};
inline constexpr TText kTxtFrmRestoreRegBk{L"Translation", L"FrmRestore.btnRegBk.caption", L"Registry Backup"};
inline constexpr TText kTxtFrmRestoreSysBk{L"Translation", L"FrmRestore.btnSysBK.caption", L"System Restore"};
inline constexpr TText kTxtFrmRestoreRestore{L"Translation", L"FrmRestore.btnrestore.caption", L"Restore"};
inline constexpr TText kTxtFrmRestoreRemove{L"Translation", L"FrmRestore.btnremove.caption", L"Remove"};

struct TListColumn {
  std::wstring title;
  int width = 0;
  bool operator==(const TListColumn&) const = default;
};

struct TListRow {
  std::vector<std::wstring> cells;
  std::wstring hint;
  std::size_t record = 0;   // index into Rows()
};

enum class TRestorePage { Registry, System };

enum class TRestoreAction {
  None,
  ImportRegFile,       // import `actionFile` silently, then call OnRegFileImported
  OpenFullRestore,     // open the full backup window for a restore of `actionFile`
  StartSysRestore,     // show the busy hint `busyText`, start the worker for `actionSequence`
  Reboot,
};

struct TFrmRestoreState {
  std::wstring btnRegBk, btnSysBK, btnrestore, btnremove;
  TRestorePage page = TRestorePage::Registry;
  std::vector<TListColumn> regColumns, sysColumns;
  std::vector<TListRow> lstreg, lstsys;
  std::vector<std::size_t> regSelected, sysSelected;   // list row indices
  bool restoreEnabled = false, removeEnabled = false;
  bool visible = true, closed = false;
  bool listingPoints = false;          // the lister is running
  TRegFilePreview preview;             // of the registration file about to be restored
  TDialogRequest dialog;
  TRestoreAction action = TRestoreAction::None;
  std::wstring actionFile, busyText;
  std::int64_t actionSequence = -1;
};

class TFrmRestorePresenter {
 public:
  // The backup folder set by the opener (the configured BackupDir).
  std::wstring path;

  void FormShow(std::wstring_view programFolder);
  // Lists the files again and starts the restore-point listing (the window
  // runs the lister and calls OnRestorePointsListed when it ends).
  void Reload();
  void OnRestorePointsListed(const std::vector<TRestorePointInfo>& points);
  void OnPage(TRestorePage page);
  void OnSelect(std::vector<std::size_t> rows);

  void OnRestoreClicked();
  void OnDialogAnswer(bool yes);
  void OnRegFileImported();
  // The import did not put the file's keys back: the centre shows why and stays.
  void OnRegFileImportFailed(const std::wstring& error);
  void OnFullRestoreClosed();
  void OnSysRestoreResult(std::int32_t code);
  void OnRemoveClicked();

  const TFrmRestoreState& State() const { return fState; }
  const std::vector<TRestoreData>& Rows() const { return fBackDatas; }

 private:
  enum class TPending { None, ConfirmRegImport, ConfirmSysRestore, ConfirmRemoveFiles, ConfirmRemovePoints };
  void FillRegistryList();
  void FillSystemList();
  void SetButtons();
  const std::vector<std::size_t>& Selected() const;
  void RemoveFiles();
  void RemovePoints();

  bool fInited = false;
  std::vector<TRestoreData> fBackDatas;
  TRestoreData fActing;
  TPending fPending = TPending::None;
  TFrmRestoreState fState;
};

}  // namespace hw
