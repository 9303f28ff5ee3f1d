// hwcli.exe under Wine on the prefix's own registry: broken class, file
// type, context-menu, application and shell-extension registrations planted
// for the test are reported with their reasons; whatever else these
// categories report about the prefix's own registrations names a file that
// is really missing.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/Text.h"

namespace hw::test {
namespace {

// RemovePlanted() spells this id out again and Planted() looks for its last twelve digits, so a
// change here has to be made in both.
const std::wstring kClsid = L"{A1B2C3D4-0000-4000-8000-00000000C0DE}";
// No class is planted under this id, so the Approved value that names it points at nothing. That
// is what category 7 is expected to report.
const std::wstring kDeadExt = L"{A1B2C3D4-0000-4000-8000-00000000DEAD}";
const std::wstring kApproved = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

// Returns void because ASSERT_EQ needs to return from the function it stands in. A failed create
// therefore ends this call, marks the test as failed, and lets Plant() go on with its next entry.
void SetText(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& text) {
  HKEY h = nullptr;
  // Missing parent keys are created on the way and an existing key is simply opened, so several
  // calls can add values to one key. The 64-bit flag makes a 32-bit build write to the same view
  // as a 64-bit one.
  ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  // A null name addresses the key's default value. The size is in bytes and includes the
  // terminating zero: a text of 4 characters is written as (4 + 1) * 2 = 10 bytes.
  RegSetValueExW(h, name.empty() ? nullptr : name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
}

// Runs before planting as well as after the scan, so return codes are ignored: on a fresh prefix
// there is nothing to delete and the calls just report an error.
void RemovePlanted() {
  for (const wchar_t* k : {L"CLSID\\{A1B2C3D4-0000-4000-8000-00000000C0DE}", L"HwComProbe.File", L".hwcprobe",
                           L"Directory\\shell\\HwComProbe", L"Applications\\hwcomprobe.exe"})
    RegDeleteTreeW(HKEY_CLASSES_ROOT, k);
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"ActivatableClasses\\Package\\HwComProbe");
  // Child before parent, because RegDeleteKeyW refuses a key that still has subkeys. Packages
  // registered by others thus keep both keys in place.
  RegDeleteKeyW(HKEY_CLASSES_ROOT, L"ActivatableClasses\\Package");   // only when left empty
  RegDeleteKeyW(HKEY_CLASSES_ROOT, L"ActivatableClasses");
  HKEY h = nullptr;
  // The Approved key also lists the prefix's own extensions, so one value is taken out of it and
  // the key stays.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kApproved.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &h) == 0) {
    RegDeleteValueW(h, kDeadExt.c_str());
    RegCloseKey(h);
  }
}

// Most entries here have a matching row in the test's expected table, and a new broken entry needs
// a row there and a line in RemovePlanted(). ThreadingModel is the healthy value beside a broken
// one and must not be reported. The .hwcprobe type names a program id that is not created
// anywhere, which gives the noconnection finding.
void Plant() {
  SetText(HKEY_CLASSES_ROOT, L"CLSID\\" + kClsid, L"", L"HwComProbe class");
  SetText(HKEY_CLASSES_ROOT, L"CLSID\\" + kClsid + L"\\InprocServer32", L"", L"C:\\HwComProbe\\gone.dll");
  SetText(HKEY_CLASSES_ROOT, L"CLSID\\" + kClsid + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
  SetText(HKEY_CLASSES_ROOT, L"HwComProbe.File", L"", L"Probe file");
  SetText(HKEY_CLASSES_ROOT, L"HwComProbe.File\\shell\\open\\command", L"", L"\"C:\\HwComProbe\\viewer.exe\" \"%1\"");
  SetText(HKEY_CLASSES_ROOT, L".hwcprobe", L"", L"HwComProbe.Unregistered");
  SetText(HKEY_CLASSES_ROOT, L"Directory\\shell\\HwComProbe\\command", L"", L"C:\\HwComProbe\\tool.exe \"%1\"");
  SetText(HKEY_CLASSES_ROOT, L"Applications\\hwcomprobe.exe\\shell\\open\\command", L"",
          L"\"C:\\HwComProbe\\hwcomprobe.exe\" \"%1\"");
  SetText(HKEY_LOCAL_MACHINE, kApproved, kDeadExt, L"HwComProbe extension");
  // The per-user app class store: empty by design, never offered.
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, L"ActivatableClasses\\Package\\HwComProbe", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &h, nullptr) == ERROR_SUCCESS)
    RegCloseKey(h);
}

// The report's result objects, read with the JSON library: every member as
// text (strings as they are, other values as JSON writes them).
using Result = std::map<std::string, std::string>;

std::vector<Result> ReadResults(const std::string& json) {
  std::vector<Result> out;
  // With exceptions turned off, bad or empty text gives a discarded value that is not an object.
  // An unreadable report therefore ends as an empty list, and the comparison with the expected
  // entries fails.
  const nlohmann::json report = nlohmann::json::parse(json, nullptr, false);
  if (!report.is_object() || !report.contains("results")) return out;
  for (const nlohmann::json& item : report["results"]) {
    Result r;
    // Calling dump() on a string would put quotes around it, so strings are taken as they are. A
    // JSON true becomes the text true and a number 3 becomes 3, the form the expected table uses.
    for (const auto& [name, v] : item.items()) r[name] = v.is_string() ? v.get<std::string>() : v.dump();
    out.push_back(std::move(r));
  }
  return out;
}

std::wstring Folder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L'\\'));
}

