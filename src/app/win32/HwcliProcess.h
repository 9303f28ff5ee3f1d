#pragma once
// The console front end's system adapter with process start: what the
// restore command needs to run the registry editor and wait for it.
#include "app/win32/HwcliSystem.h"

namespace hw {

class HwcliProcessSystem : public HwcliSystem {
 public:
  std::int64_t RunHidden(std::wstring_view commandLine, int showMode, std::uint32_t timeoutMs) override;
};

}  // namespace hw
