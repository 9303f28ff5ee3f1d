// hwcli.exe: scans and cleans the registry from the console through the
// scanner and cleaner facades, and restores a clean's backup.
#include <windows.h>
#include <objbase.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/hwcli/HwcliCore.h"
#include "app/hwcli/HwcliClean.h"
#include "app/hwcli/HwcliHive.h"
#include "app/hwcli/HwcliTuneup.h"
#include "cleaner/CleanerFacade.h"
#include "scanner/EnvironmentStrings.h"
#include "scanner/ScannerFacade.h"
#include "shell/SystemFlags.h"
#include "shell/win32/InstallWin32.h"
#include "shell/win32/Win32System.h"

namespace {

BOOL WINAPI OnConsoleControl(DWORD type) {
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) {
    hw::cli::RequestStop();
    return TRUE;   // the scan ends by itself and the report is still written
  }
  return FALSE;
}

void InstallPorts() {
  hw::InstallWin32Adapters();
  hw::PrepareProgramValues();
  hw::CreateEnvironmentStrings();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  if (hw::cli::IsTuneupCommand(args)) {
    hw::cli::TTuneupRequest tuneup;
    std::wstring error;
    if (!hw::cli::ParseTuneup(args, tuneup, error)) {
      std::wcerr << error << L"\n" << hw::cli::TuneupUsage() << L"\n";
      return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    InstallPorts();
    const int rc = hw::cli::RunTuneup(tuneup, std::cout, std::cerr);
    std::cout.flush();
    CoUninitialize();
    return rc;
  }
  hw::cli::TCliRequest request;
  std::wstring error;
  hw::cli::TCliOffline offline;
  if (!hw::cli::TakeOfflineArgs(args, offline, error) || !hw::cli::ParseCommand(args, request, error)) {
    std::wcerr << error << L"\n" << hw::cli::CommandUsage() << L"\n";
    return 2;
  }
  const hw::cli::TCliOptions& options = request.scan;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  InstallPorts();
  if (offline.Active() && !hw::cli::InstallOffline(offline, std::make_shared<hw::Win32System>(), error)) {
    std::wcerr << error << L"\n";
    return 2;
  }
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);

  int rc = 0;
  if (request.command == hw::cli::TCliCommand::Version) {
    rc = hw::cli::WriteVersion(std::cout);
  } else if (request.command == hw::cli::TCliCommand::Restore) {
    rc = hw::cli::RunRestore(request.restoreFile, std::cout);
  } else if (request.command == hw::cli::TCliCommand::Clean) {
    const hw::cli::TCliCleanResult result = hw::cli::RunClean(request, std::cerr);
    hw::cli::WriteText(result.scan, std::cout);
    rc = hw::cli::WriteCleanText(result, std::cout);
  } else {
    const bool jsonToStdout = options.json && options.jsonTarget == L"-";
    std::ostream& human = jsonToStdout ? std::cerr : std::cout;
    const hw::cli::TCliResult result = hw::cli::RunScan(options, std::cerr);
    hw::cli::WriteText(result, human);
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
    if (!request.reportFile.empty() && !hw::cli::WriteReport(result, request.reportFile, error)) {
      std::wcerr << error << L"\n";
      rc = 1;
    }
  }
  std::cout.flush();
  hw::FreeCleaner();
  hw::FreeScanner();
  hw::ClearEnvironmentStrings();
  CoUninitialize();
  return rc;
}
