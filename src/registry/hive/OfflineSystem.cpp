/*
 * Swaps the offline drive's two-character prefix for the root folder, whose closing separator the
 * constructor ensures, so Map can simply join the two strings.
 */
#include "registry/hive/OfflineSystem.h"

#include "shell/Text.h"

namespace hw::hive {

OfflineSystem::OfflineSystem(std::shared_ptr<SystemPort> real, std::wstring_view systemDrive, std::wstring_view root)
    : fReal(std::move(real)), fDrive(systemDrive.substr(0, 2)), fRoot(root) {
  if (!fRoot.empty() && fRoot.back() != L'\\' && fRoot.back() != L'/') fRoot += L'\\';
}

std::wstring OfflineSystem::Map(std::wstring_view path) const {
  // Relative and UNC paths, and any path when the root is empty, come back unchanged.
  if (fRoot.empty() || path.size() < 2 || !IEquals(path.substr(0, 2), fDrive)) return std::wstring(path);
  std::wstring_view rest = path.substr(2);
  if (!rest.empty() && (rest[0] == L'\\' || rest[0] == L'/')) rest.remove_prefix(1);
  return fRoot + std::wstring(rest);
}

std::wstring OfflineSystem::QueryDosDevice(std::wstring_view drive) {
  // A root without a drive letter, such as a UNC folder, leaves the query on the original drive.
  if (drive.size() >= 2 && IEquals(drive.substr(0, 2), fDrive) && fRoot.size() >= 2 && fRoot[1] == L':')
    return fReal->QueryDosDevice(fRoot.substr(0, 2));
  return fReal->QueryDosDevice(drive);
}

}  // namespace hw::hive
