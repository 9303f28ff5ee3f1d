// Entry point of hivewarden.exe.
#include <windows.h>
#include <commctrl.h>

#include <exception>
#include <string>

#include "backup/SysRestore.h"
#include "shell/Startup.h"
#include "shell/SystemFlags.h"
#include "shell/win32/InstallWin32.h"
#include "ui/kit/Modal.h"
#include "ui/uAutoRun.h"
#include "ui/uMain.h"

namespace {

// Prepares the process, then takes one of the start modes decided from the command line. Each form
// is a local of its case, so it outlives the message loop that serves it, and the loop's result
// becomes the exit code.
int Run(HINSTANCE instance, int showCommand) {
  hw::InstallWin32Adapters();
  hw::PrepareProgramValues();
  hw::InitSrClient();   // System Restore's client library, when this Windows has one
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES |
                                                     ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_DATE_CLASSES};
  InitCommonControlsEx(&controls);
  const auto args = hw::SplitCommandLine(GetCommandLineW());
  switch (hw::DecideStartMode(args)) {
    case hw::StartMode::SecondInstance:
      return 0;
    case hw::StartMode::Unattended: {
      hw::TFrmAutoRun form;
      // A window that cannot be created gives exit code 1, apart from the 2 that an escaped
      // exception gives.
      if (!form.Create(instance, args)) return 1;
      return hw::ui::RunMessageLoop();
    }
    case hw::StartMode::Interactive: {
      hw::TFrmHWD form;
      if (!form.Create(instance, showCommand, args)) return 1;
      return hw::ui::RunMessageLoop();
    }
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  // Nothing may leave the entry point unreported: a failure is a message and exit code 2.
  std::string what = "unexpected failure";
  try {
    return Run(instance, showCommand);
  } catch (const std::exception& e) {
    // The text is copied because the exception object is gone when the box is shown. Anything
    // thrown that is not a std::exception keeps the default text.
    what = e.what();
  } catch (...) {
  }
  MessageBoxA(nullptr, ("Hivewarden stopped: " + what).c_str(), "Hivewarden", MB_ICONERROR | MB_OK);
  return 2;
}
