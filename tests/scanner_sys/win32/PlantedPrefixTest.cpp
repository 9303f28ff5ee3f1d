// hwcli.exe on the Wine prefix's own registry: broken entries planted across
// the software, start-up, service and history categories are reported with
// their reasons, and whatever else it reports of those kinds names a file
// that is really missing.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/Codec.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

// Both tests take the same road: plant registry values, run hwcli.exe as a child process with its
// JSON on standard output, check that the report finished, turn it into Result rows and compare
// these with what was planted. The helpers that write and delete take a registry view, so one path
// can address the 64-bit or the 32-bit branch. Planting must come before the run, and the status
// check before the rows are read, since a broken report simply yields no rows. The registry and
// the Windows folder are shared state that outlives the process, so each fixture's TearDown
// removes what its test planted.
std::wstring ModuleFolder() {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf, n);
  // The separator stays in the result, so a file name can be appended directly: C:\out\tests.exe
  // gives C:\out\. Without a separator, npos + 1 wraps to 0 and the result is empty.
  return p.substr(0, p.find_last_of(L"\\/") + 1);
}

// Runs the program and returns its standard output.
std::string RunProgram(const std::wstring& commandLine) {
  // TRUE makes both pipe ends inheritable; the child needs this only for the write end.
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return {};
  // The read end is taken back out of inheritance, so that the child does not hold a handle to the
  // end this process reads from.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  // Error output goes to the test's own stream, so it cannot mix with the JSON captured from the
  // pipe.
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into its command line buffer, so it gets a modifiable copy and not
  // the caller's const string.
  std::wstring cmd = commandLine;
  const BOOL ok = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  // This must happen before the read loop. While this process still holds a write end, the pipe
  // never reports its end, and ReadFile would block after the child has exited.
  CloseHandle(writeEnd);
  std::string out;
  if (ok) {
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(readEnd, buf, sizeof(buf), &got, nullptr) && got > 0) out.append(buf, got);
    // The wait comes after the pipe is drained. In the other order, a child with more output than
    // the pipe holds would block on writing while this process blocks on waiting.
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  CloseHandle(readEnd);
  return out;
}

// One reported entry. The first three fields locate it in the registry, and the rest are what the
// tests compare or print.
struct Result {
  std::wstring root, key, value, reason, params, data, removal;
  bool safe = false;
};

// The report's results, read with the JSON library; an unreadable report
// gives none (the status check before it says why).
std::vector<Result> Results(const std::string& json) {
  std::vector<Result> out;
  // The last argument turns exceptions off: bad or empty input gives a discarded value, which is
  // not an object and so leads to the empty return below.
  const nlohmann::json report = nlohmann::json::parse(json, nullptr, false);
  if (!report.is_object() || !report.contains("results")) return out;
  // A field that is absent or not a string becomes empty text, so a malformed row shows up as a
  // failed comparison and not as an exception.
  auto text = [](const nlohmann::json& r, const char* name) {
    return r.contains(name) && r[name].is_string() ? FromUtf8(r[name].get<std::string>()) : std::wstring();
  };
  for (const nlohmann::json& r : report["results"])
    out.push_back(Result{text(r, "root"), text(r, "key"), text(r, "value"), text(r, "reason"), text(r, "params"),
                         text(r, "data"), text(r, "removal"), r.value("safe", false)});
  return out;
}

// Empty output, as from a program that could not be started, fails to parse and counts as not
// finished.
bool Finished(const std::string& json) {
  const nlohmann::json report = nlohmann::json::parse(json, nullptr, false);
  return report.is_object() && report.value("status", "") == "finished";
}

