#include "scanner/ScanSnapshot.h"

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "shell/Text.h"

namespace hw {

TKeyNamesPtr ListSubKeys(RegHandle root, std::wstring_view path, const std::function<bool()>& stop, bool& complete) {
  auto list = std::make_shared<TKeyNames>();
  complete = true;
  TOrvaRegistry reg;
  reg.SetRootKey(root);
  reg.SetAccess(RegAccessFor(path, true));
  if (!reg.OpenKey(path, false)) return list;
  RegKeyInfo info;
  list->opened = reg.GetKeyInfo(info) && reg.GetKeyNames(list->names, stop, &info);
  list->subKeys = info.subKeys;
  complete = !stop || !stop();
  return list;
}

TKeyNamesPtr TScanSnapshot::ClassRootNames(const std::function<bool()>& stop) {
  const std::uint32_t view = RegAccessFor(L"", true) & regaccess::ViewMask;
  if (auto it = fClassRoot.find(view); it != fClassRoot.end()) return it->second;
  bool complete = false;
  TKeyNamesPtr list = ListSubKeys(HKEY_CLASSES_ROOT_, L"", stop, complete);
  if (complete) fClassRoot.emplace(view, list);
  return list;
}

namespace {

// A class key's table key: the bits of its view, then its path as asked.
const std::wstring& ViewedPath(std::wstring_view path, std::wstring& id) {
  id.assign(1, static_cast<wchar_t>(RegAccessFor(path, true) & regaccess::ViewMask));
  id.append(path);
  return id;
}

// A kept class key's table key: ViewedPath with the path upper-cased.
const std::wstring& ClassKeyId(std::wstring_view path, std::wstring& id) {
  ViewedPath(path, id);
  for (std::size_t i = 1; i < id.size(); ++i) id[i] = FoldUpper(id[i]);
  return id;
}

}  // namespace

const TKeptKey::Value* TKeptKey::Find(std::wstring_view name) const {
  for (const Value& v : values)
    if (IEquals(v.name, name)) return &v;
  return nullptr;
}

bool TKeptKey::HasSubKey(std::wstring_view name) const {
  for (std::wstring_view n : subKeys)
    if (IEquals(n, name)) return true;
  return false;
}

bool TScanSnapshot::KeepsClassKey(std::wstring_view path) {
  // Asked for every key the walk enters: no allocation.
  const std::size_t slash = path.find(L'\\');
  if (slash == std::wstring_view::npos) return true;
  const std::wstring_view rest = path.substr(slash + 1);
  // "shell" and "shell\\open" are not kept: their lists would cost more
  // memory than the rare class with verbs but no open command costs calls.
  return IEquals(rest, L"CLSID") || IEquals(rest, L"DefaultIcon") || IEquals(rest, L"shell\\open\\command");
}

std::wstring_view TScanSnapshot::ArenaText(std::wstring_view s) {
  wchar_t* p = std::pmr::polymorphic_allocator<>(&fArena).allocate_object<wchar_t>(s.size() + 1);
  std::copy(s.begin(), s.end(), p);
  return std::wstring_view(p, s.size());
}

void TScanSnapshot::KeepClassKey(std::wstring_view path, const TKeyRecord& record) {
  std::pmr::polymorphic_allocator<> arena(&fArena);
  TKeptKey kept;
  kept.info = record.info;
  // Only a top-level key's list answers for keys below it that were not kept.
  if (path.find(L'\\') == std::wstring_view::npos && !record.subKeys.empty()) {
    std::wstring_view* names = arena.allocate_object<std::wstring_view>(record.subKeys.size());
    for (std::size_t i = 0; i < record.subKeys.size(); ++i) names[i] = ArenaText(record.subKeys[i]);
    kept.subKeys = {names, record.subKeys.size()};
  }
  if (!record.values.empty()) {
    TKeptKey::Value* values = arena.allocate_object<TKeptKey::Value>(record.values.size());
    for (std::size_t i = 0; i < record.values.size(); ++i) {
      const TKeyRecord::Value& v = record.values[i];
      std::uint8_t* bytes = arena.allocate_object<std::uint8_t>(v.data.size() + 1);
      std::copy(v.data.begin(), v.data.end(), bytes);
      values[i] = TKeptKey::Value{ArenaText(v.name), v.type, {bytes, v.data.size()}};
    }
    kept.values = {values, record.values.size()};
  }
  fClassKeys->insert_or_assign(THashedText::Of(ArenaText(ClassKeyId(path, fId))), kept);
}

TClassKeyState TScanSnapshot::FindClassKey(std::wstring_view path, const TKeptKey*& record) const {
  record = nullptr;
  // The 32-bit branch may be another view on older systems: left to the registry.
  if (fClassKeys->empty() || path.empty() || IContains(path, L"wow6432node")) return TClassKeyState::Unknown;
  // An empty part or a stray backslash is the registry's to judge.
  if (path.front() == L'\\' || path.back() == L'\\' || path.find(L"\\\\") != std::wstring_view::npos)
    return TClassKeyState::Unknown;
  if (auto it = fClassKeys->find(THashedText::Of(ClassKeyId(path, fId))); it != fClassKeys->end()) {
    record = &it->second;
    return TClassKeyState::Present;
  }
  // A kept top-level key lists all its sub-keys: a path through one it
  // does not list is absent; through one it lists but that was not kept
  // (the walk skipped it, or it is not of a kept shape), not known.
  if (const std::size_t slash = path.find(L'\\'); slash != std::wstring_view::npos) {
    const std::wstring_view below = path.substr(slash + 1);
    auto it = fClassKeys->find(THashedText::Of(ClassKeyId(path.substr(0, slash), fId)));
    if (it != fClassKeys->end() && !it->second.HasSubKey(below.substr(0, below.find(L'\\'))))
      return TClassKeyState::Absent;
  }
  return TClassKeyState::Unknown;
}

bool TScanSnapshot::ClassKeyExists(std::wstring_view path) {
  const TKeptKey* record = nullptr;
  switch (FindClassKey(path, record)) {
    case TClassKeyState::Present: return true;
    case TClassKeyState::Absent: return false;
    case TClassKeyState::Unknown: break;
  }
  const THashedText asked = THashedText::Of(ViewedPath(path, fId));
  if (auto it = fClassKeyExists->find(asked); it != fClassKeyExists->end()) return it->second;
  const bool exists = RegKeyExistsOrDenied(HKEY_CLASSES_ROOT_, path);
  fClassKeyExists->emplace(THashedText{asked.hash, ArenaText(fId)}, exists);
  return exists;
}

}  // namespace hw
