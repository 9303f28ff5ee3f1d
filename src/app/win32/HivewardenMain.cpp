// Entry point of hivewarden.exe.
#include <windows.h>

#include "shell/Startup.h"
#include "shell/SystemFlags.h"
#include "shell/win32/InstallWin32.h"
#include "ui/uAutoRun.h"
#include "ui/uMain.h"

namespace {

int RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  hw::InstallWin32Adapters();
  hw::PrepareProgramValues();
  switch (hw::DecideStartMode(hw::SplitCommandLine(GetCommandLineW()))) {
    case hw::StartMode::SecondInstance:
      return 0;
    case hw::StartMode::Unattended: {
      hw::TFrmAutoRun form;
      if (!form.Create(instance)) return 1;
      return RunMessageLoop();
    }
    case hw::StartMode::Interactive: {
      hw::TFrmHWD form;
      if (!form.Create(instance, showCommand)) return 1;
      return RunMessageLoop();
    }
  }
  return 0;
}
