#include "registry/RegLinks.h"

#include "registry/RegHelpers.h"

namespace hw {

bool RegKeyIsLink(RegistryPort& reg, RegHandle root, std::wstring_view path, std::uint32_t view) {
  RegHandle h = 0;
  if (reg.OpenKeyEx(root, path, regoption::OpenLink, regaccess::QueryValue | (view & regaccess::ViewMask), h) !=
      regstatus::Success)
    return false;
  const bool link = OpenKeyIsLink(reg, h);
  reg.CloseKey(h);
  return link;
}

bool OpenKeyIsLink(RegistryPort& reg, RegHandle key) {
  std::uint32_t type = 0;
  return reg.QueryValue(key, kSymbolicLinkValue, &type, nullptr, nullptr) == regstatus::Success &&
         type == regtype::Link;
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

namespace {

// Whether an open key is a link, and whether it may have sub-keys. The
// key's counts spare the two questions most keys do not need: a link holds
// a value with the link value's name, and a key without sub-keys has
// nothing to list. Without them, both are asked.
bool IsLinkKey(RegistryPort& reg, RegHandle h, bool& mayHaveSubKeys) {
  RegKeyInfo info;
  const bool counted = reg.QueryInfoKey(h, info) == regstatus::Success;
  mayHaveSubKeys = !counted || info.subKeys > 0;
  return (!counted || MayHoldValue(info, kSymbolicLinkValue)) && OpenKeyIsLink(reg, h);
}

}  // namespace

RegStatus FindLinkBelowOpen(RegistryPort& reg, RegHandle top, std::wstring_view path, std::uint32_t view,
                            std::wstring& link) {
  link.clear();
  if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  const std::uint32_t access = regaccess::Read | (view & regaccess::ViewMask);
  // Depth first without recursion (a hostile tree may nest 512 levels), in
  // the registry's order. Each sub-key is opened by its name below its
  // parent's handle, held open on the stack, so the system resolves one
  // name rather than the whole path again; `at` follows the walk.
  struct Frame {
    RegHandle h;
    std::vector<std::wstring> names;
    std::size_t next;
    std::size_t length;   // of the key's path in `at`
  };
  std::vector<Frame> stack;
  std::wstring at(path);
  RegStatus st = regstatus::Success;
  const auto close = [&](RegHandle h) {
    if (h != top) reg.CloseKey(h);
  };
  // True when the key is a link. A key with sub-keys goes on the stack
  // with their list; any other is done with.
  auto enter = [&](RegHandle h) {
    bool more = false;
    if (IsLinkKey(reg, h, more)) return true;
    if (!more) {
      close(h);
      return false;
    }
    Frame f{h, {}, 0, at.size()};
    st = EnumAllSubKeys(reg, h, f.names);
    stack.push_back(std::move(f));
    return false;
  };
  bool found = enter(top);
  while (!found && st == regstatus::Success && !stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.names.size()) {
      close(f.h);
      stack.pop_back();
      continue;
    }
    const std::size_t length = f.length;
    const std::wstring& name = f.names[f.next++];
    RegHandle child = 0;
    const RegStatus opened = reg.OpenKeyEx(f.h, name, regoption::OpenLink, access, child);
    if (opened == regstatus::FileNotFound) continue;   // gone meanwhile
    if (opened != regstatus::Success) {
      st = opened;
      break;
    }
    at.resize(length);
    if (!at.empty()) at += L'\\';
    at += name;
    found = enter(child);   // may move the stack: `f` is not used after this
    if (found) close(child);
  }
  for (const Frame& f : stack) close(f.h);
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
