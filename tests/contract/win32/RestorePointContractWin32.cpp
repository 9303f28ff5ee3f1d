/*
 * Runs the restore point contract on the Win32 adapter, with a new Win32RestorePoints handed out
 * by each MakeReal call.
 */
#include "../RestorePointContract.h"
#include "backup/win32/Win32RestorePoints.h"

namespace hw::contract {
namespace {

std::shared_ptr<RestorePointPort> MakeReal() { return std::make_shared<Win32RestorePoints>(); }

INSTANTIATE_TEST_SUITE_P(Win32, RestorePointContract, testing::Values(RestorePointMaker{"Win32", MakeReal}),
                         RestorePointName);

}  // namespace
}  // namespace hw::contract
