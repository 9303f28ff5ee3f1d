#pragma once
// The hive table that the defragmenter's analysis fills and its compaction
// consumes, and the notices its engine sends (message 2025).
// Thread-safety: plain data.
#include <cstdint>
#include <string>
#include <vector>

namespace hw {

struct THiveInfo {
  std::wstring KeyEntry;       // name in the hive list, e.g. \REGISTRY\MACHINE\SOFTWARE
  std::wstring HiveFile;       // drive path of the hive file
  std::int32_t HiveSize = 0;   // low 32 bits of the file size
  std::wstring CompactFile;    // accepted compacted copy; empty: not to be compacted
  std::int32_t CompactSize = -1;   // -1 not analysed, 0 copy rejected
};
using THiveInfos = std::vector<THiveInfo>;
using PHiveInfos = THiveInfos*;

enum TEventType { etAnalyse = 0, etFrag = 1 };

namespace notice {
inline constexpr std::uint32_t kDefrag = 2025;
inline constexpr std::uintptr_t kPassBegins = 1125;   // lParam: the pass
inline constexpr std::uintptr_t kPassEnded = 1126;    // lParam: the pass
inline constexpr std::uintptr_t kHiveDone = 1127;     // lParam: hive index (analysis)
inline constexpr std::uintptr_t kDefragError = 1128;  // text in LastError
}  // namespace notice

}  // namespace hw