// Planted in an explicit registry view, so that the 32-bit build (whose
// plain opens of HKEY_LOCAL_MACHINE\SOFTWARE land in Wow6432Node) plants
// where the 64-bit one does; the default is the 64-bit view.
void SetBytes(HKEY root, const std::wstring& key, const wchar_t* name, DWORD type, const void* data, DWORD size,
              REGSAM view = KEY_WOW64_64KEY) {
  // RegCreateKeyExW opens an existing key or creates it with its missing parents, so values can be
  // added to system keys such as Run without disturbing their neighbours. The ASSERT leaves only
  // this helper; the calling test goes on with the failure recorded.
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(h, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(h);
}
void SetText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& text,
             REGSAM view = KEY_WOW64_64KEY) {
  // The size is in bytes and includes the terminating zero: "HwProbe" has 7 characters, so (7 + 1)
  // * 2 = 16 bytes.
  SetBytes(root, key, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), view);
}
void DeleteKey(HKEY root, const std::wstring& key, REGSAM view = KEY_WOW64_64KEY) {
  HKEY h = nullptr;
  // A key that is not there is no error, so TearDown can run after a test that was skipped or
  // stopped half-way.
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS | view, &h) != ERROR_SUCCESS) return;
  // With a null subkey this empties the opened key but leaves the key itself, which
  // RegDeleteKeyExW then removes by path in the same view.
  RegDeleteTreeW(h, nullptr);
  RegCloseKey(h);
  RegDeleteKeyExW(root, key.c_str(), view, 0);
}
// Removes one value and leaves the key, as is needed for keys that Windows and other programs
// share.
void DeleteValue(HKEY root, const std::wstring& key, const wchar_t* name, REGSAM view = KEY_WOW64_64KEY) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_SET_VALUE | view, &h) != ERROR_SUCCESS) return;
  RegDeleteValueW(h, name);
  RegCloseKey(h);
}

// Present in either file-system view: a 32-bit process sees System32
// redirected, and the scanner counts a file of either view as present.
bool PresentInAnyView(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  PVOID old = nullptr;
  // In a 64-bit process there is no redirection to disable and the call fails, so the first lookup
  // is the final answer there.
  if (!Wow64DisableWow64FsRedirection(&old)) return false;
  const bool present = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  // Redirection is a setting of the whole thread, so it is restored right after the single lookup,
  // before other code can open files under it.
  Wow64RevertWow64FsRedirection(old);
  return present;
}
void RemoveKey(HKEY root, const std::wstring& key, REGSAM view = KEY_WOW64_64KEY) {
  DeleteKey(root, key, view);
}

// The trailing backslash lets the names below append a leaf directly. These strings are built at
// start-up in the order they are written, so kCv has to stay above the constants that use it.
const std::wstring kCv = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\";
// The path under which the 32-bit view of a SOFTWARE key is reported.
std::wstring Wow(const std::wstring& key) { return L"SOFTWARE\\Wow6432Node" + key.substr(8); }
const std::wstring kRun = kCv + L"Run";
const std::wstring kAppPath = kCv + L"App Paths\\hwprobe.exe";
const std::wstring kUninstall = kCv + L"Uninstall\\HwProbe";
const std::wstring kShared = kCv + L"SharedDlls";
const std::wstring kFonts = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const std::wstring kService = L"SYSTEM\\CurrentControlSet\\services\\HwProbeSvc";
const std::wstring kIfeo = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\hwprobe.exe";
// The last part, hwp, is a subkey of the test's own, which is why TearDown may delete it as a
// whole.
const std::wstring kMru = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSavePidlMRU\\hwp";

class PlantedPrefix : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT or a skip too. Run, SharedDlls and Fonts belong to the system and
  // lose only the planted values; the probe's own keys are deleted whole, Uninstall once in each
  // view.
  void TearDown() override {
    DeleteValue(HKEY_CURRENT_USER, kRun, L"HwProbeRun");
    DeleteKey(HKEY_LOCAL_MACHINE, kAppPath);
    DeleteKey(HKEY_LOCAL_MACHINE, kUninstall);
    DeleteKey(HKEY_LOCAL_MACHINE, kUninstall, KEY_WOW64_32KEY);
    DeleteValue(HKEY_LOCAL_MACHINE, kShared, L"C:\\HwProbe\\shared.dll");
    DeleteValue(HKEY_LOCAL_MACHINE, kShared, L"C:\\HwProbe\\shared32.dll", KEY_WOW64_32KEY);
    DeleteValue(HKEY_LOCAL_MACHINE, kFonts, L"HwProbe (TrueType)");
    DeleteKey(HKEY_LOCAL_MACHINE, kService);
    DeleteKey(HKEY_LOCAL_MACHINE, kIfeo);
    DeleteKey(HKEY_CURRENT_USER, kMru);
  }
};

