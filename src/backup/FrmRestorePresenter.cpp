/*
 * Runs the restore centre as a state machine: commands change fState, and the window renders it
 * and carries out its action. File backups are listed at once by Reload, while system restore
 * points join the same record vector later through OnRestorePointsListed. List rows refer to
 * records by index, so a change to the vector is followed by a refill of both lists. Restore and
 * Remove put a question in the dialog and remember it in fPending until OnDialogAnswer resolves
 * it.
 */
#include "backup/FrmRestorePresenter.h"

#include <algorithm>

#include "backup/FrmBrPresenter.h"
#include "backup/RestorePointPort.h"
#include "registry/RegPaths.h"
#include "shell/Config.h"
#include "shell/ConfigFolders.h"
#include "shell/FileSystemPort.h"
#include "shell/Language.h"
#include "shell/SystemPort.h"

namespace hw {
namespace {

// The two placeholders are filled in order: keys first, then values.
inline constexpr TText kTxtPreviewRestore{
    L"Message", L"PreviewRestore", L"This backup puts back %s keys and %s values (listed below). Restore them now?"};
constexpr wchar_t kFileNotFound[] = L"File not find, please try again!";
constexpr wchar_t kCannotRestorePoint[] = L"Can not restore your PC from this restore point, error message:";
constexpr wchar_t kCannotRemovePoint[] = L"Can not remove the restore point, error message: ";

std::wstring RowDate(const TRestoreData& r) { return DateTimeToText(r.CreateTime); }

}  // namespace

void TFrmRestorePresenter::FormShow(std::wstring_view programFolder) {
  // The folder is settled on the first show only; later shows keep it but still retranslate the
  // captions and reload the lists.
  if (!fInited) {
    fInited = true;
    FileSystemPort& fs = FileSystem();
    if (path.empty() || !fs.IsDirectory(path)) {
      const std::wstring data = DataFolderIn(System().SpecialFolder(kCsidlAppData));
      // The directory is tested again after creation, so path takes the data folder only when it
      // really exists; otherwise the program folder serves.
      if (!data.empty() && (fs.IsDirectory(data) || fs.CreateDirectories(data)) && fs.IsDirectory(data)) path = data;
      else path = WithTrailingBackslash(programFolder);
    }
  }
  fState.regColumns = {{Translate(kTxtColBackupDate), 220}, {Translate(kTxtColBackupType), 150},
                       {Translate(kTxtColProblems), 130}};
  fState.sysColumns = {{Translate(kTxtColCreateDate), 220}, {Translate(kTxtColDescription), 280}};
  fState.btnRegBk = Translate(kTxtFrmRestoreRegBk);
  fState.btnSysBK = Translate(kTxtFrmRestoreSysBk);
  fState.btnrestore = Translate(kTxtFrmRestoreRestore);
  fState.btnremove = Translate(kTxtFrmRestoreRemove);
  fState.page = TRestorePage::Registry;
  Reload();
}

void TFrmRestorePresenter::Reload() {
  fState.action = TRestoreAction::None;
  fState.restoreEnabled = fState.removeEnabled = false;
  // Selections are row numbers of the lists about to be rebuilt, so they cannot outlive them.
  fState.regSelected.clear();
  fState.sysSelected.clear();
  fBackDatas = ListFileBackups(path, Config().MemCfgFile);
  FillRegistryList();
  FillSystemList();
  // Only file backups are in the lists at this point; the flag stays set until
  // OnRestorePointsListed delivers the rest.
  fState.listingPoints = true;
  SetButtons();
}

void TFrmRestorePresenter::OnRestorePointsListed(const std::vector<TRestorePointInfo>& points) {
  for (TRestoreData& r : RestorePointRows(points)) fBackDatas.push_back(std::move(r));
  // Sorting moves records, which makes the index held in each row stale; both lists are therefore
  // refilled below, not just the system one.
  SortNewestFirst(fBackDatas);
  fState.listingPoints = false;
  FillRegistryList();
  FillSystemList();
  SetButtons();
}

void TFrmRestorePresenter::FillRegistryList() {
  fState.lstreg.clear();
  for (std::size_t i = 0; i < fBackDatas.size(); ++i) {
    const TRestoreData& r = fBackDatas[i];
    if (r.BackupType == bkSys) continue;
    // The row keeps i, the position in fBackDatas, because skipped restore points make row and
    // record numbers differ: with a point at record 0, the first registry row has record 1.
    fState.lstreg.push_back({{RowDate(r), BackupTypeText(r.BackupType), std::to_wstring(r.Problems)}, L"", i});
  }
}

void TFrmRestorePresenter::FillSystemList() {
  fState.lstsys.clear();
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < fBackDatas.size(); ++i)
    if (fBackDatas[i].BackupType == bkSys) order.push_back(i);
  // Oldest first, the reverse of the order SortNewestFirst gives the records, so the newest point
  // is the last row. Points at records 0, 2 and 5, newest to oldest, become rows 5, 2, 0.
  // SetButtons and RemovePoints rely on this position to protect the newest point.
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return fBackDatas[a].CreateTime < fBackDatas[b].CreateTime;
  });
  for (std::size_t i : order) fState.lstsys.push_back({{RowDate(fBackDatas[i]), fBackDatas[i].Dec}, L"", i});
  // The hint goes on the last row because that is the one whose removal is blocked.
  if (!fState.lstsys.empty()) fState.lstsys.back().hint = Translate(kTxtWhyDisable);
}

