#pragma once
// Every key and value below a key, with types and bytes, for comparing a
// registry before and after an operation.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "registry/RegistryPort.h"

namespace hw::test {

// "path\<key>" for each key, "path\name" for each value -> (type, bytes).
using RegSnapshot = std::map<std::wstring, std::tuple<std::uint32_t, std::vector<std::uint8_t>>>;

void TakeSnapshot(RegistryPort& r, RegHandle root, const std::wstring& path, RegSnapshot& out);
// Empty when equal; else the differences, one a line.
std::string SnapshotDifferences(const RegSnapshot& expected, const RegSnapshot& actual);

}  // namespace hw::test
