#pragma once
// Counters, steps and notice codes of a clean.
#include <cstdint>

namespace hw {

// Counters of the last clean.
struct TCleanKeyInfo {
  std::int32_t TotalKeys = 0;    // entries handled by the removal step
  std::int32_t SafeKeys = 0;     // removed entries rated safe
  std::int32_t UnSafeKeys = 0;   // removed entries not rated safe
  std::int32_t FailRemove = 0;   // entries that could not be removed
};

enum TDelAction : std::uint8_t { daBack = 0, daClean = 1 };

// wParam of the cleaner's message (notice::kCleaner, 2025).
namespace notice {
inline constexpr std::uintptr_t kCleanStarted = 1025;   // lParam 0
inline constexpr std::uintptr_t kCleanEnded = 1026;     // lParam 0; Busy already false
inline constexpr std::uintptr_t kCleanStep = 1027;      // lParam: TDelAction of the step now starting
}  // namespace notice

}  // namespace hw