// Each page has its own selection, so switching pages and back keeps what was chosen on both.
const std::vector<std::size_t>& TFrmRestorePresenter::Selected() const {
  return fState.page == TRestorePage::Registry ? fState.regSelected : fState.sysSelected;
}

void TFrmRestorePresenter::SetButtons() {
  const auto& sel = Selected();
  // Restore needs just one selected row, even the newest point; the stricter rule below concerns
  // removal alone.
  fState.restoreEnabled = !sel.empty();
  if (fState.page == TRestorePage::Registry) {
    fState.removeEnabled = fState.restoreEnabled;
  } else {
    // The newest restore point stays: it is the one a broken system needs.
    const bool hasLast = std::find(sel.begin(), sel.end(), fState.lstsys.size() - 1) != sel.end();
    fState.removeEnabled = !sel.empty() && !hasLast;
  }
}

void TFrmRestorePresenter::OnPage(TRestorePage page) {
  fState.action = TRestoreAction::None;
  fState.page = page;
  SetButtons();
}

void TFrmRestorePresenter::OnSelect(std::vector<std::size_t> rows) {
  fState.action = TRestoreAction::None;
  const std::size_t count = fState.page == TRestorePage::Registry ? fState.lstreg.size() : fState.lstsys.size();
  // Rows beyond the current list are dropped, so later indexing by selection stays in range: with
  // three rows, a selection of 1 and 3 becomes just 1.
  std::erase_if(rows, [count](std::size_t r) { return r >= count; });
  (fState.page == TRestorePage::Registry ? fState.regSelected : fState.sysSelected) = std::move(rows);
  SetButtons();
}

void TFrmRestorePresenter::OnRestoreClicked() {
  fState.action = TRestoreAction::None;
  fState.dialog = {};
  const auto& sel = Selected();
  if (sel.empty()) {
    fState.dialog = Dialog(TDialogKind::Information, Translate(kTxtNoBackupSelected));
    return;
  }
  const auto& list = fState.page == TRestorePage::Registry ? fState.lstreg : fState.lstsys;
  // Only the first selected row is restored. The record is copied, so a restore-point listing that
  // arrives and reorders fBackDatas while the question is open cannot change what gets restored.
  fActing = fBackDatas[list[sel.front()].record];
  // The centre hides while a restore is under way; a failure or a "no" must set visible again, or
  // the user is left without a window.
  fState.visible = false;
  switch (fActing.BackupType) {
    case bkAuto: {
      if (!FileSystem().Exists(fActing.FileName)) {
        fState.dialog = Dialog(TDialogKind::Error, kFileNotFound);
        fState.visible = true;
        return;
      }
      // The file is read before the question is asked, so the user sees the counts and an
      // unreadable file is refused before anything is imported.
      fState.preview = PreviewRegFile(fActing.FileName);
      if (!fState.preview.ok) {
        fState.dialog = Dialog(TDialogKind::Error, fState.preview.error);
        fState.visible = true;
        return;
      }
      fState.dialog = Dialog(TDialogKind::YesNo,
                       TranslateFormat(kTxtPreviewRestore, {std::to_wstring(fState.preview.keys),
                                                            std::to_wstring(fState.preview.values)}));
      fPending = TPending::ConfirmRegImport;
      return;
    }
    // No question is asked here: the full backup window takes over, and OnFullRestoreClosed closes
    // the centre when it ends.
    case bkManual:
      fState.action = TRestoreAction::OpenFullRestore;
      fState.actionFile = fActing.FileName;
      return;
    case bkSys:
      fState.dialog = Dialog(TDialogKind::YesNo, Translate(kTxtRestoreFromSysRestore));
      fPending = TPending::ConfirmSysRestore;
      return;
  }
}

void TFrmRestorePresenter::OnDialogAnswer(bool yes) {
  fState.action = TRestoreAction::None;
  fState.dialog = {};
  // The pending question is taken and cleared before it is handled, so a repeated answer finds
  // None and does nothing. The old dialog is cleared first as well, which lets the removal methods
  // leave an error dialog of their own.
  const TPending pending = fPending;
  fPending = TPending::None;
  switch (pending) {
    case TPending::None:
      return;
    case TPending::ConfirmRegImport:
      if (!yes) {
        fState.visible = true;
        return;
      }
      // The lock is removed without a further question, as the user has already agreed to the
      // import. If it cannot be removed the centre closes, and no import is requested.
      if (IsRegEditDisabled() && !RemoveRegEditLock()) {
        fState.dialog = Dialog(TDialogKind::Error, Translate(kTxtFailToUnlock));
        fState.closed = true;
        return;
      }
      fState.action = TRestoreAction::ImportRegFile;
      fState.actionFile = fActing.FileName;
      return;
    case TPending::ConfirmSysRestore:
      if (!yes) {
        fState.visible = true;
        return;
      }
      fState.action = TRestoreAction::StartSysRestore;
      fState.busyText = Translate(kTxtSysRestoring);
      // The worker identifies the point by its sequence number, not by its row or record index.
      fState.actionSequence = fActing.SequenceNumber;
      return;
    case TPending::ConfirmRemoveFiles:
      if (yes) RemoveFiles();
      return;
    case TPending::ConfirmRemovePoints:
      if (yes) RemovePoints();
      return;
  }
}

