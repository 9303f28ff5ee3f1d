#pragma once
// The kind of a live key from NtQueryKey's flags information (Windows 8 and
// later report volatile and link keys there); older systems and Wine answer
// with less, which gives Unknown.
// Thread-safety: any thread.
#include "defrag/LiveKeyPort.h"

namespace hw {

class Win32LiveKeys : public LiveKeyPort {
 public:
  Kind KindOf(RegHandle key) override;
};

}  // namespace hw
