#pragma once
// Values that are hard to carry through a registration file and back:
// quotes, backslashes, brackets, non-ASCII, embedded NULs, every type, a
// 1 MB binary; and a 20-level tree. Shared by the round-trip tests.
#include <cstdint>
#include <string>
#include <vector>

#include "registry/RegistryPort.h"

namespace hw::test {

struct HardValue {
  std::wstring name;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

// With `unterminated`, also a REG_SZ without its terminating NUL.
std::vector<HardValue> HardValues(bool unterminated);
// Creates `path` and sets the values there.
void SetHardValues(RegistryPort& r, RegHandle root, const std::wstring& path, const std::vector<HardValue>& values);
// Creates path\L1\...\L20 with "at20"="leaf" at the bottom.
void CreateDeepTree(RegistryPort& r, RegHandle root, const std::wstring& path);

}  // namespace hw::test
