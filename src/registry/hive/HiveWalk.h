#pragma once
// A checked walk over every key and value of a hive: each key is reached
// once (no loops, no key shared by two parents), names its real parent, sits
// at most 512 levels deep, and its sub-keys are stored in the order Windows
// keeps (ascending by upper-case name, no duplicates). The first fault ends
// the walk with a message.
// Thread-safety: as the reader it walks.
#include <cstdint>
#include <string>

#include "registry/hive/HiveReader.h"

namespace hw::hive {

class HiveVisitor {
 public:
  virtual ~HiveVisitor() = default;
  // Called before the key's values and sub-keys; `depth` 0 is the root key.
  virtual void EnterKey(const HiveKey& key, unsigned depth) = 0;
  virtual void Value(const HiveKey& key, const HiveValue& value) = 0;
  virtual void LeaveKey(const HiveKey& key, unsigned depth) {}
  // Whether values need their data (false: name, type and size only).
  virtual bool WantsData() const { return true; }
};

struct HiveWalkStats {
  std::uint64_t keys = 0;
  std::uint64_t values = 0;
};

// False on the first fault; `error` says what and where.
bool WalkHive(HiveReader& reader, HiveVisitor* visitor, HiveWalkStats& stats, std::wstring& error);

// Order of sub-key names in a hive: by upper-case UTF-16 code units.
int CompareHiveNames(const std::wstring& a, const std::wstring& b);

}  // namespace hw::hive
