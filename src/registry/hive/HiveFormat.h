#pragma once
// Layout constants of the registry hive file ("regf"): a 4096-byte base
// block, then hive bins ("hbin") of 4096-byte multiples holding cells. Cell
// offsets count from the first bin. All integers are little-endian.
// Thread-safety: constants and pure functions.
#include <cstdint>
#include <cstring>

namespace hw::hive {

inline constexpr std::uint32_t kBaseBlockSize = 4096;
inline constexpr std::uint32_t kBinAlign = 4096;
inline constexpr std::uint32_t kBinHeaderSize = 32;
inline constexpr std::uint32_t kNoCell = 0xFFFFFFFFu;
inline constexpr std::uint32_t kBigDataSegment = 16344;   // largest segment of a "db" value
inline constexpr std::uint32_t kChecksumOffset = 508;
inline constexpr unsigned kMaxDepth = 512;                // Windows refuses deeper key trees

// Key node flags.
inline constexpr std::uint16_t kKeyVolatile = 0x0001;
inline constexpr std::uint16_t kKeyHiveExit = 0x0002;
inline constexpr std::uint16_t kKeyHiveEntry = 0x0004;
inline constexpr std::uint16_t kKeyNoDelete = 0x0008;
inline constexpr std::uint16_t kKeySymLink = 0x0010;
inline constexpr std::uint16_t kKeyCompName = 0x0020;
// Value flags.
inline constexpr std::uint16_t kValueCompName = 0x0001;
inline constexpr std::uint32_t kDataInline = 0x80000000u;

inline std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline std::uint64_t Le64(const std::uint8_t* p) { return Le32(p) | (std::uint64_t(Le32(p + 4)) << 32); }
inline void Put16(std::uint8_t* p, std::uint16_t v) { p[0] = std::uint8_t(v); p[1] = std::uint8_t(v >> 8); }
inline void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
inline void Put64(std::uint8_t* p, std::uint64_t v) { Put32(p, std::uint32_t(v)); Put32(p + 4, std::uint32_t(v >> 32)); }

// XOR of the first 127 double words, with 0 and -1 moved aside as Windows does.
inline std::uint32_t BaseBlockChecksum(const std::uint8_t* block) {
  std::uint32_t sum = 0;
  for (std::uint32_t i = 0; i < kChecksumOffset; i += 4) sum ^= Le32(block + i);
  if (sum == 0xFFFFFFFFu) return 0xFFFFFFFEu;
  if (sum == 0) return 1;
  return sum;
}

}  // namespace hw::hive
