#include "registry/RegLinks.h"

#include "registry/RegHelpers.h"

namespace hw {

bool RegKeyIsLink(RegistryPort& reg, RegHandle root, std::wstring_view path, std::uint32_t view) {
  RegHandle h = 0;
  if (reg.OpenKeyEx(root, path, regoption::OpenLink, regaccess::QueryValue | (view & regaccess::ViewMask), h) !=
      regstatus::Success)
    return false;
  std::uint32_t type = 0;
  const RegStatus st = reg.QueryValue(h, kSymbolicLinkValue, &type, nullptr, nullptr);
  reg.CloseKey(h);
  return st == regstatus::Success && type == regtype::Link;
}

namespace {

template <class Next>
RegStatus EnumAll(Next next, std::vector<std::wstring>& names) {
  names.clear();
  std::wstring name;
  for (std::uint32_t i = 0;; ++i) {
    const RegStatus st = next(i, name);
    if (st == regstatus::NoMoreItems) return regstatus::Success;
    if (st != regstatus::Success) return st;
    names.push_back(name);
  }
}

}  // namespace

RegStatus EnumAllSubKeys(RegistryPort& reg, RegHandle key, std::vector<std::wstring>& names) {
  return EnumAll([&](std::uint32_t i, std::wstring& n) { return reg.EnumKey(key, i, n); }, names);
}

RegStatus EnumAllValueNames(RegistryPort& reg, RegHandle key, std::vector<std::wstring>& names) {
  return EnumAll([&](std::uint32_t i, std::wstring& n) { return reg.EnumValue(key, i, n); }, names);
}

namespace {

// Depth first, in the registry's order. Each sub-key is opened by its name
// below its parent's handle, so the system resolves one name rather than
// the whole path again; `path` grows and shrinks with the walk and is the
// link's path when one is found.
RegStatus FindLinkBelow(RegistryPort& reg, RegHandle h, std::uint32_t access, std::wstring& path, bool& found) {
  // The key's counts spare the two questions most keys do not need: a
  // link holds a value with the link value's name, and a key without
  // sub-keys has nothing to list. Without them, both are asked.
  RegKeyInfo info;
  const bool counted = reg.QueryInfoKey(h, info) == regstatus::Success;
  std::uint32_t type = 0;
  if ((!counted || MayHoldValue(info, kSymbolicLinkValue)) &&
      reg.QueryValue(h, kSymbolicLinkValue, &type, nullptr, nullptr) == regstatus::Success &&
      type == regtype::Link) {
    found = true;
    return regstatus::Success;
  }
  if (counted && info.subKeys == 0) return regstatus::Success;
  std::vector<std::wstring> names;
  if (const RegStatus st = EnumAllSubKeys(reg, h, names); st != regstatus::Success) return st;
  const std::size_t length = path.size();
  for (const std::wstring& name : names) {
    RegHandle child = 0;
    RegStatus st = reg.OpenKeyEx(h, name, regoption::OpenLink, access, child);
    if (st == regstatus::FileNotFound) continue;   // gone meanwhile
    if (st != regstatus::Success) return st;
    if (!path.empty()) path += L'\\';
    path += name;
    st = FindLinkBelow(reg, child, access, path, found);
    reg.CloseKey(child);
    if (st != regstatus::Success || found) return st;
    path.resize(length);
  }
  return regstatus::Success;
}

}  // namespace

RegStatus FindLinkBelowOpen(RegistryPort& reg, RegHandle top, std::wstring_view path, std::uint32_t view,
                            std::wstring& link) {
  link.clear();
  if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  std::wstring at(path);
  bool found = false;
  const RegStatus st = FindLinkBelow(reg, top, regaccess::Read | (view & regaccess::ViewMask), at, found);
  if (found) link = std::move(at);
  return st;
}

RegStatus FindLinkInTree(RegistryPort& reg, RegHandle root, std::wstring_view path, std::uint32_t view,
                         std::wstring& link) {
  link.clear();
  if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  RegHandle h = 0;
  const RegStatus st =
      reg.OpenKeyEx(root, path, regoption::OpenLink, regaccess::Read | (view & regaccess::ViewMask), h);
  if (st == regstatus::FileNotFound) return regstatus::Success;
  if (st != regstatus::Success) return st;
  const RegStatus found = FindLinkBelowOpen(reg, h, path, view, link);
  reg.CloseKey(h);
  return found;
}

bool RegTreeHoldsLink(RegHandle root, std::wstring_view path) {
  std::wstring link;
  FindLinkInTree(Registry(), root, path, RegAccessFor(path, true), link);
  return !link.empty();
}

}  // namespace hw