TEST_F(PlantedPrefix, HwcliReportsPlantedEntriesAndOnlyMissingFiles) {
  const std::wstring hwcli = ModuleFolder() + L"hwcli.exe";
  if (GetFileAttributesW(hwcli.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "hwcli.exe not built";

  // Quotes and an argument surround the path here, and the expected params hold only
  // C:\HwProbe\gone.exe, so the scanner has to cut the file out of the command.
  SetText(HKEY_CURRENT_USER, kRun, L"HwProbeRun", L"\"C:\\HwProbe\\gone.exe\" /min");
  SetText(HKEY_LOCAL_MACHINE, kAppPath, L"", L"C:\\HwProbe\\hwprobe.exe");
  SetText(HKEY_LOCAL_MACHINE, kUninstall, L"DisplayName", L"HwProbe");
  // The same without quotes: the path has to end at uninst.exe, before the blank and /S.
  SetText(HKEY_LOCAL_MACHINE, kUninstall, L"UninstallString", L"C:\\HwProbe\\uninst.exe /S");
  const DWORD three = 3;
  // For shared files the path is the value's name, and the data is a 4-byte number.
  SetBytes(HKEY_LOCAL_MACHINE, kShared, L"C:\\HwProbe\\shared.dll", REG_DWORD, &three, 4);
  // The 32-bit view's twins (Wow6432Node) are scanned under their own paths.
  SetText(HKEY_LOCAL_MACHINE, kUninstall, L"UninstallString", L"C:\\HwProbe\\uninst32.exe", KEY_WOW64_32KEY);
  SetBytes(HKEY_LOCAL_MACHINE, kShared, L"C:\\HwProbe\\shared32.dll", REG_DWORD, &three, 4, KEY_WOW64_32KEY);
  // A bare file name, expected in the report under the Windows folder's fonts directory.
  SetText(HKEY_LOCAL_MACHINE, kFonts, L"HwProbe (TrueType)", L"hwprobe.ttf");
  // A driver path relative to the Windows folder. It is stored as REG_EXPAND_SZ, which SetText
  // cannot write, hence the direct SetBytes call with its own byte count.
  const std::wstring driver = L"system32\\drivers\\hwprobe.sys";
  SetBytes(HKEY_LOCAL_MACHINE, kService, L"ImagePath", REG_EXPAND_SZ, driver.c_str(),
           static_cast<DWORD>((driver.size() + 1) * sizeof(wchar_t)));
  SetText(HKEY_LOCAL_MACHINE, kIfeo, L"Debugger", L"C:\\HwProbe\\dbg.exe");
  // An open/save history entry: the item-id list of a file the prefix has.
  wchar_t windows[MAX_PATH];
  GetWindowsDirectoryW(windows, MAX_PATH);
  const std::wstring winIni = std::wstring(windows) + L"\\win.ini";
  PIDLIST_ABSOLUTE pidl = nullptr;
  // The shell resolves only a path that exists, so win.ini has to be there. The list it returns is
  // stored as raw bytes and freed once it has been copied into the registry.
  ASSERT_EQ(SHParseDisplayName(winIni.c_str(), nullptr, &pidl, 0, nullptr), S_OK);
  SetBytes(HKEY_CURRENT_USER, kMru, L"0", REG_BINARY, pidl, ILGetSize(pidl));
  CoTaskMemFree(pidl);
  // This list sits beside entry "0" under the same key; the count further down proves that the
  // list itself is never reported.
  const unsigned char order[] = {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  SetBytes(HKEY_CURRENT_USER, kMru, L"MRUListEx", REG_BINARY, order, sizeof(order));

  const std::string json = RunProgram(L"\"" + hwcli + L"\" scan --category 2 6 7 8 9 11 14 17 --json -");
  // The start of the output goes into the failure message, since it may show why the program
  // stopped.
  ASSERT_TRUE(Finished(json)) << json.substr(0, 400);
  const std::vector<Result> results = Results(json);

  // An expected row: root, key and value find the result, and reason, params and removal are then
  // compared.
  struct Planted {
    const wchar_t* root;
    std::wstring key;
    const wchar_t* value;
    const wchar_t* reason;
    std::wstring params;
    const wchar_t* removal;
  };
  // The shared-file rows expect a backslash after the key. Wow() puts Wow6432Node after SOFTWARE
  // for the two entries planted in the 32-bit view. The history row names win.ini, which exists,
  // so being listed there does not mean that a file is missing.
  const Planted planted[] = {
      {L"HKEY_CURRENT_USER", kRun, L"HwProbeRun", L"FileNotExist", L"C:\\HwProbe\\gone.exe", L"value"},
      {L"HKEY_LOCAL_MACHINE", kAppPath, L"", L"FileNotExist", L"C:\\HwProbe\\hwprobe.exe", L"key"},
      {L"HKEY_LOCAL_MACHINE", kUninstall, L"UninstallString", L"FileNotExist", L"C:\\HwProbe\\uninst.exe", L"key"},
      {L"HKEY_LOCAL_MACHINE", kShared + L"\\", L"C:\\HwProbe\\shared.dll", L"SharedFilenotexist",
       L"C:\\HwProbe\\shared.dll", L"value"},
      {L"HKEY_LOCAL_MACHINE", Wow(kUninstall), L"UninstallString", L"FileNotExist", L"C:\\HwProbe\\uninst32.exe",
       L"key"},
      {L"HKEY_LOCAL_MACHINE", Wow(kShared) + L"\\", L"C:\\HwProbe\\shared32.dll", L"SharedFilenotexist",
       L"C:\\HwProbe\\shared32.dll", L"value"},
      {L"HKEY_LOCAL_MACHINE", kFonts, L"HwProbe (TrueType)", L"Fontsnotexist",
       std::wstring(windows) + L"\\fonts\\hwprobe.ttf", L"value"},
      {L"HKEY_LOCAL_MACHINE", kService, L"ImagePath", L"ServiceNotExists",
       std::wstring(windows) + L"\\system32\\drivers\\hwprobe.sys", L"key"},
      {L"HKEY_LOCAL_MACHINE", kIfeo, L"Debugger", L"Hijacking", L"", L"key"},
      {L"HKEY_CURRENT_USER", kMru, L"0", L"MRULists", winIni, L"value"},
  };
  for (const Planted& p : planted) {
    bool found = false;
    for (const Result& r : results) {
      // There is no break after a match, so if an entry is reported twice, both rows have to be
      // right.
      if (r.root != p.root || !IEquals(r.key, p.key) || r.value != p.value) continue;
      found = true;
      EXPECT_EQ(Narrow(r.reason), Narrow(p.reason)) << Narrow(p.key);
      EXPECT_TRUE(IEquals(r.params, p.params)) << Narrow(r.params) << " / " << Narrow(p.params);
      EXPECT_EQ(Narrow(r.removal), Narrow(p.removal)) << Narrow(p.key);
      EXPECT_TRUE(r.safe) << Narrow(p.key);
    }
    EXPECT_TRUE(found) << "not reported: " << Narrow(p.key) << " " << Narrow(p.value);
  }
  EXPECT_EQ(std::count_if(results.begin(), results.end(), [](const Result& r) { return r.value == L"MRUListEx"; }), 0);

  // The prefix's own entries: only those naming a file that is really missing.
  for (const Result& r : results) {
    // Planted rows were checked above. The history key needs its own test because it contains hwp
    // but not HwProbe.
    if (IContains(r.key, L"HwProbe") || IContains(r.value, L"HwProbe") || IContains(r.key, L"OpenSavePidlMRU\\hwp"))
      continue;
    std::printf("prefix entry: %s\\%s|%s %s %s\n", Narrow(r.root).c_str(), Narrow(r.key).c_str(),
                Narrow(r.value).c_str(), Narrow(r.reason).c_str(), Narrow(r.params).c_str());
    // Only these four reasons claim that a file is gone. Others, such as Hijacking or MRULists,
    // make no such claim, so their params are not looked up.
    const bool namesMissingFile = r.reason == L"FileNotExist" || r.reason == L"Fontsnotexist" ||
                                  r.reason == L"ServiceNotExists" || r.reason == L"SharedFilenotexist";
    if (!namesMissingFile) continue;
    const std::wstring path = Trim(r.params);
    EXPECT_FALSE(PresentInAnyView(path)) << "present but reported: " << Narrow(path);
  }
}

// The program is 64-bit; what 32-bit programs registered about System32
// means SysWOW64 to them. On this WoW64 prefix files planted only in
// SysWOW64 are found, and entries on a drive letter that is absent now are
// never offered as safe.
const std::wstring kUninstall32 = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\HwProbe32";
// Wow6432Node is spelled out in the path, so the default 64-bit view of the helpers still reaches
// the 32-bit branch.
const std::wstring kShared32 = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";
// TearDown cuts the first 6 characters, CLSID and the backslash, to get the class name, so the
// prefix must keep that length.
const std::wstring kProbeClsid = L"CLSID\\{6C3A8F9E-7B21-4D5E-9A0C-1F2E3D4C5B6A}";
const std::wstring kUsbService = L"SYSTEM\\CurrentControlSet\\services\\HwProbeUsbSvc";

class ThirtyTwoBitAndAbsentDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    wow = std::wstring(windows) + L"\\SysWOW64\\";
    sys32 = std::wstring(windows) + L"\\System32\\";
  }
  void TearDown() override {
    // Deleting a file that was never made just fails, so this needs no check after a skipped test.
    for (const wchar_t* f : {L"hwprobe32.dll", L"hwprobe32c.dll", L"hwprobe32.exe"}) DeleteFileW((wow + f).c_str());
    RemoveKey(HKEY_LOCAL_MACHINE, kUninstall32);
    // The value names are full System32 paths, so they are rebuilt from sys32 exactly as the test
    // planted them.
    for (const wchar_t* f : {L"hwprobe32.dll", L"hwgone32.dll"})
      RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kShared32.c_str(), (sys32 + f).c_str());
    HKEY classes = nullptr;
    // The class was created in the 32-bit view, so it has to be removed through a handle opened in
    // that view.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &classes) == ERROR_SUCCESS) {
      RegDeleteTreeW(classes, kProbeClsid.substr(6).c_str());
      RegDeleteKeyExW(classes, kProbeClsid.substr(6).c_str(), KEY_WOW64_32KEY, 0);
      RegCloseKey(classes);
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRun.c_str(), L"HwProbeUsb");
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kFonts.c_str(), L"HwProbe Usb (TrueType)");
    RemoveKey(HKEY_LOCAL_MACHINE, kUsbService);
  }
  static void Touch(const std::wstring& path) {
    // CREATE_ALWAYS makes an empty file or empties one left by an earlier run; the tests need only
    // its presence.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << Narrow(path);
    CloseHandle(h);
  }
  // Both end in a backslash, so file names are appended directly.
  std::wstring wow, sys32;
};

