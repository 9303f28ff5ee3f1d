#pragma once
// A count and fingerprint of a key tree that does not depend on the order in
// which keys and values are listed: the same tree read from a hive file and
// through the registry gives the same digest, and one changed byte, name,
// type, key or value changes it.
// Thread-safety: plain data; each function works on its own arguments.
#include <cstdint>
#include <string>

#include "registry/hive/HiveReader.h"
#include "registry/hive/HiveTree.h"

namespace hw::hive {

struct TreeDigest {
  std::uint64_t keys = 0;
  std::uint64_t values = 0;
  std::uint64_t hash = 0;
  bool operator==(const TreeDigest&) const = default;
};

TreeDigest DigestOfTree(const TreeKey& root);
// False when the hive cannot be walked; `error` says why. Symbolic-link keys
// (with what lies below them) are left out: the registry functions follow
// links, so the live side cannot see them as the file stores them.
bool DigestOfHive(HiveReader& reader, TreeDigest& digest, std::wstring& error);

}  // namespace hw::hive
