/*
 * Moves key trees between registry ports, hive files and memory. ReadTree descends through open
 * handles of a port, and ReadHiveTree lets WalkHive drive a TreeBuilder over a hive file; both
 * fill the same TreeKey form, which PlantTree writes back through a port, parents before children.
 * ReadInto and PlantTree recurse once per level, while TreeBuilder keeps its own stack of open
 * nodes.
 */
#include "registry/hive/HiveTree.h"

#include "registry/hive/HiveFormat.h"

namespace hw::hive {
namespace {

// The depth limit ends the read even when skipping. On a false return, node holds what was read
// before, without the sub-key that failed, and the child handles opened on the way are closed.
bool ReadInto(RegistryPort& reg, RegHandle key, TreeKey& node, RegStatus& status, unsigned depth,
              std::size_t* skipped, const std::function<bool(RegHandle)>& leaveOut) {
  if (depth >= kMaxDepth) {
    status = regstatus::InvalidParameter;
    return false;
  }
  // A failure ends the read, or, when skipping, only the part that failed.
  auto failed = [&](RegStatus st) {
    status = st;
    if (!skipped) return true;
    ++*skipped;
    return false;
  };
  RegKeyInfo info;
  if (RegStatus st = reg.QueryInfoKey(key, info); st != regstatus::Success && failed(st)) return false;
  node.lastWritten = info.lastWriteTime;
  std::wstring name;
  for (std::uint32_t i = 0;; ++i) {
    RegStatus st = reg.EnumValue(key, i, name);
    if (st == regstatus::NoMoreItems) break;
    if (st != regstatus::Success) {
      if (failed(st)) return false;
      // Stops the listing rather than trying the next index: a port that answers each index with
      // an error would keep the loop running for ever.
      break;
    }
    TreeValue v;
    v.name = name;
    if ((st = reg.ReadValue(key, name, v.type, v.data)) != regstatus::Success) {
      if (failed(st)) return false;
      continue;
    }
    node.values.push_back(std::move(v));
  }
  for (std::uint32_t i = 0;; ++i) {
    RegStatus st = reg.EnumKey(key, i, name);
    if (st == regstatus::NoMoreItems) break;
    if (st != regstatus::Success) {
      if (failed(st)) return false;
      break;
    }
    RegHandle child = 0;
    if ((st = reg.OpenKey(key, name, regaccess::Read, child)) != regstatus::Success) {
      if (failed(st)) return false;
      continue;
    }
    if (leaveOut && leaveOut(child)) {
      reg.CloseKey(child);
      continue;
    }
    TreeKey sub;
    sub.name = name;
    const bool ok = ReadInto(reg, child, sub, status, depth + 1, skipped, leaveOut);
    reg.CloseKey(child);
    if (!ok) return false;
    node.children.push_back(std::move(sub));
  }
  // Overwrites what failed() left in status when skipping, so a read that only left parts out
  // reports success.
  status = regstatus::Success;
  return true;
}

}  // namespace

bool ReadTree(RegistryPort& registry, RegHandle key, TreeKey& tree, RegStatus& status, std::size_t* skipped,
              const std::function<bool(RegHandle)>& leaveOut) {
  tree.values.clear();
  tree.children.clear();
  return ReadInto(registry, key, tree, status, 0, skipped, leaveOut);
}

}  // namespace hw::hive

#include "registry/hive/HiveWalk.h"

namespace hw::hive {
namespace {

class TreeBuilder : public HiveVisitor {
 public:
  explicit TreeBuilder(TreeKey& root) { fStack.push_back(&root); }
  void EnterKey(const HiveKey& key, unsigned depth) override {
    // Going from depth 3 back to depth 1 cuts the stack to two entries: fStack[0] is the parent,
    // and fStack[1], still the previous sibling, is replaced below.
    fStack.resize(depth + 1);
    TreeKey* node = fStack[0];
    if (depth > 0) {
      fStack[depth - 1]->children.emplace_back();
      node = &fStack[depth - 1]->children.back();
    }
    node->name = key.name;
    node->lastWritten = key.lastWritten;
    fStack[depth] = node;
    fCurrent = node;
  }
  void Value(const HiveKey&, const HiveValue& v) override {
    // The bytes are copied because v.data may point into the reader's buffer, which the next
    // ReadValue reuses.
    fCurrent->values.push_back(TreeValue{v.name, v.type, std::vector<std::uint8_t>(v.data, v.data + v.size)});
  }

 private:
  // Pointers stay valid: a key's children are only added while it is the deepest open key.
  std::vector<TreeKey*> fStack;
  TreeKey* fCurrent = nullptr;
};

}  // namespace

bool ReadHiveTree(HiveReader& reader, TreeKey& tree, std::wstring& error) {
  tree = TreeKey{};
  TreeBuilder builder(tree);
  HiveWalkStats stats;
  return WalkHive(reader, &builder, stats, error);
}

// A refused key is counted once, without the keys below it, and planting goes on; a value that
// cannot be set ends the whole run with its status.
RegStatus PlantTree(RegistryPort& registry, RegHandle key, const TreeKey& tree, std::size_t& skipped) {
  for (const TreeValue& v : tree.values) {
    RegStatus st = registry.SetValue(key, v.name, v.type, v.data.data(), std::uint32_t(v.data.size()));
    if (st != regstatus::Success) return st;
  }
  for (const TreeKey& c : tree.children) {
    if (c.name.empty() || c.name.find(L'\\') != std::wstring::npos) {
      ++skipped;
      continue;
    }
    RegHandle child = 0;
    RegStatus st = registry.CreateKey(key, c.name, regaccess::AllAccess, child);
    if (st != regstatus::Success) {
      ++skipped;
      continue;
    }
    st = PlantTree(registry, child, c, skipped);
    registry.CloseKey(child);
    if (st != regstatus::Success) return st;
  }
  return regstatus::Success;
}

}  // namespace hw::hive
