// Help file, firewall, font, shared DLL, IFEO, service and MUI cache checks.
#include <string>
#include <vector>

#include "registry/RegPaths.h"
#include "scanner/EnvironmentStrings.h"
#include "scanner/FileRefs.h"
#include "scanner/TextLookup.h"
#include "scanner/checks/CheckKeys.h"
#include "scanner/checks/Checks.h"
#include "scanner/checks/KeyRead.h"
#include "scanner/checks/SystemReasons.h"
#include "shell/Text.h"

namespace hw {
namespace {

// Tests machine-wide keys for help files, firewall rules, fonts, shared DLLs, debugger entries and
// services, and a hive's MUI cache, mainly for references to files that are gone. The checks
// differ in where the path stands: in the value's name, in its data, or in both put together. Once
// it is found, ReportIfMissing gives the verdict in most of them; the debugger check reports each
// debugger it finds without a file test, and the MUI cache check tests the file itself.
std::wstring Join(std::wstring_view a, std::wstring_view b) {
  std::wstring s(a);
  s += L'\\';
  s.append(b);
  return s;
}

// A value report on a key of the machine hive.
TProblem MachineValue(std::wstring_view key, std::wstring_view value, std::wstring_view data) {
  TProblem p;
  p.root = HKEY_LOCAL_MACHINE_;
  p.key = key;
  p.value = value;
  p.data = data;
  return p;
}

// Text with each "%s" replaced in turn; inserted texts are not scanned again.
std::wstring FillPlaceholders(std::wstring_view pattern, std::wstring_view first, std::wstring_view second) {
  std::wstring out;
  // Counts the placeholders filled so far; from the third on, a "%s" is copied as it stands. "%s:
  // %s" with a.exe and b.exe gives "a.exe: b.exe".
  int used = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == L'%' && i + 1 < pattern.size() && pattern[i + 1] == L's' && used < 2) {
      out.append(used++ == 0 ? first : second);
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::size_t CountPlaceholders(std::wstring_view text) {
  std::size_t n = 0;
  for (std::size_t p = text.find(L"%s"); p != std::wstring_view::npos; p = text.find(L"%s", p + 2)) ++n;
  return n;
}

}  // namespace

namespace sysreason {
std::wstring HijackText(std::wstring_view image, std::wstring_view debugger) {
  std::wstring pattern = LookupText(L"ErrorMessage", kHijackingId, kHijackingDefault);
  // A looked-up text needs exactly two placeholders, one for the image and one for the debugger;
  // with any other count the built-in text takes its place.
  if (CountPlaceholders(pattern) != 2) pattern.assign(kHijackingDefault);
  // The second text is appended after filling, so a "%s" in it is left alone.
  return FillPlaceholders(pattern, image, debugger) + LookupText(L"ErrorMessage", kTrojanKey, kTrojanDefault);
}
}  // namespace sysreason

void CheckHelpFiles(TRegScanner& s, std::wstring_view key) {
  TKeyRead k(HKEY_LOCAL_MACHINE_, key);
  const std::wstring shownBase = Join(RootKeyName(HKEY_LOCAL_MACHINE_), key);
  for (const std::wstring& name : k.ValueNames()) {
    if (s.Aborted()) return;
    s.SetCurKey(Join(shownBase, name), true);
    const std::wstring folder = k.Text(name);
    std::wstring path = ExtractFileRef(folder, true);
    if (path.empty()) continue;
    if (path.back() != L'\\') path += L'\\';
    // The data names the folder and the value's name the file: "C:\Help" and "app.hlp" give
    // "C:\Help\app.hlp".
    path = Trim(path + name);
    // Help on a CD or an absent drive is reported with the drive hint
    // before any test touches that drive.
    TProblem p = MachineValue(key, name, folder);
    if (ReportDriveRule(s, p, path)) continue;
    ReportIfMissing(s, p, path, reason::HelpFileNotExist);
  }
}

std::wstring FirewallRuleApp(std::wstring_view rule) {
  // Lower case comes first, so that "App=" is found in whatever case it is written; the path is
  // then taken from the lower-case text too.
  for (const std::wstring& field : Split(ToLower(rule), L'|')) {
    // rfind with position 0 tests the start of the field alone. The first app field decides:
    // "v2|App=C:\A\a.exe|" passes "c:\a\a.exe" on, and "App=System" gives an empty result.
    if (field.rfind(L"app=", 0) != 0) continue;
    const std::wstring app = field.substr(4);
    if (app.empty() || app == L"system") return {};
    return ExtractFileRef(app, true);
  }
  return {};
}

void CheckFirewall(TRegScanner& s, std::wstring_view key) {
  TKeyRead k(HKEY_LOCAL_MACHINE_, key);
  const bool rules = IEndsWith(key, L"firewallrules");
  const std::wstring shown = Join(RootKeyName(HKEY_LOCAL_MACHINE_), key);
  for (const std::wstring& name : k.ValueNames()) {
    if (s.Aborted()) return;
    s.SetCurKey(shown, true);
    const std::wstring text = k.Text(name);
    // Rule keys hold the program inside the data; in the other keys the value's name is itself the
    // path.
    const std::wstring path = rules ? FirewallRuleApp(text) : ExtractFileRef(name, true);
    if (path.empty()) continue;
    const std::wstring params = L" " + path;
    TProblem p = MachineValue(key, name, text);
    p.params = params;
    ReportIfMissing(s, p, path, reason::FileNotExist);
  }
}

void CheckFonts(TRegScanner& s, std::wstring_view key) {
  TKeyRead k(HKEY_LOCAL_MACHINE_, key);
  const std::wstring shownBase = Join(RootKeyName(HKEY_LOCAL_MACHINE_), key);
  // A font value such as "arial.ttf" has no ":\" in it and so is looked up below this folder.
  const std::wstring fontsFolder = ExpandPath(L"%SystemRoot%") + L"\\fonts\\";
  for (const std::wstring& name : k.ValueNames()) {
    if (s.Aborted()) return;
    s.SetCurKey(Join(shownBase, name), true);
    const std::wstring text = k.Text(name);
    // A bare file name lies in the system's font folder.
    const std::wstring path = ExtractFileRef(text.find(L":\\") == std::wstring::npos ? fontsFolder + text : text, true);
    ReportIfMissing(s, MachineValue(key, name, text), path, sysreason::FontNotExist);
  }
}

void CheckSharedDlls(TRegScanner& s, std::wstring_view key) {
  TKeyRead k(HKEY_LOCAL_MACHINE_, key);
  const std::wstring shownBase = Join(RootKeyName(HKEY_LOCAL_MACHINE_), key);
  // The reported key ends in a backslash, unlike the one opened above.
  const std::wstring resultKey = std::wstring(key) + L"\\";
  for (const std::wstring& name : k.ValueNames()) {
    if (s.Aborted()) return;
    s.SetCurKey(Join(shownBase, name), true);
    // The default -1 keeps an unreadable count apart from a real 0, which alone marks a file as
    // unused.
    const std::int32_t count = k.IntegerDef(name, -1);
    const std::wstring countText = std::to_wstring(count);
    const std::wstring path = ExtractFileRef(name, true);
    TProblem p = MachineValue(resultKey, name, countText);
    // A missing file ends the entry here, so one whose count is also 0 is reported once.
    if (ReportIfMissing(s, p, path, sysreason::SharedFileNotExist)) continue;
    if (count == 0) {
      p.reason = sysreason::SharedFileNotUsed;
      p.params = name;
      Report(s, p);
    }
  }
}

void CheckIfeo(TRegScanner& s) {
  const std::wstring_view key = keys::kIfeo;
  const std::wstring shownBase = Join(RootKeyName(HKEY_LOCAL_MACHINE_), key);
  std::vector<std::wstring> images;
  RegSubKeyNames(HKEY_LOCAL_MACHINE_, key, images);
  for (const std::wstring& image : images) {
    if (s.Aborted()) return;
    s.SetCurKey(Join(shownBase, image), true);
    const std::wstring sub = Join(key, image);
    TKeyRead k(HKEY_LOCAL_MACHINE_, sub);
    const std::wstring debugger = k.Text(L"debugger");
    if (debugger.empty()) continue;
    // Kept in a local because the reason below takes its character pointer, which is valid only
    // while the string lives.
    const std::wstring text = sysreason::HijackText(image, debugger);
    TProblem p = MachineValue(sub, L"Debugger", debugger);
    p.removal = ttRegKey;
    p.reason = TReason{sysreason::kHijackingId.data(), text.c_str()};
    Report(s, p);
  }
}

void CheckServices(TRegScanner& s) {
  const std::wstring_view key = keys::kServices;
  const std::wstring shownBase = Join(RootKeyName(HKEY_LOCAL_MACHINE_), key);
  std::vector<std::wstring> services;
  RegSubKeyNames(HKEY_LOCAL_MACHINE_, key, services);
  for (const std::wstring& name : services) {
    if (s.Aborted()) return;
    if (Trim(name).empty()) continue;
    s.SetCurKey(Join(shownBase, name), true);
    const std::wstring sub = Join(key, name);
    TKeyRead k(HKEY_LOCAL_MACHINE_, sub);
    std::wstring image;
    if (!k.Text(L"ImagePath", image) || IContains(image, L"svchost")) continue;
    // Driver paths are written relative to the system folder.
    std::wstring text = image;
    // A colon or a percent sign is taken to mean that the path already carries a drive or a
    // variable and needs no prefix.
    if (text.find(L':') == std::wstring::npos && text.find(L'%') == std::wstring::npos) {
      if (IStartsWith(text, L"\\SystemRoot\\")) {
        // Dropping 11 characters removes "\SystemRoot" and keeps the backslash behind it:
        // "\SystemRoot\system32\a.sys" becomes "%SystemRoot%\system32\a.sys".
        text = L"%SystemRoot%" + text.substr(11);
      } else if (IStartsWith(text, L"system32\\")) {
        text = L"%SystemRoot%\\" + text;
      }
    }
    // The report shows the stored text, not the rewritten one.
    TProblem p = MachineValue(sub, L"ImagePath", image);
    p.removal = ttRegKey;
    ReportIfMissing(s, p, ExtractFileRef(text, true), sysreason::ServiceNotExists);
  }
}

void CheckMuiCache(TRegScanner& s, const TScanHive& hive, std::wstring_view key) {
  const std::wstring at = hive.Key(key);
  TKeyRead k(hive.root, at);
  const std::wstring shownBase = hive.FullPath(key);
  const std::wstring user = hive.UserName();
  for (const std::wstring& name : k.ValueNames()) {
    if (s.Aborted()) return;
    s.SetCurKey(Join(shownBase, name), true);
    const std::wstring path = ExtractFileRef(name, hive.Expand());
    if (path.empty()) continue;
    // "...\app.exe.FriendlyAppName" names the program "...\app.exe".
    std::wstring program = path;
    // Dot and backslash are sought together, so that a dot in a folder's name is not cut:
    // "C:\v1.2\app" stays whole.
    const std::size_t dot = program.find_last_of(L".\\");
    if (dot != std::wstring::npos && program[dot] == L'.') program.resize(dot);
    const std::wstring text = k.Text(name);
    TProblem p;
    p.root = hive.root;
    p.key = at;
    p.value = name;
    p.data = text;
    p.user = user;
    // The drive type is looked at first, so that the file test is not run on a drive that only
    // gets a hint.
    if (IsDriveHintType(DriveTypeText(std::wstring_view(program).substr(0, 3)))) {
      const std::wstring params = DriveHintParams(program);
      p.reason = sysreason::MuiError1;
      p.safe = false;
      p.params = params;
      Report(s, p);
    } else if (!FileExistsEx(program)) {
      p.reason = sysreason::MuiError;
      p.params = path;
      Report(s, p);
    }
  }
}

}  // namespace hw
