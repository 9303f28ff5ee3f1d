// The file-reference walk of a key tree, shared by the class-root, software
// and history checks.
#include <optional>
#include <string>
#include <vector>

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "registry/RegPaths.h"
#include "scanner/FileRefs.h"
#include "scanner/checks/CheckApi.h"
#include "shell/Text.h"

namespace hw {
namespace {

std::wstring LastName(std::wstring_view key) {
  const std::size_t p = key.rfind(L'\\');
  return Trim(p == std::wstring_view::npos ? key : key.substr(p + 1));
}

struct Walk {
  Walk(TRegScanner& scanner, RegHandle r, const TUserInfo* u) : s(scanner), root(r), user(u) {}
  TRegScanner& s;
  RegHandle root;
  const TUserInfo* user;
  std::wstring rootName = RootKeyName(root);
  std::wstring userName = user ? user->UserName : std::wstring();
  bool expand = user == nullptr;
  bool showSubKeys = s.ScanLevel() == slDeep && s.Win64();
  std::wstring shown;   // reused for SetCurKey texts

  // Reports the key's values and returns its sub-key names.
  // A sub-key entered by the walk must open with full access (the result
  // filter's test); the walk's own starting key only has to be readable.
  // `info` (when it could be read) and `listed` tell what was read of an
  // opened key; a key the snapshot asks for is kept there when it was read whole.
  std::vector<std::wstring> Visit(const std::wstring& key, bool filtered, bool& opened,
                                  std::optional<RegKeyInfo>& info, bool& listed) {
    std::vector<std::wstring> names;
    listed = false;
    TOrvaRegistry reg;
    reg.SetRootKey(root);
    reg.SetAccess(RegAccessFor(key, false));
    opened = reg.OpenKey(key, false);
    // Opened with full access, the handle is the one the result filter would open.
    const RegHandle fullAccess = opened ? reg.CurrentKey() : 0;
    if (!opened && !filtered) {
      reg.SetAccess(RegAccessFor(key, true));
      opened = reg.OpenKeyReadOnly(key);
    }
    if (!opened) return names;
    // One key-info query serves both lists.
    if (!reg.GetKeyInfo(info.emplace())) {
      info.reset();
      return names;
    }
    const bool keep = keepClassKeys && TScanSnapshot::KeepsClassKey(key);
    TKeyRecord record;
    bool aborted = false;
    reg.ForEachValue(*info, data, [&](const std::wstring& name, bool read, std::uint32_t type) {
      if (s.Aborted()) {
        aborted = true;
        return false;
      }
      shown.assign(rootName).append(L"\\").append(key).append(L"\\").append(name);
      s.SetCurKey(shown, false);
      if (keep && read) record.values.push_back(TKeyRecord::Value{name, type, data});
      // Most values cannot name a file: their text is never made.
      if (!read || !MayNameFile(type, data.data(), data.size())) return true;
      const std::wstring text = RenderValueText(type, data.data(), data.size(), false);
      if (text.size() <= 3) return true;
      const std::wstring path = ExtractFileRef(text, expand);
      if (path.empty()) return true;
      TProblem p;
      p.root = root;
      p.key = key;
      p.value = name;
      p.data = text;
      p.removal = ttRegValue;
      p.user = userName;
      p.openKey = fullAccess;
      if (ReportDriveRule(s, p, path)) return true;
      if (FileExistsEx(path) || IContains(path, L"desktop.arx")) return true;
      p.reason = reason::FileNotExist;
      p.params = path;
      Report(s, p);
      return true;
    });
    if (aborted) return {};
    listed = reg.GetKeyNames(names, {}, &*info);
    // A value that could not be read (it is not kept), or a list cut short,
    // leaves the key to the registry.
    if (keep && listed && record.values.size() == info->values) {
      record.info = *info;
      if (key.find(L'\\') == std::wstring::npos) record.subKeys = names;   // only a top-level key's list is kept
      keepClassKeys->KeepClassKey(key, std::move(record));
    }
    return names;
  }
  TScanSnapshot* keepClassKeys = nullptr;
  std::vector<std::uint8_t> data;   // reused for value bytes
};

}  // namespace

void CheckValueFileRefs(TRegScanner& s, RegHandle root, std::wstring_view key, const TUserInfo* user,
                        const TValueWalkOptions& options) {
  if (s.Aborted()) return;
  Walk w(s, root, user);
  w.keepClassKeys = root == HKEY_CLASSES_ROOT_ ? options.keepClassKeys : nullptr;
  // Depth-first without recursion: the registry nests 512 levels deep and
  // the worker's stack is not the place for that.
  struct Frame {
    std::size_t keyLength;
    std::vector<std::wstring> subKeys;
    std::size_t next = 0;
    std::wstring lastName;
    bool showSubKeys;
  };
  std::wstring path(key);
  std::vector<Frame> stack;
  auto enter = [&](bool filtered) {
    bool opened = false, listed = false;
    std::optional<RegKeyInfo> info;
    std::vector<std::wstring> subKeys = w.Visit(path, filtered, opened, info, listed);
    if (!opened) return;
    if (!filtered && options.afterStart && !s.Aborted() && !options.afterStart(info, subKeys, listed)) return;
    const bool isWowRoot = IEquals(path, L"WOW6432NODE") || IEquals(path, L"SOFTWARE\\WOW6432NODE");
    stack.push_back(Frame{path.size(), std::move(subKeys), 0, LastName(path), w.showSubKeys && !isWowRoot});
  };
  enter(false);
  while (!stack.empty() && !s.Aborted()) {
    Frame& f = stack.back();
    if (f.next >= f.subKeys.size()) {
      stack.pop_back();
      if (!stack.empty()) path.resize(stack.back().keyLength);
      continue;
    }
    const std::wstring& sub = f.subKeys[f.next++];
    path.resize(f.keyLength);
    path += L'\\';
    path += sub;
    if (f.showSubKeys) {
      w.shown.assign(w.rootName).append(L"\\").append(path);
      s.SetCurKey(w.shown, false);
    }
    const std::wstring_view name = TrimView(sub);
    if (name.empty() || IEquals(name, f.lastName)) continue;
    if (!s.PassesExclusions(root, path, L"")) continue;
    enter(true);
  }
}

}  // namespace hw
