// libFuzzer entry for the hive reader: any bytes must open or fail with a
// message, and a hive that opens must walk to its end or fail likewise, with
// no fault under the address and undefined-behaviour sanitizers.
// Built and run by scripts/fuzz-hive.sh, never part of the test run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "registry/hive/HiveDigest.h"
#include "registry/hive/HiveWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hw::hive::HiveReader reader;
  if (!reader.Open(std::vector<std::uint8_t>(data, data + size))) return 0;
  hw::hive::TreeDigest digest;
  std::wstring error;
  hw::hive::DigestOfHive(reader, digest, error);
  // Direct accessors on whatever the root names, as callers use them.
  hw::hive::HiveKey root;
  if (reader.ReadKey(reader.Header().rootCell, root)) {
    std::vector<std::uint8_t> sd;
    reader.ReadSecurity(root.security, sd);
    std::wstring cls;
    reader.ReadClass(root, cls);
  }
  return 0;
}
