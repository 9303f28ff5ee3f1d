/*
 * Reads the running program's file version through the system port and formats versions as text.
 */
#include "shell/ProgramVersion.h"

#include "shell/SystemPort.h"

namespace hw {

std::wstring VersionText(const TFixedFileVersion& v) {
  return std::to_wstring(v.Major) + L"." + std::to_wstring(v.Minor) + std::to_wstring(v.Build) + L"." +
         std::to_wstring(v.Revision);
}

std::wstring FullVersionText(const TFixedFileVersion& v) {
  return std::to_wstring(v.Major) + L"." + std::to_wstring(v.Minor) + L"." + std::to_wstring(v.Build) + L"." +
         std::to_wstring(v.Revision);
}

TFixedFileVersion ProgramVersion() {
  SystemPort& system = System();
  TFixedFileVersion v;
  const std::wstring self = system.ProgramFile();
  // Returns a fresh zero version, so nothing a failed FileVersion call may have left in v reaches
  // the caller.
  if (self.empty() || !system.FileVersion(self, v)) return TFixedFileVersion{};
  return v;
}

}  // namespace hw