// Taken by value because CreateProcessW may write into the command line, so it needs a buffer of
// its own.
DWORD RunProgram(std::wstring command) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // 9999 stands for a program that did not start, which sets it apart from the exit code 0 the
  // test asks for.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 9999;
  // Waits at most ten minutes. A program still running then yields STILL_ACTIVE (259) as its code,
  // which also fails the check for 0.
  WaitForSingleObject(pi.hProcess, 600000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

bool Planted(const Result& r) {
  // The search respects case, hence three spellings of the probe name. Key and value are both
  // searched because the dead extension's id appears as a value name, below a key that carries no
  // mark.
  for (const char* mark : {"HwComProbe", "hwcprobe", "hwcomprobe", "00000000C0DE", "00000000DEAD"})
    if (r.at("key").find(mark) != std::string::npos || r.at("value").find(mark) != std::string::npos) return true;
  return false;
}

TEST(HwcliComScan, PlantedRegistrationsFoundPrefixOwnOnlyWhenReallyMissing) {
  const std::wstring exe = Folder() + L"\\hwcli.exe";
  if (GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "hwcli.exe not built";
  RemovePlanted();
  Plant();
  const std::wstring report = Folder() + L"\\hwcli-com.json";
  // A report left by an earlier run must not be mistaken for this one's if the program writes
  // nothing.
  DeleteFileW(report.c_str());
  const DWORD code = RunProgram(L"\"" + exe + L"\" scan --level deep --category 0 --category 3 --category 7 --category 16 "
                         L"--category 19 --json \"" + report + L"\"");
  // Cleans up before the assertion, which would leave the test at once and keep the planted keys
  // in the registry.
  RemovePlanted();
  ASSERT_EQ(code, 0u);
  std::ifstream in(report.c_str(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::vector<Result> results = ReadResults(text.str());

  struct Expected {
    std::string category, root, key, value, reason, params, safe, removal;
  };
  // Row order is free, as both lists are sorted before comparing. The directory command appears
  // twice because its locations differ: category 0 removes the value of the command key, category
  // 19 the whole menu key above it.
  const Expected expected[] = {
      {"0", "HKEY_CLASSES_ROOT", "CLSID\\" + Narrow(kClsid) + "\\InprocServer32", "", "FileNotExist",
       "C:\\HwComProbe\\gone.dll", "true", "value"},
      // The class-root walk finds the commands' values as well.
      {"0", "HKEY_CLASSES_ROOT", "HwComProbe.File\\shell\\open\\command", "", "FileNotExist",
       "C:\\HwComProbe\\viewer.exe", "true", "value"},
      {"0", "HKEY_CLASSES_ROOT", "Applications\\hwcomprobe.exe\\shell\\open\\command", "", "FileNotExist",
       "C:\\HwComProbe\\hwcomprobe.exe", "true", "value"},
      {"0", "HKEY_CLASSES_ROOT", "Directory\\shell\\HwComProbe\\command", "", "FileNotExist",
       "C:\\HwComProbe\\tool.exe", "true", "value"},
      // The open command's key is listed once, by category 0, which found it first.
      {"3", "HKEY_CLASSES_ROOT", ".hwcprobe", "", "noconnection", "HwComProbe.Unregistered", "false", "key"},
      {"7", "HKEY_LOCAL_MACHINE", Narrow(kApproved), Narrow(kDeadExt), "InvalidShellExtensions", "HwComProbe extension",
       "true", "value"},
      {"16", "HKEY_CLASSES_ROOT", "Applications\\hwcomprobe.exe", "", "EmptyKey", "hwcomprobe.exe", "true", "key"},
      {"19", "HKEY_CLASSES_ROOT", "Directory\\Shell\\HwComProbe", "", "FileNotExist", "C:\\HwComProbe\\tool.exe", "true",
       "key"},
  };
  std::vector<std::string> found;
  for (const Result& r : results)
    if (Planted(r))
      found.push_back(r.at("category") + "|" + r.at("root") + "|" + r.at("key") + "|" + r.at("value") + "|" +
                      r.at("reason") + "|" + r.at("params") + "|" + r.at("safe") + "|" + r.at("removal"));
  std::vector<std::string> want;
  for (const Expected& e : expected)
    want.push_back(e.category + "|" + e.root + "|" + e.key + "|" + e.value + "|" + e.reason + "|" + e.params + "|" +
                   e.safe + "|" + e.removal);
  // Sorted lists are compared in full, so a missing finding, an extra one or one listed twice
  // fails the test.
  std::sort(found.begin(), found.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(found, want);

  // Keys Windows keeps empty by design are never offered as empty keys.
  for (const Result& r : results) {
    if (r.at("reason") != "EmptyKey" || r.at("root") != "HKEY_CLASSES_ROOT") continue;
    // These names carry no probe mark, so the comparison above would miss them. The planted
    // package key does carry one and would show up there as an extra finding.
    for (const char* own : {"*", "AllFilesystemObjects", "Directory", "Directory\\Background", "Drive", "Folder",
                            "Unknown", "ActivatableClasses", "SystemFileAssociations"})
      EXPECT_NE(r.at("key"), own) << "offered for deletion: HKEY_CLASSES_ROOT\\" << own;
  }

  // The prefix's own registrations: each report names a file that is gone.
  for (const Result& r : results) {
    if (Planted(r)) continue;
    std::cout << "prefix: " << r.at("category") << " " << r.at("root") << "\\" << r.at("key") << " [" << r.at("value")
              << "] " << r.at("reason") << " params=" << r.at("params") << " data=" << r.at("data") << "\n";
    const std::string& path = r.at("params");
    if (path.size() > 3 && path[1] == ':' && path[2] == '\\') {
      EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
    }
  }
}

}  // namespace
}  // namespace hw::test