TEST_F(ThirtyTwoBitAndAbsentDrives, HwcliFindsThe32BitSystemFolderAndKeepsUnpluggedDrives) {
#if !defined(_WIN64)
  // A 32-bit process sees System32 redirected to SysWOW64 by the system
  // itself; the fallback under test is the 64-bit program's.
  GTEST_SKIP() << "64-bit build only";
#endif
  const std::wstring hwcli = ModuleFolder() + L"hwcli.exe";
  if (GetFileAttributesW(hwcli.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "hwcli.exe not built";
  ASSERT_NE(GetFileAttributesW((wow + L"kernel32.dll").c_str()), INVALID_FILE_ATTRIBUTES)
      << "not a WoW64 prefix: SysWOW64 is empty";
  Touch(wow + L"hwprobe32.dll");
  Touch(wow + L"hwprobe32c.dll");
  Touch(wow + L"hwprobe32.exe");
  // If the file were visible in System32 too, the scanner would find it without the fallback and
  // the test would prove nothing.
  ASSERT_EQ(GetFileAttributesW((sys32 + L"hwprobe32.dll").c_str()), INVALID_FILE_ATTRIBUTES);

  const DWORD one = 1;
  // The registry says System32 while the file lies in SysWOW64, as a 32-bit installer would leave
  // it. The next entry has no file in either folder.
  SetBytes(HKEY_LOCAL_MACHINE, kShared32, (sys32 + L"hwprobe32.dll").c_str(), REG_DWORD, &one, 4);
  SetBytes(HKEY_LOCAL_MACHINE, kShared32, (sys32 + L"hwgone32.dll").c_str(), REG_DWORD, &one, 4);   // really gone
  SetText(HKEY_LOCAL_MACHINE, kUninstall32, L"DisplayName", L"HwProbe32");
  SetText(HKEY_LOCAL_MACHINE, kUninstall32, L"UninstallString", L"\"" + sys32 + L"hwprobe32.exe\" /S");
  {
    HKEY k = nullptr;
    const std::wstring server = kProbeClsid + L"\\InprocServer32";
    // CLSID has separate 32-bit and 64-bit branches, and the flag selects the one that 32-bit
    // programs register in. The DLL's path goes into the key's default value.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, server.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    const std::wstring dll = sys32 + L"hwprobe32c.dll";
    RegSetValueExW(k, L"", 0, REG_SZ, reinterpret_cast<const BYTE*>(dll.c_str()),
                   static_cast<DWORD>((dll.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
  }
  // These three entries rely on the machine having no drive Q: while the test runs.
  SetText(HKEY_CURRENT_USER, kRun, L"HwProbeUsb", L"Q:\\Tools\\usbtool.exe");
  SetText(HKEY_LOCAL_MACHINE, kFonts, L"HwProbe Usb (TrueType)", L"Q:\\Fonts\\usb.ttf");
  SetText(HKEY_LOCAL_MACHINE, kUsbService, L"ImagePath", L"Q:\\Svc\\usbsvc.exe");

  const std::string json =
      RunProgram(L"\"" + hwcli + L"\" scan --no-config --level deep --category 0 6 7 9 11 17 --json -");
  ASSERT_TRUE(Finished(json)) << json.substr(0, 400);
  const std::vector<Result> results = Results(json);

  // Present in SysWOW64: none of the three is reported.
  for (const Result& r : results) {
    // The uninstall entry is recognised by its key, the shared DLL by its value name and the class
    // by its id. hwgone32.dll matches none of these, so the control does not trip this check.
    EXPECT_FALSE(IContains(r.key, L"HwProbe32") || IContains(r.value, L"hwprobe32") ||
                 IContains(r.key, L"{6C3A8F9E-7B21-4D5E-9A0C-1F2E3D4C5B6A}"))
        << "reported: " << Narrow(r.key) << " " << Narrow(r.value) << " " << Narrow(r.reason);
  }
  // The control: a 32-bit shared DLL that is really gone still is.
  EXPECT_TRUE(std::any_of(results.begin(), results.end(), [](const Result& r) {
    return IContains(r.value, L"hwgone32.dll") && r.reason == L"SharedFilenotexist";
  }));
  // On a drive letter that does not exist now: the drive hint, never safe.
  struct Unplugged {
    std::wstring key;
    const wchar_t* value;
    const wchar_t* removal;
  };
  const Unplugged unplugged[] = {{kRun, L"HwProbeUsb", L"value"},
                                 {kFonts, L"HwProbe Usb (TrueType)", L"value"},
                                 {kUsbService, L"ImagePath", L"key"}};
  for (const Unplugged& u : unplugged) {
    const auto it = std::find_if(results.begin(), results.end(),
                                 [&](const Result& r) { return IEquals(r.key, u.key) && r.value == u.value; });
    // This has to be an ASSERT: the lines below dereference the iterator, which is not allowed at
    // end().
    ASSERT_NE(it, results.end()) << "not reported: " << Narrow(u.key);
    // The reason differs from plain FileNotExist, and params carry the drive letter and a hint in
    // place of a path.
    EXPECT_EQ(Narrow(it->reason), "FileNotExist1") << Narrow(u.key);
    EXPECT_EQ(Narrow(it->params), "Q,Removable Disk") << Narrow(u.key);
    EXPECT_EQ(Narrow(it->removal), Narrow(u.removal)) << Narrow(u.key);
    EXPECT_FALSE(it->safe) << Narrow(u.key);
  }
}

}  // namespace
}  // namespace hw::test
