/*
 * Runs the system contract on the in-memory fake. FakeWorld fills a fresh FakeSystem for every
 * test.
 */
#include "SystemContract.h"
#include "shell/FakeSystem.h"

namespace hw::contract {
namespace {

SystemWorld FakeWorld() {
  auto fake = std::make_shared<FakeSystem>();
  fake->specialFolders[0x24] = fake->windowsFolder;
  fake->knownFolders[L"{F38BF404-1D43-42F2-9305-67DE0B28FC23}"] = fake->windowsFolder;
  SystemWorld w;
  w.port = fake;
  w.scratch = L"C:\\Scratch";
  fake->AddFolder(w.scratch);
  fake->AddFile(fake->programFile);
  w.makeFile = [fake](const std::wstring& p, std::uint32_t a) { fake->AddFile(p, a); };
  w.makeFolder = [fake](const std::wstring& p) { fake->AddFolder(p); };
  w.setEnv = [fake](const std::wstring& n, const std::wstring& v) { fake->SetEnv(n, v); };
  // cleanup stays unset, which TearDown allows for: the whole world lives in the fake, and the
  // lambdas share its ownership.
  return w;
}

INSTANTIATE_TEST_SUITE_P(Fake, SystemContract, testing::Values(SystemWorldMaker{"Fake", FakeWorld}), WorldName);

}  // namespace
}  // namespace hw::contract
