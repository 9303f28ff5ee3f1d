// hwcli.exe: scans and cleans the registry from the console through the
// scanner and cleaner facades, and restores a clean's backup.
#include <windows.h>
#include <objbase.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/hwcli/HwcliCore.h"
#include "app/hwcli/HwcliBackup.h"
#include "app/hwcli/HwcliClean.h"
#include "app/hwcli/HwcliHive.h"
#include "app/hwcli/HwcliTuneup.h"
#include "cleaner/CleanerFacade.h"
#include "backup/SysRestore.h"
#include "scanner/EnvironmentStrings.h"
#include "scanner/ScannerFacade.h"
#include "shell/Config.h"
#include "shell/DateTime.h"
#include "shell/SystemFlags.h"
#include "shell/win32/InstallWin32.h"
#include "shell/win32/Win32System.h"

namespace {

// Windows calls this on a thread of its own, so it only asks for the stop. TRUE keeps the default
// handler from ending the process; other events, such as closing the console, return FALSE and get
// the default handling.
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
  hw::InitSrClient();
  hw::CreateEnvironmentStrings();
}

// The one-line progress is for a person watching: a log file or a pipe
// would receive hundreds of lines after the results.
bool ErrorStreamIsConsole() {
  DWORD mode = 0;
  // The call succeeds only for a console handle, so its success is the answer and the mode itself
  // is not used.
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != FALSE;
}

std::wstring ProgramFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf, n);
  // For C:\Tools\hwcli.exe the last separator is at index 8, so the first 9 characters, C:\Tools\,
  // are kept. Without a separator, npos + 1 wraps to 0 and the result is empty.
  return p.substr(0, p.find_last_of(L"\\/") + 1);
}

// The user's settings as the program keeps them (configuration, exclusion
// file, folders); none with --no-config, for a restore, or for the hive
// files of another installation.
std::shared_ptr<hw::TConfig> LoadSettings(hw::cli::TCliRequest& request, bool offline) {
  if (request.noConfig || offline || request.command == hw::cli::TCliCommand::Restore) return nullptr;
  hw::TConfigEnvironment env;
  env.ProgramFolder = ProgramFolder();
  auto config = std::make_shared<hw::TConfig>(env);
  config->loadconfig();
  hw::cli::ApplySettings(*config, request);
  return config;
}

int Run(std::vector<std::wstring> args) {
  // Tuneup has its own parser and returns from this block, so it never gets the settings, the
  // offline hives or the Ctrl+C handler set up further down.
  if (hw::cli::IsTuneupCommand(args)) {
    hw::cli::TTuneupRequest tuneup;
    std::wstring error;
    if (!hw::cli::ParseTuneup(args, tuneup, error)) {
      std::wcerr << error << L"\n" << hw::cli::TuneupUsage() << L"\n";
      return 2;
    }
    InstallPorts();
    const int rc = hw::cli::RunTuneup(tuneup, std::cout, std::cerr);
    std::cout.flush();
    return rc;
  }
  hw::cli::TCliRequest request;
  std::wstring error;
  hw::cli::TCliOffline offline;
  // The first parser that fails keeps the next from running, and error holds its message. Ports
  // are installed only after this, so a usage error leaves the system untouched.
  if (!hw::cli::TakeOfflineArgs(args, offline, error) || !hw::cli::ParseCommand(args, request, error)) {
    std::wcerr << error << L"\n" << hw::cli::CommandUsage() << L"\n";
    return 2;
  }
  InstallPorts();
  // Comes after InstallPorts, so that the standard adapters cannot replace what the offline setup
  // installs.
  if (offline.Active() && !hw::cli::InstallOffline(offline, std::make_shared<hw::Win32System>(), error)) {
    std::wcerr << error << L"\n";
    return 2;
  }
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  // Loading the settings may still change the request, so the scan options are used only after
  // this.
  const std::shared_ptr<hw::TConfig> config = LoadSettings(request, offline.Active());
  const hw::cli::TCliOptions& options = request.scan;
  // A stream without a buffer drops whatever is written to it, so the scan can report progress
  // without asking whether somebody watches.
  std::ostream noProgress(nullptr);
  std::ostream& progress = ErrorStreamIsConsole() ? std::cerr : noProgress;

  int rc = 0;
  if (request.command == hw::cli::TCliCommand::Backup) {
    rc = hw::cli::RunFullBackup(request.restoreFile, std::cout, std::cerr);
  } else if (request.command == hw::cli::TCliCommand::Backups) {
    rc = hw::cli::RunBackups(request, std::cout);
  } else if (request.command == hw::cli::TCliCommand::Version) {
    rc = hw::cli::WriteVersion(std::cout);
  } else if (request.command == hw::cli::TCliCommand::Restore) {
    rc = hw::cli::RunRestore(request.restoreFile, std::cout);
  } else if (request.command == hw::cli::TCliCommand::Clean) {
    const hw::cli::TCliCleanResult result = hw::cli::RunClean(request, progress, config.get(), hw::NowLocal());
    hw::cli::WriteText(result.scan, std::cout);
    rc = hw::cli::WriteCleanText(result, std::cout);
  } else {
    // When the JSON goes to standard output, the readable text moves to the error stream, so that
    // a program reading the output gets JSON alone.
    const bool jsonToStdout = options.json && options.jsonTarget == L"-";
    std::ostream& human = jsonToStdout ? std::cerr : std::cout;
    const hw::cli::TCliResult result = hw::cli::RunScan(options, progress);
    hw::cli::WriteText(result, human);
    if (options.json) {
      if (jsonToStdout) {
        hw::cli::WriteJson(result, options.level, std::cout);
      } else {
        std::ofstream file(std::filesystem::path(options.jsonTarget), std::ios::binary);
        hw::cli::WriteJson(result, options.level, file);
        // Closing flushes the last buffered bytes, so the test comes after it and catches a full
        // disk as well as a file that could not be opened.
        file.close();
        if (!file) {
          std::wcerr << L"cannot write " << options.jsonTarget << L"\n";
          rc = 1;
        }
      }
    }
    // Tried even when the JSON file failed; either failure alone makes the exit code 1.
    if (!request.reportFile.empty() && !hw::cli::WriteReport(result, request.reportFile, error)) {
      std::wcerr << error << L"\n";
      rc = 1;
    }
  }
  std::cout.flush();
  return rc;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Stays 2 when Run throws, since the assignment below is then never made.
  int rc = 2;
  // Nothing may leave the entry point unreported: a failure is a message and exit code 2.
  try {
    rc = Run(std::vector<std::wstring>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "hwcli: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "hwcli: unexpected failure\n";
  }
  std::cout.flush();
  // The teardown also runs after a failed command. Its own try block keeps an exception here from
  // changing the exit code or skipping CoUninitialize, and it comes before that call so that COM
  // is still available to it.
  try {
    hw::FreeCleaner();
    hw::FreeScanner();
    hw::ClearEnvironmentStrings();
  } catch (...) {
  }
  CoUninitialize();
  return rc;
}
