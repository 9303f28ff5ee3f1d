// Installer folder, application path, compatibility store, uninstall,
// start menu, start-up and empty-key checks.
#include <string>
#include <vector>

#include "registry/RegHelpers.h"
#include "registry/RegPaths.h"
#include "scanner/FileRefs.h"
#include "scanner/checks/Checks.h"
#include "scanner/checks/KeyRead.h"
#include "scanner/checks/SystemReasons.h"
#include "shell/FileSystemPort.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"

namespace hw {
namespace {

// Goes through registry keys whose values or sub-key names lead to files and folders, and reports
// entries whose target is gone or whose key holds nothing. The checks keep no state between them:
// a check opens a key or lists its sub-keys, cuts a path out of the text, fills a TProblem and
// leaves the verdict to ReportIfMissing, or calls Report where it has decided itself. Their loops
// ask Aborted before each entry and return at once. Joined paths get one backslash, whatever the
// left part ends in.
std::wstring Join(std::wstring_view a, std::wstring_view b) {
  std::wstring s(a);
  s += L'\\';
  s.append(b);
  return s;
}

// Whether the file name at the end of the path has an extension.
bool HasExtension(std::wstring_view path) {
  // The last dot, backslash or colon decides: "C:\v1.2\tool" stops at the backslash before "tool"
  // and gives false, "C:\v1\tool.exe" stops at the dot and gives true.
  const std::size_t p = path.find_last_of(L".\\:");
  return p != std::wstring_view::npos && path[p] == L'.';
}

bool FolderExists(const std::wstring& path) {
  if (path.empty()) return false;
  const std::uint32_t attrs = System().FileAttributes(path);
  // The failure value has every bit set and would pass the directory test, so it is ruled out
  // first.
  return attrs != 0xFFFFFFFFu && (attrs & 0x10) != 0;
}

// The root alone, for showing paths that already carry the hive's base.
TScanHive Bare(const TScanHive& hive) { return TScanHive{hive.root, L"", nullptr}; }


}  // namespace

// The folder paths are the value names here, so the data is not read.
void CheckInstallerFolders(TRegScanner& s) {
  const std::wstring_view key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders";
  TKeyRead k(HKEY_LOCAL_MACHINE_, key);
  for (const std::wstring& name : k.ValueNames()) {
    if (s.Aborted()) return;
    TProblem p;
    p.root = HKEY_LOCAL_MACHINE_;
    p.key = key;
    p.value = name;
    ReportIfMissing(s, p, ExtractFileRef(name, true), reason::FileNotExist);
  }
}

// The program's path comes from the sub-key's default value, else from Path or App Path joined
// with the sub-key's name.
void CheckAppPaths(TRegScanner& s, const TScanHive& hive, std::wstring_view key) {
  const std::wstring at = hive.Key(key);
  const std::wstring user = hive.UserName();
  std::vector<std::wstring> programs;
  RegSubKeyNames(hive.root, at, programs);
  for (const std::wstring& program : programs) {
    if (s.Aborted()) return;
    const std::wstring sub = Join(at, program);
    s.SetCurKey(Bare(hive).FullPath(sub), true);
    TProblem p;
    p.root = hive.root;
    p.key = sub;
    p.user = user;
    if (RegIsEmptyTree(hive.root, sub)) {
      p.removal = ttRegKey;
      p.reason = sysreason::NodeEmpty;
      Report(s, p);
      continue;
    }
    TKeyRead k(hive.root, sub);
    std::wstring text = k.Text(L"");
    // Text gives an empty string for an unreadable value too, so both cases fall through to the
    // folder values: Path "C:\Tools" under the sub-key app.exe gives "C:\Tools\app.exe".
    if (!text.empty()) {
      if (!StartsWithDrive(text)) continue;   // a bare program name is found through the search path
    } else if (std::wstring folder = k.Text(L"Path"); !folder.empty()) {
      text = Join(folder, program);
    } else if (std::wstring folder2 = k.Text(L"App Path"); !folder2.empty()) {
      text = Join(folder2, program);
    } else {
      continue;
    }
    std::wstring path = ExtractFileRef(text, hive.Expand());
    if (path.empty()) continue;
    // A path without an extension is read as a folder: "C:\Tools" becomes "C:\Tools\app.exe".
    // Empty paths were skipped above, which back() relies on.
    if (!HasExtension(path)) {
      if (path.back() != L'\\') path += L'\\';
      path += program;
    }
    // With three or more values the key carries more than this path, so only a value is to go;
    // with two or fewer the whole key is.
    p.removal = RegValueCount(hive.root, sub) > 2 ? ttRegValue : ttRegKey;
    p.data = text;
    // Settled before the file tests below, so that they do not run on a drive that only gets a
    // hint.
    if (IsDriveHintType(DriveTypeText(std::wstring_view(path).substr(0, 3)))) {
      // The hint names the drive as written in the entry (the path's when the
      // text does not start with one, e.g. when it is quoted).
      const std::wstring params = DriveHintParams(StartsWithDrive(text) ? std::wstring_view(text) : path);
      p.reason = reason::FileNotExist1;
      p.safe = false;
      p.params = params;
      Report(s, p);
      continue;
    }
    if (FileExistsEx(path) || IContains(path, L"desktop.arx") || IContains(sub, L"KasperskyLab")) continue;
    // Still no extension means that the sub-key's name has none either, as in "C:\Tools\app"; one
    // existing file among the five endings keeps the entry.
    if (!HasExtension(path)) {
      bool found = false;
      for (const wchar_t* ext : {L".exe", L".com", L".bat", L".cmd", L".dll"})
        if (FileExistsEx(path + ext)) found = true;
      if (found) continue;
    }
    p.reason = reason::FileNotExist;
    p.params = path;
    Report(s, p);
  }
}

// The value names hold the program paths; the data is read just to be shown, with -1 for a flag
// that cannot be read.
void CheckCompatStore(TRegScanner& s, const TScanHive& hive, std::wstring_view key) {
  const std::wstring at = hive.Key(key);
  const std::wstring shownBase = hive.FullPath(key);
  const std::wstring user = hive.UserName();
  // Persisted entries are DWORD flags; the others are texts.
  const bool persisted = IEndsWith(key, L"\\Persisted");
  TKeyRead k(hive.root, at);
  for (const std::wstring& name : k.ValueNames()) {
    if (s.Aborted()) return;
    s.SetCurKey(Join(shownBase, name), true);
    const std::wstring path = ExtractFileRef(name, hive.Expand());
    if (path.empty()) continue;
    const std::wstring data = persisted ? std::to_wstring(k.IntegerDef(name, -1)) : k.Text(name);
    TProblem p;
    p.root = hive.root;
    p.key = at;
    p.value = name;
    p.data = data;
    p.user = user;
    ReportIfMissing(s, p, path, reason::FileNotExist);
  }
}

void CheckUninstall(TRegScanner& s, const TScanHive& hive, std::wstring_view key) {
  const std::wstring at = hive.Key(key);
  const std::wstring user = hive.UserName();
  std::vector<std::wstring> entries;
  RegSubKeyNames(hive.root, at, entries);
  for (const std::wstring& entry : entries) {
    if (s.Aborted()) return;
    const std::wstring sub = Join(at, entry);
    const std::wstring shown = Bare(hive).FullPath(sub);
    s.SetCurKey(shown, true);
    // One problem serves the entry and all its values: root, key and user stay, while removal,
    // value and data are set anew for each value tested.
    TProblem p;
    p.root = hive.root;
    p.key = sub;
    p.user = user;
    if (RegIsEmptyTree(hive.root, sub)) {
      p.removal = ttRegKey;
      p.reason = sysreason::InvalidUninstall;
      p.params = sub;
      Report(s, p);
      continue;
    }
    TKeyRead k(hive.root, sub);
    for (const std::wstring& name : k.ValueNames()) {
      if (s.Aborted()) return;
      s.SetCurKey(Join(shown, name), false);
      std::wstring text;
      if (!k.Text(name, text)) continue;
      const std::wstring path = ExtractFileRef(text, hive.Expand());
      if (path.empty()) continue;
      // Without its uninstaller the whole entry is useless.
      p.removal = IEquals(name, L"UNINSTALLSTRING") ? ttRegKey : ttRegValue;
      p.value = name;
      p.data = text;
      ReportIfMissing(s, p, path, reason::FileNotExist);
    }
  }
}

void CheckStartMenuOrder(TRegScanner& s) {
  std::wstring common, user;
  RegReadValueText(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                   L"Common Programs", true, common);
  RegReadValueText(HKEY_CURRENT_USER_, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                   L"Programs", true, user);
  // With neither folder present every ordering key would look obsolete, so nothing is judged.
  if (!FolderExists(common) && !FolderExists(user)) return;
  const std::wstring rootName = RootKeyName(HKEY_CURRENT_USER_);
  for (const wchar_t* start : {L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Start Menu\\Programs",
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Start Menu2\\Programs"}) {
    // Each level of the walk carries its matching pair of folders, the user's at index 0 and the
    // common one at 1; the sub-key "Games" adds "\Games" to both.
    TKeyWalk walk(start, {user, common});
    std::wstring sub, name;
    while (walk.Next(HKEY_CURRENT_USER_, sub, name)) {
      if (s.Aborted()) return;
      if (Trim(name).empty()) continue;
      s.SetCurKey(Join(rootName, sub), true);
      // An empty folder setting names nothing (not the current drive's root).
      const std::vector<std::wstring>& folders = walk.Extra();
      // folders refers into the walk's stack, which Enter may move, so both paths are built as
      // strings of their own before the descent.
      const std::wstring uf = folders[0].empty() ? L"" : Join(folders[0], name);
      const std::wstring cf = folders[1].empty() ? L"" : Join(folders[1], name);
      // One existing folder is enough to keep the key. An unset side is an empty string, for which
      // FolderExists is false.
      if (!FolderExists(uf) && !FolderExists(cf)) {
        TProblem p;
        p.root = HKEY_CURRENT_USER_;
        p.key = sub;
        p.removal = ttRegKey;
        p.reason = sysreason::ObsoleteStartMenuItem;
        p.params = uf;
        Report(s, p);
      } else if (RegSubKeyCount(HKEY_CURRENT_USER_, sub) > 0) {
        // Only a kept key is entered; an obsolete one is reported whole, without its sub-keys.
        walk.Enter({uf, cf});
      }
    }
  }
}

void CheckRunKey(TRegScanner& s, RegHandle root, std::wstring_view key) {
  TKeyRead k(root, key);
  const std::wstring shownBase = Join(RootKeyName(root), key);
  for (const std::wstring& name : k.ValueNames()) {
    if (s.Aborted()) return;
    if (Trim(name).empty()) continue;
    s.SetCurKey(Join(shownBase, name), true);
    std::wstring text;
    if (!k.Text(name, text)) continue;
    TProblem p;
    p.root = root;
    p.key = key;
    p.value = name;
    p.data = text;
    // Unreadable values were skipped above, so an empty text here comes from a value that was
    // read.
    if (text.empty()) {
      p.reason = sysreason::EmptyValue;
      Report(s, p);
      continue;
    }
    // A tool on a USB drive that is unplugged now keeps its start-up entry.
    ReportIfMissing(s, p, ExtractFileRef(text, true), reason::FileNotExist);
  }
}

void CheckUserEmptyKeys(TRegScanner& s) {
  const std::wstring rootName = RootKeyName(HKEY_USERS_);
  std::vector<std::wstring> tops;
  RegSubKeyNames(HKEY_USERS_, L"", tops);
  for (const std::wstring& top : tops) {
    if (s.Aborted()) return;
    if (s.CanAddResult(HKEY_USERS_, top, L"")) {
      TKeyWalk walk(top, {});
      std::wstring sub, name;
      while (walk.Next(HKEY_USERS_, sub, name)) {
        if (s.Aborted()) return;
        // Leaving out Enter keeps the walk away from everything below an excluded key.
        if (!s.CanAddResult(HKEY_USERS_, sub, L"")) continue;
        s.SetCurKey(Join(rootName, sub), false);
        // The pattern needs a backslash after AppEvents: "U\AppEvents\Schemes" fits, "U\AppEvents"
        // does not.
        if (WildcardMatchName(L"*\\AppEvents\\*", sub) && RegIsEmptyTree(HKEY_USERS_, sub)) {
          TProblem p;
          p.root = HKEY_USERS_;
          p.key = sub;
          p.removal = ttRegKey;
          p.reason = reason::EmptyKeys;
          p.section = _EMPTY;
          Report(s, p);
        } else {
          // Keys outside AppEvents are entered too, since a match may lie deeper. A reported tree
          // is not entered, so its empty sub-keys are not listed one by one.
          walk.Enter({});
        }
      }
    }
    s.SetCurKey(Join(rootName, top), true);
  }
}

}  // namespace hw
