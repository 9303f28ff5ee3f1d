// The contract on the real registry, under Wine.
#include "contract/RegistryContract.h"
#include "registry/win32/Win32Registry.h"

namespace hw::test {

INSTANTIATE_TEST_SUITE_P(Win32, RegistryContract,
                         testing::Values(RegistryUnderTest{"Win32", [] { return std::make_shared<Win32Registry>(); }, true}),
                         PrintRegistryName);

}  // namespace hw::test
