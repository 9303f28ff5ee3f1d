#pragma once
// Writes a key tree as a hive file in the compact form Windows saves:
// one hive bin holding the cells back to back (format 1.3: "lf" sub-key
// lists, large data in one cell), one security cell shared by every key.
// Thread-safety: a pure function.
#include <cstdint>
#include <vector>

#include "registry/hive/HiveTree.h"

namespace hw::hive {

std::vector<std::uint8_t> WriteHive(const TreeKey& root, std::uint64_t lastWritten = 0);

}  // namespace hw::hive
