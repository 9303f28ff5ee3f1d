// File types of category 3 (MIME types, class keys, icons, open commands,
// Explorer's per-user extension records) and the registered applications
// of category 16.
#include <optional>
#include <string>
#include <vector>

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "scanner/FileRefs.h"
#include "scanner/checks/CheckKeys.h"
#include "scanner/checks/Checks.h"
#include "scanner/checks/ComCheckParts.h"
#include "scanner/checks/ComReasons.h"
#include "shell/Text.h"

namespace hw {
namespace {

constexpr RegHandle kClasses = HKEY_CLASSES_ROOT_;
constexpr std::wstring_view kMimeTypes = L"MIME\\Database\\Content Type";

bool Exists(RegHandle root, std::wstring_view key) { return RegKeyExistsOrDenied(root, key); }
bool ClassExists(TRegScanner& s, std::wstring_view key) { return ClassKeyExists(s, key); }

// The class keys below are read from what the class-root walk kept of them
// in this scan when it kept them, else from the registry as it is now.
TClassKeyState Kept(TRegScanner& s, std::wstring_view key, const TKeptKey*& record) {
  record = nullptr;
  return s.Snapshot() ? s.Snapshot()->FindClassKey(key, record) : TClassKeyState::Unknown;
}

std::wstring TextOf(const TKeptKey& r, std::wstring_view name) {
  const TKeptKey::Value* v = r.Find(name);
  return v ? RenderValueText(v->type, v->data.data(), v->data.size(), false) : std::wstring();
}

// RegReadValueText(HKEY_CLASSES_ROOT, key, name, true, text).
bool ReadClassText(TRegScanner& s, std::wstring_view key, std::wstring_view name, std::wstring& text) {
  const TKeptKey* r = nullptr;
  switch (Kept(s, key, r)) {
    case TClassKeyState::Absent: text.clear(); return false;
    case TClassKeyState::Present: text = TextOf(*r, name); return true;
    case TClassKeyState::Unknown: break;
  }
  return RegReadValueText(kClasses, key, name, true, text);
}

// RegValueExistsOrDenied(HKEY_CLASSES_ROOT, key, name).
bool ClassValueExists(TRegScanner& s, std::wstring_view key, std::wstring_view name) {
  const TKeptKey* r = nullptr;
  switch (Kept(s, key, r)) {
    case TClassKeyState::Absent: return false;
    case TClassKeyState::Present: return r->Find(name) != nullptr;
    case TClassKeyState::Unknown: break;
  }
  return RegValueExistsOrDenied(kClasses, key, name);
}

// RegIsEmptyKey(HKEY_CLASSES_ROOT, key, top).
bool IsEmptyClassKey(TRegScanner& s, const std::wstring& key, std::optional<RegKeyInfo>& top) {
  const TKeptKey* r = nullptr;
  switch (Kept(s, key, r)) {
    case TClassKeyState::Absent: return false;
    case TClassKeyState::Unknown: return RegIsEmptyKey(kClasses, key, &top);
    case TClassKeyState::Present: break;
  }
  top = r->info;
  std::uint32_t values = r->info.values;
  if (values == 1 && r->values.size() == 1 && r->values[0].name.empty() && Trim(TextOf(*r, L"")).empty()) values = 0;
  if (values != 0) return false;
  for (std::wstring_view n : r->subKeys)
    if (!RegIsEmptyTree(kClasses, key + L"\\" + std::wstring(n))) return false;
  return true;
}

void CheckMimeTypes(TRegScanner& s) {
  std::vector<std::wstring> types;
  RegSubKeyNames(kClasses, kMimeTypes, types);
  for (const std::wstring& type : types) {
    if (s.Aborted()) return;
    const std::wstring key = SubKeyPath(kMimeTypes, type);
    s.SetCurKey(SubKeyPath(L"HKEY_CLASSES_ROOT", key), true);
    if (!RegValueExistsOrDenied(kClasses, key, L"Extension")) continue;
    std::wstring ext;
    RegReadValueText(kClasses, key, L"Extension", true, ext);
    if (!ext.empty() && ClassExists(s, ext)) continue;
    TProblem p = KeyProblem(kClasses, key, comreason::MimeExName);
    p.value = L"Extension";
    p.data = ext;
    p.params = ext;
    Report(s, p);
  }
}

// An extension whose program id is not registered and that offers no
// other way to open it.
void CheckExtensionProgram(TRegScanner& s, const std::wstring& ext) {
  std::wstring progId;
  ReadClassText(s, ext, L"", progId);
  if (progId.empty() || ClassExists(s, progId) || ClassExists(s, SubKeyPath(ext, L"OpenWithList")) ||
      ClassExists(s, SubKeyPath(ext, L"OpenWithProgids")) || ClassValueExists(s, ext, L"NoOpen"))
    return;
  TProblem p = KeyProblem(kClasses, ext, comreason::NoConnection);
  p.data = progId;
  p.params = progId;   // the program id that is not registered
  p.safe = false;
  Report(s, p);
}

void CheckDefaultIcon(TRegScanner& s, const std::wstring& cls) {
  const std::wstring key = SubKeyPath(cls, L"DefaultIcon");
  std::wstring text;
  if (!ReadClassText(s, key, L"", text)) return;
  // "file,index": the file alone is tested.
  const std::wstring path = ExtractFileRef(std::wstring_view(text).substr(0, text.find(L',')), true);
  if (path.empty()) return;
  TProblem p;
  p.root = kClasses;
  p.key = key;
  p.data = text;
  p.removal = ttRegKey;
  ReportIfMissing(s, p, path, comreason::InvalidPathToIcon);
}

void CheckOpenCommand(TRegScanner& s, const std::wstring& cls) {
  const std::wstring key = SubKeyPath(cls, L"shell\\open\\command");
  std::wstring text;
  RegKeyInfo info;
  const TKeptKey* kept = nullptr;
  const TClassKeyState known = Kept(s, key, kept);
  if (known == TClassKeyState::Absent) return;
  if (kept) {
    text = TextOf(*kept, L"");
    info = kept->info;
  } else {
    // The command and the key's value count from one open.
    TOrvaRegistry reg;
    reg.SetRootKey(kClasses);
    reg.SetAccess(RegAccessFor(key, true));
    if (!reg.OpenKeyReadOnly(key)) return;
    text = reg.GetDataAsString(L"", false);
    reg.GetKeyInfo(info);
  }
  TProblem p;
  p.root = kClasses;
  p.key = key;
  p.removal = ttRegKey;
  if (info.values == 0) {
    p.reason = comreason::EmptyShellCommand;
    Report(s, p);
    return;
  }
  const std::wstring path = ExtractFileRef(text, true);
  if (path.empty()) return;
  p.data = text;
  // The path tested goes into the parameters: the user sees what is missing.
  ReportIfMissing(s, p, path, comreason::InvalidShellCommand);
}

}  // namespace

void CheckFileTypes(TRegScanner& s) {
  CheckMimeTypes(s);
  const TKeyNamesPtr classes = ClassRootNames(s);
  for (const std::wstring& cls : classes->names) {
    if (s.Aborted()) return;
    s.SetCurKey(SubKeyPath(L"HKEY_CLASSES_ROOT", cls), true);
    std::optional<RegKeyInfo> top;
    if (IsEmptyClassKey(s, cls, top)) {
      TProblem p = KeyProblem(kClasses, cls, reason::EmptyKey);
      Report(s, p);
      continue;   // its sub-keys go with it
    }
    if (!cls.empty() && cls.front() == L'.') CheckExtensionProgram(s, cls);
    // A class seen to have no sub-keys (most extensions) has neither to open.
    if (top && top->subKeys == 0) continue;
    // Of the class's type sub-keys only these two can name a missing file.
    CheckDefaultIcon(s, cls);
    CheckOpenCommand(s, cls);
  }
}

bool HasNoAssociation(RegHandle root, std::wstring_view key) {
  RegKeyInfo info;
  RegKeyInfoOf(root, key, info);
  if (info.subKeys == 0 && info.values == 0) return true;
  if (Exists(root, SubKeyPath(key, L"OpenWithList"))) return false;
  std::wstring progId;
  RegReadValueText(root, SubKeyPath(key, L"UserChoice"), L"ProgId", true, progId);
  if (!progId.empty()) return false;
  std::vector<std::wstring> progIds;
  RegValueNames(root, SubKeyPath(key, L"OpenWithProgids"), progIds);
  for (const std::wstring& id : progIds)
    if (!Trim(id).empty() && Exists(kClasses, id)) return false;
  return true;
}

namespace {
// What an extension record without a program names and the system lacks:
// the program ids it lists that are not registered, else the extension.
std::wstring MissingProgIds(RegHandle root, std::wstring_view key, std::wstring_view ext) {
  std::vector<std::wstring> progIds;
  RegValueNames(root, SubKeyPath(key, L"OpenWithProgids"), progIds);
  std::wstring missing;
  for (const std::wstring& id : progIds) {
    if (Trim(id).empty() || Exists(kClasses, id)) continue;
    if (!missing.empty()) missing += L',';
    missing += id;
  }
  return missing.empty() ? std::wstring(ext) : missing;
}
}  // namespace

void CheckFileExts(TRegScanner& s, const TScanHive& hive) {
  const std::wstring base = hive.Key(keys::kFileExts);
  std::vector<std::wstring> exts;
  RegSubKeyNames(hive.root, base, exts);
  const std::wstring user = hive.UserName();
  const TScanHive root{hive.root, L"", nullptr};
  for (const std::wstring& ext : exts) {
    if (s.Aborted()) return;
    const std::wstring key = SubKeyPath(base, ext);
    s.SetCurKey(root.FullPath(key), true);
    if (ext.empty() || ext.front() != L'.') continue;
    // An empty tree is also one whose deep item count is 0.
    if (!RegIsEmptyTree(hive.root, key) && !HasNoAssociation(hive.root, key)) continue;
    const std::wstring missing = MissingProgIds(hive.root, key, ext);
    TProblem p = KeyProblem(hive.root, key, comreason::InvalidOpenWith);
    p.user = user;
    p.data = missing;
    p.params = missing;
    Report(s, p);
  }
}

void CheckApplications(TRegScanner& s) {
  constexpr std::wstring_view kApplications = L"Applications";
  std::vector<std::wstring> apps;
  {
    TOrvaRegistry reg;
    reg.SetRootKey(kClasses);
    reg.SetAccess(RegAccessFor(kApplications, true, false));
    if (reg.OpenKeyReadOnly(kApplications)) reg.GetKeyNames(apps);
  }
  // Shows no keys and does not stop early: the list is short.
  for (const std::wstring& app : apps) {
    const std::wstring key = SubKeyPath(kApplications, app);
    std::wstring command;
    if (!RegReadValueText(kClasses, SubKeyPath(key, L"shell\\open\\command"), L"", false, command)) continue;
    TProblem p = KeyProblem(kClasses, key, reason::EmptyKeys);
    p.data = command;
    p.params = app;
    ReportIfMissing(s, p, ExtractFileRef(command, true), reason::EmptyKeys);
  }
}

}  // namespace hw
