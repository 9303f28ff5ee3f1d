#pragma once
// A full registry backup: the registry editor exports the whole registry,
// the export is packed into a ".rbk" archive holding the one entry
// "FullReg.rbk"; a restore extracts that entry into a fresh private folder
// and has the editor import it. The registry editor is started by its full
// path in the Windows folder.
// Thread use: the job functions run on whatever thread calls them (the
// backup worker, or hwcli's main thread); the events they take are called
// on that same thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/Formatting.h"
#include "shell/LangText.h"

namespace hw {

inline constexpr std::wstring_view kFullBackupEntry = L"FullReg.rbk";
inline constexpr std::wstring_view kFullBackupExtension = L".rbk";

inline constexpr TText kTxtCreateBackup{L"Message", L"CreateBackup", L"Create backup file.."};
inline constexpr TText kTxtCompress{L"Message", L"Compress", L"Compressing..."};
inline constexpr TText kTxtExtract{L"Message", L"Extracte", L"Extract..."};
inline constexpr TText kTxtComplete{L"Message", L"Complete", L"Complete"};
inline constexpr TText kTxtRestoreReg{L"Message", L"RestoreReg", L"Restore Registry, this may take a few minutes.."};

// "<computer> <y>-<m>-<d> <h>-<n>-<s>-<ms>", or the date and time alone
// when the computer name is empty.
std::wstring FullBackupBaseName(std::wstring_view computerName, const DateTimeParts& now);
// The base name from the registry's computer name and the local clock.
std::wstring NewFullBackupBaseName();
// `dir` (with a trailing backslash) + `fileName`, with ".rbk" appended
// unless the name already ends in it (any case).
std::wstring FullBackupArchivePath(std::wstring_view dir, std::wstring_view fileName);
// The folder of full backups: `path` when it names an existing folder, else
// "<application data>\Hivewarden\backup\" (created), else the program
// folder + "backup\". Always with a trailing backslash.
std::wstring FullBackupFolder(std::wstring_view path, std::wstring_view programFolder);

struct TFullBackupEvents {
  // Status line: the primary text when not empty, else the secondary.
  std::function<void(const std::wstring& primary, const std::wstring& secondary)> status;
  std::function<void(int percent)> progress;   // 0..100
  std::function<bool()> terminated;            // polled between steps and during (de)compression
};

struct TFullBackupResult {
  bool ok = false;
  bool cancelled = false;
  std::wstring archive;       // the .rbk written or read
  std::wstring error;         // why not, when !ok and !cancelled
  std::uint64_t exportBytes = 0;
};

// Exports and packs. On failure or cancel no archive is left at the target
// (and an older archive of the same name stays as it was).
TFullBackupResult MakeFullBackup(std::wstring_view dir, std::wstring_view fileName, const TFullBackupEvents& events);
// Checks the archive (exactly one entry "FullReg.rbk"), extracts it into a
// new private folder under the temporary folder with its CRC checked, and
// imports only that file; the folder is removed afterwards. Nothing is
// imported when any check fails.
TFullBackupResult RestoreFullBackup(std::wstring_view archive, const TFullBackupEvents& events);

}  // namespace hw
