#include "cleaner/RestoreBackup.h"

#include "cleaner/BackupCheck.h"
#include "shell/Codec.h"
#include "shell/FileSystemPort.h"
#include "shell/SystemMessage.h"
#include "shell/SystemPort.h"

namespace hw {
namespace {
constexpr std::uint32_t kEditorTimeoutMs = 30u * 60u * 1000u;
constexpr int kHidden = 0;   // SW_HIDE
}  // namespace

std::wstring RegEditImportCommand(std::wstring_view file) {
  if (file.empty() || file.find_first_of(L"\"\r\n") != std::wstring_view::npos) return L"";
  return L"regedit.exe /s \"" + std::wstring(file) + L"\"";
}

TRestoreResult RestoreRegBackup(std::wstring_view file) {
  TRestoreResult r;
  const std::wstring command = RegEditImportCommand(file);
  if (command.empty()) {
    r.error = L"The file name cannot be passed to the registry editor: " + std::wstring(file);
    return r;
  }
  Bytes bytes;
  std::uint32_t err = 0;
  if (!FileSystem().ReadFile(file, bytes, &err)) {
    r.error = L"Cannot read \"" + std::wstring(file) + L"\": " + SystemMessage(static_cast<std::int32_t>(err));
    return r;
  }
  const RegFileParse parse = ParseRegText(DecodeText(bytes));
  if (!parse.headerOk) {
    r.error = L"Not a registration file: " + std::wstring(file);
    return r;
  }
  const TRegFileContent content(parse);
  for (const auto& [id, k] : content.Keys()) {
    ++r.keys;
    r.values += k.values.size();
  }
  const std::int64_t code = System().RunHidden(command, kHidden, kEditorTimeoutMs);
  if (code < 0) {
    r.error = L"The registry editor could not be started.";
    return r;
  }
  const std::wstring diff = FindRegistryDifference(content);
  if (!diff.empty()) {
    r.error = L"The registry does not hold the file's content after the import: " + diff;
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace hw
