/*
 * Creates one Win32 object for each port set here and hands it over as a shared pointer, then
 * connects the message source and the debug sink. The code runs straight through once and keeps no
 * state of its own.
 */
#include "shell/win32/InstallWin32.h"

#include <memory>
#include <string>

#include "backup/win32/Win32RestorePoints.h"
#include "defrag/win32/Win32LiveKeys.h"
#include "registry/win32/Win32Accounts.h"
#include "registry/win32/Win32RegEditor.h"
#include "registry/win32/Win32Registry.h"
#include "scanner/win32/Win32ShellItems.h"
#include "schedule/win32/Win32TaskScheduler.h"
#include "shell/SystemMessage.h"
#include "shell/win32/Win32Http.h"
#include "shell/win32/Win32Messenger.h"
#include "shell/win32/Win32System.h"
#include "tuneup/win32/Win32Tuneup.h"

namespace hw {

void InstallWin32Adapters() {
  SetRegistry(std::make_shared<Win32Registry>());
  SetAccounts(std::make_shared<Win32Accounts>());
  SetRegEditor(std::make_shared<Win32RegEditor>());
  SetLiveKeys(std::make_shared<Win32LiveKeys>());
  SetShellItems(std::make_shared<Win32ShellItems>());
  SetTaskScheduler(std::make_shared<Win32TaskScheduler>());
  SetRestorePoints(std::make_shared<Win32RestorePoints>());
  // Kept in a local because the debug sink below needs the same object as the port.
  auto system = std::make_shared<Win32System>();
  SetSystem(system);
  SetHttp(std::make_shared<Win32Http>());
  // Workers' notices reach the windows only through this one.
  SetMessenger(std::make_shared<Win32Messenger>());
  SetSystemMessageSource(Win32SystemMessage);
  InstallWin32Tuneup();
  // The lambda holds its own reference, so the system object lives at least as long as the sink.
  // Each text gets a line end: "abc" goes out as "abc" plus CR LF.
  SetDebugSink([system](std::wstring_view text) { system->DebugOutput(std::wstring(text) + L"\r\n"); });
  // The file-system port keeps its default, the standard library, which is the real disk here.
}

}  // namespace hw
