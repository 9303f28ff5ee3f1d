/*
 * Runs a command line through the Win32 helper and returns the helper's result unchanged.
 */
#include "app/win32/HwcliProcess.h"

#include "shell/win32/Win32Process.h"

namespace hw {

std::int64_t HwcliProcessSystem::RunHidden(std::wstring_view commandLine, int showMode, std::uint32_t timeoutMs) {
  return Win32RunAndWait(commandLine, showMode, timeoutMs);
}

}  // namespace hw
