#include "registry/hive/HiveTree.h"

#include "registry/hive/HiveFormat.h"

namespace hw::hive {
namespace {

bool ReadInto(RegistryPort& reg, RegHandle key, TreeKey& node, RegStatus& status, unsigned depth) {
  if (depth >= kMaxDepth) {
    status = regstatus::InvalidParameter;
    return false;
  }
  RegKeyInfo info;
  if ((status = reg.QueryInfoKey(key, info)) != regstatus::Success) return false;
  node.lastWritten = info.lastWriteTime;
  std::wstring name;
  for (std::uint32_t i = 0;; ++i) {
    status = reg.EnumValue(key, i, name);
    if (status == regstatus::NoMoreItems) break;
    if (status != regstatus::Success) return false;
    TreeValue v;
    v.name = name;
    if ((status = reg.ReadValue(key, name, v.type, v.data)) != regstatus::Success) return false;
    node.values.push_back(std::move(v));
  }
  for (std::uint32_t i = 0;; ++i) {
    status = reg.EnumKey(key, i, name);
    if (status == regstatus::NoMoreItems) break;
    if (status != regstatus::Success) return false;
    RegHandle child = 0;
    if ((status = reg.OpenKey(key, name, regaccess::Read, child)) != regstatus::Success) return false;
    TreeKey sub;
    sub.name = name;
    const bool ok = ReadInto(reg, child, sub, status, depth + 1);
    reg.CloseKey(child);
    if (!ok) return false;
    node.children.push_back(std::move(sub));
  }
  status = regstatus::Success;
  return true;
}

}  // namespace

bool ReadTree(RegistryPort& registry, RegHandle key, TreeKey& tree, RegStatus& status) {
  tree.values.clear();
  tree.children.clear();
  return ReadInto(registry, key, tree, status, 0);
}

}  // namespace hw::hive