void TFrmRestorePresenter::OnRegFileImported() {
  fState.action = TRestoreAction::None;
  fState.dialog = Dialog(TDialogKind::Information, Translate(kTxtRestoreComplete));
  fState.closed = true;
}

void TFrmRestorePresenter::OnRegFileImportFailed(const std::wstring& error) {
  fState.action = TRestoreAction::None;
  fState.dialog = Dialog(TDialogKind::Error, error);
  fState.visible = true;
}

void TFrmRestorePresenter::OnFullRestoreClosed() {
  fState.action = TRestoreAction::None;
  fState.closed = true;
}

void TFrmRestorePresenter::OnSysRestoreResult(std::int32_t code) {
  fState.action = TRestoreAction::None;
  // A failed start brings the centre back with the status text; only code 0 leads to the reboot
  // request.
  if (code != 0) {
    fState.dialog = Dialog(TDialogKind::PlainBox, std::wstring(kCannotRestorePoint) + SrStatusText(code));
    fState.visible = true;
    return;
  }
  fState.action = TRestoreAction::Reboot;
}

void TFrmRestorePresenter::OnRemoveClicked() {
  fState.action = TRestoreAction::None;
  // The button rule is checked again here, so a click that arrives while Remove is disabled cannot
  // open the question for the newest restore point.
  if (Selected().empty() || !fState.removeEnabled) return;
  if (fState.page == TRestorePage::Registry) {
    fState.dialog = Dialog(TDialogKind::YesNo, Translate(kTxtRemoveBackup));
    fPending = TPending::ConfirmRemoveFiles;
  } else {
    fState.dialog = Dialog(TDialogKind::YesNo, Translate(kTxtRemoveSysRestore));
    fPending = TPending::ConfirmRemovePoints;
  }
}

void TFrmRestorePresenter::RemoveFiles() {
  std::vector<std::size_t> records;
  for (std::size_t row : fState.regSelected) records.push_back(fState.lstreg[row].record);
  // Sorting through reverse iterators gives descending order, so an erase never shifts a record
  // still to be handled. For records 1 and 4, 4 goes first and 1 stays put; erasing 1 first would
  // have moved 4 to 3.
  std::sort(records.rbegin(), records.rend());
  std::wstring failed;
  for (std::size_t rec : records) {
    if (RemoveFileBackup(fBackDatas[rec], Config().MemCfgFile)) fBackDatas.erase(fBackDatas.begin() + static_cast<std::ptrdiff_t>(rec));
    else failed += (failed.empty() ? L"" : L"\n") + fBackDatas[rec].FileName;
  }
  // A file that cannot be deleted keeps its row, so the list never hides a backup that is still there.
  if (!failed.empty()) fState.dialog = Dialog(TDialogKind::Error, L"These backups could not be removed:\n" + failed);
  // Row numbers no longer match after the erasures, so the selection is emptied before the lists
  // are rebuilt. System rows are refilled too, because their record indices may have shifted.
  fState.regSelected.clear();
  FillRegistryList();
  FillSystemList();
  SetButtons();
}

void TFrmRestorePresenter::RemovePoints() {
  // The restore client is loaded on first need and the outcome is stored, so later removals reuse
  // it; after a failed load the next removal tries again.
  if (!SrClientLoaded()) SetSrClientLoaded(LoadSrClient());
  if (!SrClientLoaded()) {
    fState.dialog = Dialog(TDialogKind::Error,
                     kCannotRemovePoint + SrStatusText(static_cast<std::int32_t>(RestorePoints().LastError())));
    return;
  }
  std::vector<std::size_t> records;
  for (std::size_t row : fState.sysSelected)
    if (row + 1 < fState.lstsys.size()) records.push_back(fState.lstsys[row].record);
  std::sort(records.rbegin(), records.rend());
  for (std::size_t rec : records) {
    // A record is erased only when the system reports 0, so a point that could not be removed
    // stays in the list. The descending order above serves the same purpose as in RemoveFiles.
    const std::uint32_t code = RemoveSysRestorePoint(fBackDatas[rec].SequenceNumber);
    if (code != 0) fState.dialog = Dialog(TDialogKind::Error, kCannotRemovePoint + SrStatusText(static_cast<std::int32_t>(code)));
    else fBackDatas.erase(fBackDatas.begin() + static_cast<std::ptrdiff_t>(rec));
  }
  fState.sysSelected.clear();
  FillRegistryList();
  FillSystemList();
  SetButtons();
}

}  // namespace hw
