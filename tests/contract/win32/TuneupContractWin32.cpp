/*
 * Runs the tuneup contract on the Win32 adapters, with new ones for every test, so the answers are
 * the machine's own.
 */
#include "../TuneupContract.h"
#include "tuneup/win32/Win32Tuneup.h"

namespace hw::contract {
namespace {

TuneupWorld RealWorld() { return {std::make_shared<Win32TuneupSystem>(), std::make_shared<Win32MachineProbes>()}; }

INSTANTIATE_TEST_SUITE_P(Win32, TuneupContract, testing::Values(TuneupWorldMaker{"Win32", RealWorld}),
                         TuneupWorldName);

}  // namespace
}  // namespace hw::contract
