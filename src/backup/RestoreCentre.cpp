/*
 * Turns what is on disk and what System Restore reports into one kind of row for display, and
 * previews or removes the files behind such rows. File rows are gathered from two folders and
 * sorted here, with a problem count looked up in the configuration. Restore point rows keep the
 * order they are given in and leave the file name empty, which is how removal recognises that
 * there is nothing to delete.
 */
#include "backup/RestoreCentre.h"

#include <algorithm>
#include <thread>

#include "registry/RegFileReader.h"
#include "registry/RegFileWriter.h"
#include "registry/RegPaths.h"
#include "shell/FileSystemPort.h"
#include "shell/FileUtils.h"
#include "shell/Folders.h"
#include "shell/Language.h"

namespace hw {

// Rows with equal times keep the order they were listed in.
void SortNewestFirst(std::vector<TRestoreData>& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TRestoreData& a, const TRestoreData& b) { return a.CreateTime > b.CreateTime; });
}

std::vector<TRestoreData> ListFileBackups(std::wstring_view path, const TMemIniFile& config) {
  std::vector<TRestoreData> rows;
  FileSystemPort& fs = FileSystem();
  const std::wstring base = IncludeTrailingBackslash(path);
  for (const std::wstring& folder : {base, base + L"Backup\\"}) {
    for (const auto& [pattern, type] : {std::pair{L"*.rbk", bkManual}, std::pair{L"*.reg", bkAuto}}) {
      for (const FileEntry& e : fs.List(folder, pattern)) {
        if (e.isDirectory || e.name == L"." || e.name == L"..") continue;
        TRestoreData r;
        r.BackupType = type;
        r.FileName = folder + e.name;
        // A file without a write time counts as written now, which puts it near the top of the
        // list.
        r.CreateTime = e.lastWriteTime ? FileTimeToLocal(e.lastWriteTime) : NowLocal();
        if (type == bkAuto) {
          r.SequenceNumber = -1;
          // The count is keyed by the bare file name, so equal names in the two folders share one
          // entry; without an entry the count is 0.
          r.Problems = config.ReadInteger(kRestoreDataSection, RestoreDataKey(e.name), 0);
        }
        rows.push_back(std::move(r));
      }
    }
  }
  SortNewestFirst(rows);
  return rows;
}

std::vector<TRestoreData> RestorePointRows(const std::vector<TRestorePointInfo>& points) {
  std::vector<TRestoreData> rows;
  for (const TRestorePointInfo& p : points) {
    TRestoreData r;
    r.CreateTime = p.CreationTime;
    r.BackupType = bkSys;
    r.Dec = p.Description;
    r.SequenceNumber = p.SequenceNumber;
    rows.push_back(std::move(r));
  }
  return rows;
}

std::wstring BackupTypeText(TBackupType type) {
  switch (type) {
    case bkAuto: return Translate(kTxtBkAuto);
    case bkManual: return Translate(kTxtBkManual);
    default: return L"";
  }
}

void TLoadRestorePointThread::Start() {
  // The thread holds copies of both handlers and nothing of this object, which may therefore be
  // destroyed while the listing still runs.
  std::thread([begin = BeginEvent, end = EndEvent] {
    if (begin) begin();
    std::vector<TRestorePointInfo> points;
    ListSysRestorePoints(points);
    if (end) end(std::move(points));
  }).detach();
}

bool RemoveFileBackup(const TRestoreData& row, TMemIniFile& config) {
  if (row.FileName.empty()) return false;
  FileSystemPort& fs = FileSystem();
  if (fs.Exists(row.FileName)) {
    NtDeleteFileForced(row.FileName);   // also read-only files
    // The ordinary delete is tried only when the forced one left the file in place. Success is
    // judged by looking for the file again, so one that was already missing counts as gone.
    if (fs.Exists(row.FileName)) fs.DeleteFile(row.FileName);
  }
  const bool gone = !fs.Exists(row.FileName);
  config.DeleteKey(kRestoreDataSection, RestoreDataKey(ExtractFileName(row.FileName)));
  return gone;
}

TRegFilePreview PreviewRegFile(std::wstring_view path, std::size_t maxLines) {
  TRegFilePreview p;
  Bytes bytes;
  if (!FileSystem().ReadFile(path, bytes)) {
    p.error = L"Cannot read \"" + std::wstring(path) + L"\".";
    return p;
  }
  const RegFileParse parse = ParseRegText(DecodeText(bytes));
  if (!parse.headerOk) {
    p.error = L"\"" + std::wstring(path) + L"\" is not a registration file.";
    return p;
  }
  // Only the lines are limited; the counters run over the whole file. With maxLines 500 and 501
  // operations, 500 lines are kept, truncated is set and the three counters still add up to 501.
  auto add = [&](std::wstring line) {
    if (p.lines.size() < maxLines) p.lines.push_back(std::move(line));
    else p.truncated = true;
  };
  for (const RegFileOp& op : parse.ops) {
    const std::wstring key = RootKeyName(op.root) + (op.key.empty() ? L"" : L"\\" + op.key);
    switch (op.kind) {
      case RegFileOp::CreateKey:
        ++p.keys;
        add(key);
        break;
      case RegFileOp::DeleteKey:
        ++p.deletions;
        // The leading "-" here and the "=-" below follow the way registration files write
        // deletions.
        add(L"-" + key);
        break;
      case RegFileOp::SetValue:
        ++p.values;
        add(L"    " + RegValueLine(op.name, op.type, op.data.data(), op.data.size()));
        break;
      case RegFileOp::DeleteValue:
        ++p.deletions;
        add(L"    " + RegValueNamePart(op.name) + L"=-");
        break;
    }
  }
  p.ok = true;
  return p;
}

}  // namespace hw
