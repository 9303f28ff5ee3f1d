#pragma once
// Program-wide values prepared once at start-up, before any window exists,
// and read-only afterwards (the user list lives with the registry paths).
#include <cstdint>

namespace hw {

struct SystemFlags {
  bool isWin64 = false;         // WOW64 process on x64, Itanium or ARM64 Windows, or a 64-bit build on 64-bit Windows
  bool fileRedirection = false; // WOW64 on x64 or Itanium: file tests switch redirection off
  bool isAdmin = false;         // the token holds the Administrators group
  std::uint32_t major = 0, minor = 0, build = 0;   // 0.0.0 when the version could not be read
};

const SystemFlags& Flags();
void SetFlags(const SystemFlags& flags);

}  // namespace hw
