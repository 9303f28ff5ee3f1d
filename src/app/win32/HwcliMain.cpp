// hwcli.exe: scans the registry from the console through the scanner facade.
#include <windows.h>
#include <objbase.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/hwcli/HwcliCore.h"
#include "app/win32/HwcliSystem.h"
#include "registry/UserList.h"
#include "registry/win32/Win32Registry.h"
#include "scanner/EnvironmentStrings.h"
#include "scanner/ScannerFacade.h"
#include "shell/SystemFlags.h"

namespace {

BOOL WINAPI OnConsoleControl(DWORD type) {
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) {
    hw::cli::RequestStop();
    return TRUE;   // the scan ends by itself and the report is still written
  }
  return FALSE;
}

void InstallPorts() {
  hw::SetRegistry(std::make_shared<hw::Win32Registry>());
  auto sys = std::make_shared<hw::HwcliSystem>();
  hw::SetSystem(sys);
  hw::SystemFlags f;
  bool wow = false;
  sys->IsWow64Process(wow);
  f.isWin64 = wow || sys->Is64BitProcess();
  f.fileRedirection = wow;
  f.isAdmin = sys->IsAdministrator();
  const hw::OsVersion v = sys->Version();
  f.major = v.major;
  f.minor = v.minor;
  f.build = v.build;
  hw::SetFlags(f);

  wchar_t name[256];
  DWORD size = 256;
  std::wstring user = GetUserNameW(name, &size) ? name : L"";
  hw::SetCurrentUserName(user);
  hw::UserList() = {hw::TUserInfo{true, user, L"", sys->GetEnv(L"USERPROFILE"), true}};
  hw::CreateEnvironmentStrings();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  hw::cli::TCliOptions options;
  std::wstring error;
  if (!hw::cli::ParseArgs(args, options, error)) {
    std::wcerr << error << L"\n" << hw::cli::Usage() << L"\n";
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  InstallPorts();
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);

  const bool jsonToStdout = options.json && options.jsonTarget == L"-";
  std::ostream& human = jsonToStdout ? std::cerr : std::cout;
  const hw::cli::TCliResult result = hw::cli::RunScan(options, std::cerr);
  hw::cli::WriteText(result, human);
  int rc = 0;
  if (options.json) {
    if (jsonToStdout) {
      hw::cli::WriteJson(result, options.level, std::cout);
    } else {
      std::ofstream file(std::filesystem::path(options.jsonTarget), std::ios::binary);
      hw::cli::WriteJson(result, options.level, file);
      file.close();
      if (!file) {
        std::wcerr << L"cannot write " << options.jsonTarget << L"\n";
        rc = 1;
      }
    }
  }
  std::cout.flush();
  hw::FreeScanner();
  hw::ClearEnvironmentStrings();
  CoUninitialize();
  return rc;
}
