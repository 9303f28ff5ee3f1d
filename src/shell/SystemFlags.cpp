#include "shell/SystemFlags.h"

namespace hw {
namespace {
SystemFlags gFlags;
}

const SystemFlags& Flags() { return gFlags; }
void SetFlags(const SystemFlags& flags) { gFlags = flags; }

}  // namespace hw
