#include "scanner/ScanSnapshot.h"

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"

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

bool TScanSnapshot::ClassKeyExists(std::wstring_view path) {
  std::wstring id(1, static_cast<wchar_t>(RegAccessFor(path, true) & regaccess::ViewMask));
  id.append(path);
  if (auto it = fClassKeyExists.find(id); it != fClassKeyExists.end()) return it->second;
  const bool exists = RegKeyExistsOrDenied(HKEY_CLASSES_ROOT_, path);
  fClassKeyExists.emplace(std::move(id), exists);
  return exists;
}

}  // namespace hw
