/*
 * Makes and restores full registry backups by running the registry editor and keeping its export
 * as the single entry of a zip archive. A backup exports to the temporary folder, checks the
 * result and compresses it; a restore checks the archive, extracts it to a new folder, checks the
 * file and imports it. Both report through TFullBackupEvents and poll its terminated callback
 * between steps and during zip work. Failure and cancellation are kept apart in the result, so a
 * cancelled job carries no error text.
 */
#include "backup/FullBackup.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

#include "registry/RegEditCommand.h"
#include "registry/RegPaths.h"
#include "shell/Codec.h"
#include "shell/ConfigFolders.h"
#include "shell/DateTime.h"
#include "shell/FileSystemPort.h"
#include "shell/FileUtils.h"
#include "shell/Folders.h"
#include "shell/Language.h"
#include "shell/Processes.h"
#include "shell/StdFileSystem.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"
#include "shell/zip/ZipReader.h"
#include "shell/zip/ZipWriter.h"

namespace hw {
namespace {

constexpr int kHidden = 0;   // SW_HIDE

void Status(const TFullBackupEvents& ev, const std::wstring& primary, const std::wstring& secondary) {
  // The callbacks are optional, and a terminated job sends no more status, as its window may
  // already be closed.
  if (ev.status && !(ev.terminated && ev.terminated())) ev.status(primary, secondary);
}

bool Terminated(const TFullBackupEvents& ev) { return ev.terminated && ev.terminated(); }

// Runs the registry editor with 64-bit redirection off, so a 32-bit
// process on 64-bit Windows reaches the native editor and registry.
std::int64_t RunRegEdit(const std::wstring& command) {
  DisableWow64Redirection();
  // Callers treat only a negative code as a failed start. Redirection is a setting of the calling
  // thread, so it is restored right after the run, before other file access.
  const std::int64_t code = RunHiddenPumping(command, kHidden);
  RevertWow64Redirection();
  return code;
}

// The first bytes of a registration file as the editor writes it.
bool LooksLikeRegistrationFile(std::wstring_view path) {
  zip::THostFile f(HostPath(path), "rb");
  if (!f) return false;
  // The longer signature has 36 characters, which in UTF-16 is 72 bytes plus 2 for the byte order
  // mark, so 96 bytes hold it in full.
  std::uint8_t head[96] = {};
  const std::size_t n = std::fread(head, 1, sizeof head, f.get());
  const std::wstring text = DecodeText(head, n);
  return IStartsWith(text, L"Windows Registry Editor Version 5.00") || IStartsWith(text, L"REGEDIT4");
}

// The bar's position, done / total x 100 rounded, reported when it moves;
// a terminated job stops the (de)compression at its next buffer.
zip::TZipProgress ProgressOf(const TFullBackupEvents& ev) {
  // The callback keeps a reference to ev, so it must not outlive the caller's events. Starting
  // last at -1 lets 0 percent be reported; 1 of 3 gives 33 and 2 of 3 gives 67. An empty total
  // counts as 100 rather than dividing by zero.
  return [&ev, last = -1](std::uint64_t done, std::uint64_t total) mutable {
    if (Terminated(ev)) return false;
    const int percent =
        total ? static_cast<int>(std::lround(100.0 * static_cast<double>(done) / static_cast<double>(total))) : 100;
    if (percent != last && ev.progress) ev.progress(percent);
    last = percent;
    return true;
  };
}

std::wstring NewPrivateFolder() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  const std::wstring base = GetTempFolder() + L"Hivewarden-restore-";
  // A name that is taken or cannot be created costs one attempt; after 20 the empty result tells
  // the caller to give up.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const unsigned tag = rd() ^ (counter.fetch_add(1) * 2654435761u) ^
                         static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Eight hex digits and the terminator.
    wchar_t hex[9];
    swprintf(hex, 9, L"%08x", tag);
    const std::wstring folder = base + hex;
    std::error_code ec;
    // create_directory is false when the name exists: never reuse a folder.
    if (std::filesystem::create_directory(HostPath(folder), ec) && !ec) return folder + L"\\";
  }
  return L"";
}

}  // namespace

std::wstring FullBackupBaseName(std::wstring_view computerName, const DateTimeParts& now) {
  const std::wstring stamp = FormatDateTimeParts(L"-", L"-", now);
  // Without a computer name the stamp stands alone, with no leading space.
  return computerName.empty() ? stamp : std::wstring(computerName) + L" " + stamp;
}

