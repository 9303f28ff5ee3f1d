// The contract on the memory registry (native and Windows builds), plus the
// fake-only controls the core's tests depend on.
#include "contract/RegistryContract.h"
#include "registry/MemoryRegistry.h"

namespace hw::test {

INSTANTIATE_TEST_SUITE_P(Memory, RegistryContract,
                         testing::Values(RegistryUnderTest{"Memory", [] { return std::make_shared<MemoryRegistry>(); }, false}),
                         PrintRegistryName);

}  // namespace hw::test
