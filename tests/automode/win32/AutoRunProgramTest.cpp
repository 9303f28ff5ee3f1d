// hivewarden.exe -a driven as the scheduler starts it, on the prefix's own
// registry: start-up entries planted (a program that is gone, one on a
// drive that is not there, one that is), the user's categories narrowed to
// the start-up entries, then the run: no main window, the tray icon, the
// notice, the end by itself, the safe entry gone with a verified backup
// and its "RestoreData" record, and hwcli restore bringing it back. A
// start while another instance holds the program's mutex cleans nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "cleaner/CleanRecord.h"
#include "registry/MemoryRegistry.h"
#include "registry/RegFileReader.h"
#include "scanner/CheckTypeManager.h"
#include "shell/ConfigFolders.h"
#include "shell/IniFile.h"
#include "shell/Startup.h"
#include "shell/SystemPort.h"
#include "shell/win32/InstallWin32.h"
#include "ui/uNotice.h"
#include "ui/uTrayIcon.h"

using namespace hw;

namespace {

constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kGone[] = L"HwAutoProbeGone", kUsb[] = L"HwAutoProbeUsb", kHere[] = L"HwAutoProbeHere";
constexpr wchar_t kGoneData[] = L"\"C:\\HwAutoProbe\\gone.exe\" /min";

std::wstring ProgramFolder() {
  wchar_t buf[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf);
  return p.substr(0, p.find_last_of(L'\\') + 1);
}

bool ReadRun(const wchar_t* name, std::wstring* data = nullptr) {
  wchar_t buf[512] = {};
  DWORD size = sizeof buf;
  if (RegGetValueW(HKEY_CURRENT_USER, kRun, name, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS) return false;
  if (data) *data = buf;
  return true;
}

void SetRun(const wchar_t* name, const std::wstring& data) {
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRun, name, REG_SZ, data.c_str(),
                            static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

std::set<std::wstring> FilesIn(const std::wstring& folder) {
  std::set<std::wstring> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(folder), ec))
    out.insert(e.path().filename().wstring());
  return out;
}

struct TWatch {
  bool tray = false, notice = false, main = false;
};

// Runs a program of the build and waits for its end, noting which of the
// program's windows appeared meanwhile. -1: it did not end in time.
DWORD RunProgram(const std::wstring& commandLine, DWORD timeoutMs, TWatch* watch = nullptr) {
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  std::wstring line = commandLine;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0xFFFFFFFE;
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  DWORD code = 0xFFFFFFFF;
  while (GetTickCount64() < end) {
    if (watch) {
      watch->tray |= FindWindowW(kTrayWindowClass, nullptr) != nullptr;
      watch->notice |= FindWindowW(kNoticeWindowClass, nullptr) != nullptr;
      watch->main |= FindWindowW(kMainWindowClass, nullptr) != nullptr;
    }
    if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) {
      GetExitCodeProcess(pi.hProcess, &code);
      break;
    }
  }
  if (code == 0xFFFFFFFF) TerminateProcess(pi.hProcess, 9);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

class AutoRunProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallWin32Adapters();
    program = ProgramFolder();
    data = DataFolderIn(System().SpecialFolder(kCsidlAppData));
    ASSERT_FALSE(data.empty());
    CreateDirectoryW(data.c_str(), nullptr);
    configFile = data + L"Config.ini";
    hadConfig = oldConfig.LoadFromFile(configFile);
    backups = data + L"Backup\\";

    // The user ticked only the start-up entries.
    TMemIniFile ini;
    if (hadConfig) ini = oldConfig;
    TCheckTypeManager table;
    for (int i = 0; i < table.GetCount(); ++i)
      ini.WriteBool(L"Type", table.GetEntry(i).Section, table.GetEntry(i).ScanID == _Startup);
    ini.EraseSection(kRestoreDataSection);
    ASSERT_TRUE(ini.SaveToFile(configFile));

    usbAbsent = GetDriveTypeW(L"Q:\\") == DRIVE_NO_ROOT_DIR;
    SetRun(kGone, kGoneData);
    SetRun(kUsb, L"Q:\\HwAutoProbe\\usbtool.exe");
    SetRun(kHere, L"\"" + program + L"hivewarden.exe\" /tray");
    before = FilesIn(backups);
  }
  void TearDown() override {
    for (const wchar_t* n : {kGone, kUsb, kHere}) RegDeleteKeyValueW(HKEY_CURRENT_USER, kRun, n);
    for (const std::wstring& f : FilesIn(backups))
      if (!before.count(f)) DeleteFileW((backups + f).c_str());
    if (hadConfig) oldConfig.SaveToFile(configFile);
    else DeleteFileW(configFile.c_str());
  }
  std::wstring Program(const wchar_t* exe, const std::wstring& args) {
    return L"\"" + program + exe + L"\" " + args;
  }

  std::wstring program, data, configFile, backups;
  TMemIniFile oldConfig;
  bool hadConfig = false, usbAbsent = false;
  std::set<std::wstring> before;
};

TEST_F(AutoRunProgram, SecondStartWhileOneRunsCleansNothing) {
  // This process stands in for the instance that runs.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutexName);
  ASSERT_NE(mutex, nullptr);
  TWatch watch;
  EXPECT_EQ(RunProgram(Program(L"hivewarden.exe", L"-a"), 30000, &watch), 0u);
  CloseHandle(mutex);
  EXPECT_FALSE(watch.tray);
  EXPECT_TRUE(ReadRun(kGone));
  EXPECT_EQ(FilesIn(backups), before);
}

TEST_F(AutoRunProgram, CleansTheSafeEntryShowsTheNoticeEndsAndRestores) {
  TWatch watch;
  EXPECT_EQ(RunProgram(Program(L"hivewarden.exe", L"-a"), 180000, &watch), 0u) << "did not end by itself";
  EXPECT_FALSE(watch.main);
  EXPECT_TRUE(watch.tray);
  EXPECT_TRUE(watch.notice);

  EXPECT_FALSE(ReadRun(kGone));
  if (usbAbsent) EXPECT_TRUE(ReadRun(kUsb));
  EXPECT_TRUE(ReadRun(kHere));

  // One new backup, holding the removed entry byte for byte.
  std::vector<std::wstring> made;
  for (const std::wstring& f : FilesIn(backups))
    if (!before.count(f)) made.push_back(f);
  ASSERT_EQ(made.size(), 1u);
  const std::wstring backup = backups + made[0];
  MemoryRegistry copy;
  ASSERT_TRUE(LoadRegFile(copy, backup).Ok());
  RegHandle key = 0;
  ASSERT_EQ(copy.OpenKey(HKEY_CURRENT_USER_, kRun, regaccess::Read, key), 0);
  std::uint32_t type = 0;
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(copy.ReadValue(key, kGone, type, bytes), 0);
  const std::wstring gone = kGoneData;
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(kGoneData),
                                             reinterpret_cast<const std::uint8_t*>(kGoneData) + (gone.size() + 1) * 2));

  // Recorded for the restore centre under the backup's name.
  TMemIniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(configFile));
  const std::wstring name = RestoreDataKey(made[0]);
  EXPECT_GE(ini.ReadInteger(kRestoreDataSection, name, 0), 1) << "no RestoreData for " << std::string(name.begin(), name.end());
  EXPECT_TRUE(ini.ValueExists(L"General", L"LastCheck"));

  EXPECT_EQ(RunProgram(Program(L"hwcli.exe", L"restore \"" + backup + L"\""), 120000), 0u);
  std::wstring restored;
  ASSERT_TRUE(ReadRun(kGone, &restored));
  EXPECT_EQ(restored, gone);
}

}  // namespace
