// Entry point of hivewarden.exe.
#include <windows.h>

#include <exception>
#include <string>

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

int Run(HINSTANCE instance, int showCommand) {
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

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  // Nothing may leave the entry point unreported: a failure is a message and exit code 2.
  std::string what = "unexpected failure";
  try {
    return Run(instance, showCommand);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  MessageBoxA(nullptr, ("Hivewarden stopped: " + what).c_str(), "Hivewarden", MB_ICONERROR | MB_OK);
  return 2;
}
