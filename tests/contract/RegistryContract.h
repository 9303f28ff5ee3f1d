#pragma once
// The registry contract: the behaviours of the Windows registry that the
// core relies on. Run against the memory registry everywhere and against
// the Win32 adapter under Wine, in a scratch key deleted afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "registry/RegistryPort.h"

namespace hw::test {

struct RegistryUnderTest {
  std::string name;
  std::function<std::shared_ptr<RegistryPort>()> make;
  bool real = false;   // the Win32 registry (Wine): some fake-only checks are skipped
};

inline void PrintTo(const RegistryUnderTest& r, std::ostream* os) { *os << r.name; }

inline std::string PrintRegistryName(const testing::TestParamInfo<RegistryUnderTest>& p) { return p.param.name; }

class RegistryContract : public testing::TestWithParam<RegistryUnderTest> {
 protected:
  void SetUp() override;
  void TearDown() override;

  RegistryPort& reg() { return *fReg; }
  // Scratch key path below HKEY_CURRENT_USER, unique to this process.
  const std::wstring& scratch() const { return fScratch; }
  std::wstring At(std::wstring_view sub) const { return fScratch + L"\\" + std::wstring(sub); }
  RegHandle Create(std::wstring_view sub, std::uint32_t access = 0xF003F);
  RegHandle Open(std::wstring_view sub, std::uint32_t access = 0xF003F);
  bool Exists(RegHandle root, std::wstring_view path, std::uint32_t view = 0);

  std::shared_ptr<RegistryPort> fReg;
  std::wstring fScratch;
  std::vector<RegHandle> fOpen;
};

}  // namespace hw::test
