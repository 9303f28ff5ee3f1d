#pragma once
// The check a compacted hive copy must pass before it may replace the live
// hive: the copy is parsed as a hive file and must hold the same keys and
// values as the live key, counted and fingerprinted. A hive replaced by a
// damaged copy leaves Windows unable to start, so any doubt refuses it.
// Keys the live-key port reports as volatile or links are left out.
// Thread-safety: uses the process-wide registry and file-system ports from the calling thread.
#include <string>

#include "registry/RegTypes.h"
#include "registry/hive/HiveDigest.h"

namespace hw {

struct TCopyCheck {
  bool ok = false;
  std::wstring problem;          // why the copy was refused
  hive::TreeDigest copy, live;
};

TCopyCheck CheckCompactCopy(std::wstring_view copyFile, RegHandle liveKey);

}  // namespace hw
