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

RegStatus FindLinkInTree(RegistryPort& reg, RegHandle root, std::wstring_view path, std::uint32_t view,
                         std::wstring& link) {
  link.clear();
  const std::uint32_t access = regaccess::Read | (view & regaccess::ViewMask);
  if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  std::vector<std::wstring> stack{std::wstring(path)};
  std::vector<std::wstring> names;
  while (!stack.empty()) {
    const std::wstring key = std::move(stack.back());
    stack.pop_back();
    RegHandle h = 0;
    RegStatus st = reg.OpenKeyEx(root, key, regoption::OpenLink, access, h);
    if (st == regstatus::FileNotFound) continue;
    if (st != regstatus::Success) return st;
    std::uint32_t type = 0;
    if (reg.QueryValue(h, kSymbolicLinkValue, &type, nullptr, nullptr) == regstatus::Success &&
        type == regtype::Link) {
      reg.CloseKey(h);
      link = key;
      return regstatus::Success;
    }
    st = EnumAllSubKeys(reg, h, names);
    reg.CloseKey(h);
    if (st != regstatus::Success) return st;
    for (auto it = names.rbegin(); it != names.rend(); ++it) stack.push_back(key + L"\\" + *it);
  }
  return regstatus::Success;
}

bool RegTreeHoldsLink(RegHandle root, std::wstring_view path) {
  std::wstring link;
  FindLinkInTree(Registry(), root, path, RegAccessFor(path, true), link);
  return !link.empty();
}

}  // namespace hw