std::wstring NewFullBackupBaseName() {
  DateTimeParts t;
  DecodeDateTime(NowLocal(), t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
  return FullBackupBaseName(GetRegistryComputerName(), t);
}

std::wstring FullBackupArchivePath(std::wstring_view dir, std::wstring_view fileName) {
  const std::wstring base = IncludeTrailingBackslash(dir) + std::wstring(fileName);
  // A name that already ends in the extension is left as it is, so names picked from existing
  // archives are not given it twice.
  return IEndsWith(fileName, kFullBackupExtension) ? base : base + std::wstring(kFullBackupExtension);
}

std::wstring FullBackupFolder(std::wstring_view path, std::wstring_view programFolder) {
  FileSystemPort& fs = FileSystem();
  // The given folder wins if it exists, then the backup folder under the application data, which
  // is created when needed, and last the one under the program folder. That last one is not
  // created here; MakeFullBackup creates a missing target.
  if (!path.empty() && fs.IsDirectory(path)) return IncludeTrailingBackslash(path);
  const std::wstring data = DataFolderIn(System().SpecialFolder(kCsidlAppData));
  if (!data.empty()) {
    const std::wstring folder = data + L"backup\\";
    if (fs.IsDirectory(folder) || (fs.CreateDirectories(folder) && fs.IsDirectory(folder))) return folder;
  }
  return IncludeTrailingBackslash(programFolder) + L"backup\\";
}

TFullBackupResult MakeFullBackup(std::wstring_view dir, std::wstring_view fileName, const TFullBackupEvents& ev) {
  TFullBackupResult r;
  r.archive = FullBackupArchivePath(dir, fileName);
  FileSystemPort& fs = FileSystem();
  if (!fs.IsDirectory(dir) && !fs.CreateDirectories(dir)) {
    r.error = L"Cannot create the folder \"" + std::wstring(dir) + L"\".";
    return r;
  }
  const std::wstring exportPath = GetTempFolder() + std::wstring(kFullBackupEntry);
  // The export name is fixed, so a leftover from an earlier run has to go first; otherwise it
  // could pass the checks below as the new export.
  if (fs.Exists(exportPath)) DeleteFileForced(exportPath);
  const std::wstring command = RegEditFileCommand(L"/e", exportPath);
  if (command.empty()) {
    r.error = L"The temporary folder's name cannot be passed to the registry editor.";
    return r;
  }
  Status(ev, Translate(kTxtCreateBackup), L"");
  // The export runs to its end once started: the editor offers no way to stop it.
  if (RunRegEdit(command) < 0) {
    r.error = L"The registry editor could not be started.";
    return r;
  }
  // A cancel requested during the export takes effect here, before any archive is written.
  if (Terminated(ev)) {
    r.cancelled = true;
    return r;
  }
  const std::int64_t size = fs.FileSize(exportPath);
  // The editor's exit code is not relied on for success; the file must exist, have content and
  // begin like a registration file.
  if (size <= 0 || !LooksLikeRegistrationFile(exportPath)) {
    r.error = L"The registry editor wrote no export.";
    return r;
  }
  r.exportBytes = static_cast<std::uint64_t>(size);
  Status(ev, L"", Translate(kTxtCompress));
  const bool ok = zip::ZipOneFile(r.archive, kFullBackupEntry, exportPath, ProgressOf(ev), r.error, &r.cancelled);
  r.ok = ok;
  // Stopping the compression may leave an error text, which is dropped so that a cancel is not
  // shown as a failure.
  if (r.cancelled) r.error.clear();
  return r;
}

TFullBackupResult RestoreFullBackup(std::wstring_view archive, const TFullBackupEvents& ev) {
  TFullBackupResult r;
  r.archive = archive;
  if (archive.empty()) {
    r.error = L"No backup file was given.";
    return r;
  }
  if (Terminated(ev)) return r.cancelled = true, r;
  Status(ev, L"", Translate(kTxtExtract));
  zip::TZipReader zip;
  if (!zip.Open(archive)) {
    r.error = zip.Error();
    return r;
  }
  // Any other archive is refused before extraction, including one that holds the right entry
  // beside others.
  if (zip.Entries().size() != 1 || zip.Entries()[0].name != kFullBackupEntry) {
    r.error = L"\"" + std::wstring(archive) + L"\" is not a full registry backup: it must hold exactly one entry \"" +
              std::wstring(kFullBackupEntry) + L"\".";
    return r;
  }
  const std::wstring folder = NewPrivateFolder();
  if (folder.empty()) {
    r.error = L"Cannot create a folder for the extraction in \"" + GetTempFolder() + L"\".";
    return r;
  }
  const std::wstring extracted = folder + std::wstring(kFullBackupEntry);
  const bool extractedOk = zip.Extract(zip.Entries()[0], extracted, ProgressOf(ev));
  // Called on every exit from here on. The error_code overload keeps a failed deletion from
  // throwing and replacing the real result.
  auto cleanUp = [&] {
    std::error_code ec;
    std::filesystem::remove_all(HostPath(folder), ec);
  };
  if (!extractedOk) {
    r.cancelled = zip.Cancelled();
    if (!r.cancelled) r.error = zip.Error();
    cleanUp();
    return r;
  }
  r.exportBytes = zip.Entries()[0].size;
  if (!LooksLikeRegistrationFile(extracted)) {
    r.error = L"\"" + std::wstring(archive) + L"\" does not hold a registration file.";
    cleanUp();
    return r;
  }
  // The last point where a cancel counts: once the import starts, it runs to its end.
  if (Terminated(ev)) {
    cleanUp();
    return r.cancelled = true, r;
  }
  Status(ev, Translate(kTxtRestoreReg), Translate(kTxtComplete));
  const std::wstring command = RegEditFileCommand(L"/s", extracted);
  // An empty command means the path could not be passed to the editor; -1 sends that case down the
  // same error path as a failed start.
  const std::int64_t code = command.empty() ? -1 : RunRegEdit(command);
  // The folder is removed only after the editor has returned, since it reads the extracted file
  // during the import.
  cleanUp();
  if (code < 0) {
    r.error = L"The registry editor could not be started.";
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace hw
