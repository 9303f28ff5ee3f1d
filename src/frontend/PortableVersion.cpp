/*
 * Builds a ZIP of the program folder in which the user's settings travel along.
 * MakePortableVersion clears the target name, places the configuration and exclusions beside the
 * program, runs the archiver it was handed and then deletes what it had placed. Copies must
 * precede packing, and the deletions must follow it. FolderArchiver supplies an archiver: the
 * installed one, or a ZIP writer when none is set.
 */
#include "frontend/PortableVersion.h"

#include "shell/FileSystemPort.h"
#include "shell/IniFile.h"
#include "shell/Text.h"
#include "shell/zip/ZipWriter.h"

namespace hw {
namespace {

constexpr wchar_t kPortableConfig[] = L"config.ini";
constexpr wchar_t kExclusionName[] = L"Exclusion.dat";

bool CopyOneFile(const std::wstring& from, const std::wstring& to) {
  Bytes data;
  return FileSystem().ReadFile(from, data) && FileSystem().WriteFile(to, data);
}

TFolderArchiver gArchiver;

}  // namespace

void SetFolderArchiver(TFolderArchiver archiver) { gArchiver = std::move(archiver); }

TFolderArchiver FolderArchiver() {
  if (gArchiver) return gArchiver;
  return [](const std::wstring& folder, const std::wstring& zipFile, const std::wstring& skip, std::wstring& error) {
    zip::TZipWriter writer(zipFile);
    std::vector<std::wstring> leave;
    if (!skip.empty()) leave.push_back(skip);
    if (writer.AddFolder(folder, L"", {}, leave) && writer.Commit()) return true;
    error = writer.Error();
    return false;
  };
}

TPortableResult MakePortableVersion(const TConfig& config, const std::wstring& zipFile,
                                    const TFolderArchiver& archive) {
  TPortableResult r;
  // An old archive must go first; if it cannot be deleted, nothing has been copied yet, so no
  // cleanup is needed.
  if (FileSystem().Exists(zipFile) && !FileSystem().DeleteFile(zipFile)) {
    r.Outcome = TPortableOutcome::DeleteFailed;
    return r;
  }
  const std::wstring& path = config.Path;
  const std::wstring portableConfig = path + kPortableConfig;
  // Only files this command put there are removed afterwards: a file the
  // user already kept beside the program stays.
  auto removeAdded = [&r] {
    for (const auto& f : r.Added) FileSystem().DeleteFile(f);
  };

  // A configuration already in the program folder is packed where it lies, without copying.
  if (!IEquals(ExtractFilePath(config.ConfigFile), path) && FileSystem().Exists(config.ConfigFile)) {
    // Asked before the copy, because afterwards the file exists either way and would be wrongly
    // listed for removal.
    const bool had = FileSystem().Exists(portableConfig);
    if (!CopyOneFile(config.ConfigFile, portableConfig)) {
      removeAdded();
      r.Outcome = TPortableOutcome::CopyFailed;
      return r;
    }
    if (!had) r.Added.push_back(portableConfig);
    const std::wstring exclusions = config.DataPath + kExclusionName;
    const std::wstring target = path + kExclusionName;
    if (FileSystem().Exists(exclusions) && !IEquals(exclusions, target)) {
      const bool hadExclusions = FileSystem().Exists(target);
      if (!CopyOneFile(exclusions, target)) {
        removeAdded();
        r.Outcome = TPortableOutcome::CopyFailed;
        return r;
      }
      if (!hadExclusions) r.Added.push_back(target);
    }
  }
  if (!FileSystem().Exists(portableConfig)) {
    TMemIniFile ini;
    ini.WriteInteger(L"General", L"CheckNewVer", 1);
    if (ini.SaveToFile(portableConfig)) r.Added.push_back(portableConfig);
  }

  std::wstring error;
  // The archive is also the file to skip, since it may lie inside the folder being packed.
  if (!archive || !archive(path, zipFile, zipFile, error)) {
    r.Outcome = TPortableOutcome::PackFailed;
    r.Error = error;
  }
  // Runs after success and after a packing failure alike.
  removeAdded();
  return r;
}

std::wstring ExplorerSelectArguments(const std::wstring& file) { return L"/e, /select, \"" + file + L"\""; }

}  // namespace hw
