/*
 * Finds registry links and lists names in full, working directly on the port with raw handles that
 * must be closed on every way out. FindLinkInTree opens the top of a subtree and hands it to
 * FindLinkBelowOpen, which walks depth first and stops at the first link. Keys are opened with the
 * open-link option, so the walk sees the link itself and never enters its target.
 */
#include "registry/RegLinks.h"

#include <iterator>

#include "registry/RegHelpers.h"

namespace hw {

bool RegKeyIsLink(RegistryPort& reg, RegHandle root, std::wstring_view path, std::uint32_t view) {
  RegHandle h = 0;
  // Only the view bits of the argument are used, so a caller may pass a whole access mask without
  // widening the rights asked for.
  if (reg.OpenKeyEx(root, path, regoption::OpenLink, regaccess::QueryValue | (view & regaccess::ViewMask), h) !=
      regstatus::Success)
    return false;
  std::uint32_t type = 0;
  // The null data and size ask for the type alone, which is all the test needs.
  const RegStatus st = reg.QueryValue(h, kSymbolicLinkValue, &type, nullptr, nullptr);
  reg.CloseKey(h);
  return st == regstatus::Success && type == regtype::Link;
}

namespace {

// Shared loop for keys and values: counts up from index 0 until the port reports no more items. On
// any other status the names gathered so far stay in the list.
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

RegStatus FindLinkBelowOpen(RegistryPort& reg, RegHandle top, RegHandle root, std::wstring_view path,
                            std::uint32_t view, std::wstring& link) {
  link.clear();
  const std::uint32_t access = regaccess::Read | (view & regaccess::ViewMask);
  if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  std::vector<std::wstring> stack{std::wstring(path)};
  std::vector<std::wstring> names;
  // True only while the top key is handled, whose handle belongs to the caller.
  bool first = true;
  while (!stack.empty()) {
    const std::wstring key = std::move(stack.back());
    stack.pop_back();
    RegHandle h = top;
    if (!first) {
      RegStatus st = reg.OpenKeyEx(root, key, regoption::OpenLink, access, h);
      if (st == regstatus::FileNotFound) continue;
      if (st != regstatus::Success) return st;
    }
    // Must run once on each way out of an opened key. It leaves the caller's handle open and
    // clears the flag, so that later keys are opened by path and closed here.
    const auto close = [&] {
      if (!first) reg.CloseKey(h);
      first = false;
    };
    // The key's counts spare the two questions most keys do not need: a
    // link holds a value with the link value's name, and a key without
    // sub-keys has nothing to list. Without them, both are asked.
    RegKeyInfo info;
    const bool counted = reg.QueryInfoKey(h, info) == regstatus::Success;
    std::uint32_t type = 0;
    if ((!counted || MayHoldValue(info, kSymbolicLinkValue)) &&
        reg.QueryValue(h, kSymbolicLinkValue, &type, nullptr, nullptr) == regstatus::Success &&
        type == regtype::Link) {
      close();
      link = key;
      return regstatus::Success;
    }
    if (counted && info.subKeys == 0) {
      close();
      continue;
    }
    const RegStatus st = EnumAllSubKeys(reg, h, names);
    // Closed before the status is looked at, so a failed listing does not leak the handle.
    close();
    if (st != regstatus::Success) return st;
    // Reversed so that keys are visited in listed order, which decides which link is reported when
    // there are several.
    for (auto it = names.rbegin(); it != names.rend(); ++it) stack.push_back(key + L"\\" + *it);
  }
  return regstatus::Success;
}

RegStatus FindLinkInTree(RegistryPort& reg, RegHandle root, std::wstring_view path, std::uint32_t view,
                         std::wstring& link) {
  link.clear();
  if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  RegHandle h = 0;
  const RegStatus st =
      reg.OpenKeyEx(root, path, regoption::OpenLink, regaccess::Read | (view & regaccess::ViewMask), h);
  // A missing top key holds no link: success, with the link left empty.
  if (st == regstatus::FileNotFound) return regstatus::Success;
  if (st != regstatus::Success) return st;
  const RegStatus found = FindLinkBelowOpen(reg, h, root, path, view, link);
  reg.CloseKey(h);
  return found;
}

bool RegTreeHoldsLink(RegHandle root, std::wstring_view path) {
  std::wstring link;
  FindLinkInTree(Registry(), root, path, RegAccessFor(path, true), link);
  return !link.empty();
}

}  // namespace hw
