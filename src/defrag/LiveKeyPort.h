#pragma once
// What the registry functions do not tell about a live key and a hive copy
// needs: whether the key is volatile (kept in memory only, so never saved
// into a hive file) or a symbolic link (saved as a link, not as the tree it
// points to). Until an adapter is installed every key is of unknown kind,
// which the copy check treats as stored.
// Thread-safety: implementations allow calls from any thread.
#include <memory>

#include "registry/RegTypes.h"

namespace hw {

class LiveKeyPort {
 public:
  enum class Kind { Unknown, Stored, Volatile, Link };
  virtual ~LiveKeyPort() = default;
  virtual Kind KindOf(RegHandle key) = 0;
};

LiveKeyPort& LiveKeys();
void SetLiveKeys(std::shared_ptr<LiveKeyPort> port);

}  // namespace hw
