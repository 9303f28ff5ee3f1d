#pragma once
// A key tree read through the registry port, as a hive file stores it: the
// form in which the tree is written out (HiveWriter) and counted (HiveDigest).
// Thread-safety: plain data; the reading function uses the port from the calling thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "registry/RegistryPort.h"

namespace hw::hive {

struct TreeValue {
  std::wstring name;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

struct TreeKey {
  std::wstring name;
  std::uint64_t lastWritten = 0;
  std::vector<TreeValue> values;
  std::vector<TreeKey> children;
};

// Reads the whole tree below an open key. False with the status of the first
// call that failed (a walk never stops early on its own, so a port that keeps
// answering errors gives a clear failure rather than a short tree). With
// `skipped`, what cannot be read is left out and counted instead. Sub-keys for
// which `leaveOut` says so are left out with their whole subtree.
bool ReadTree(RegistryPort& registry, RegHandle key, TreeKey& tree, RegStatus& status,
              std::size_t* skipped = nullptr, const std::function<bool(RegHandle)>& leaveOut = {});

}  // namespace hw::hive

namespace hw::hive {
class HiveReader;

// The whole tree of a hive file (checked as WalkHive checks it).
bool ReadHiveTree(HiveReader& reader, TreeKey& tree, std::wstring& error);
// Writes a tree's values onto `key` and its sub-keys below it. Keys whose
// names the registry cannot take (a backslash inside) are skipped and counted.
RegStatus PlantTree(RegistryPort& registry, RegHandle key, const TreeKey& tree, std::size_t& skipped);

}  // namespace hw::hive
