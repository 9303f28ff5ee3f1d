// The tuneup adapters on the real API. Where Wine does not answer (seek
// penalty, trim and ATA queries give 50, PowerGetActiveScheme gives 120)
// the probes must come out undecided: no solid-state disk, no power-plan
// target, and an apply that says it failed.
#include <windows.h>

#include <gtest/gtest.h>

#include "shell/Folders.h"
#include "shell/IniFile.h"
#include "shell/SystemFlags.h"
#include "shell/win32/InstallWin32.h"
#include "tuneup/MachineDetect.h"
#include "tuneup/OptCatalogue.h"
#include "tuneup/OptEngine.h"
#include "tuneup/TuneupPorts.h"
#include "tuneup/win32/Win32Tuneup.h"

using namespace hw;

namespace {

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

class Win32Tuneup : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallWin32Adapters();
    PrepareProgramValues();
  }
};

}  // namespace

TEST_F(Win32Tuneup, MachineAnswers) {
  MachineProbePort& p = MachineProbes();
  std::vector<std::wstring> volumes;
  ASSERT_TRUE(p.Volumes(volumes));
  EXPECT_FALSE(volumes.empty());
  std::uint32_t ras = 99;
  ASSERT_TRUE(p.RasConnections(ras));
  EXPECT_EQ(ras, 0u);
  std::vector<TAdapterAnswer> adapters;
  EXPECT_TRUE(p.Adapters(adapters) || adapters.empty());
  std::vector<std::wstring> dns;
  EXPECT_TRUE(p.DnsServers(dns));
  // The chassis comes from WMI; a failed query must read as "unknown", never as a desktop.
  std::vector<std::int32_t> chassis;
  if (!p.ChassisTypes(chassis)) EXPECT_EQ(GetChassisType(), 0);
  TPowerStatus power;
  EXPECT_TRUE(TuneupSystem().GetPowerStatus(power));
  std::uint32_t flags = 0;
  EXPECT_TRUE(TuneupSystem().GetStickyKeys(flags));
}

TEST_F(Win32Tuneup, UndecidedWhereWineDoesNotAnswer) {
  if (!UnderWine()) GTEST_SKIP() << "Wine's own answers";
  TDiskAnswers disk;
  ASSERT_TRUE(MachineProbes().ReadDisk(0, disk));
  bool incurs = true;
  EXPECT_EQ(MachineProbes().SeekPenalty(0, incurs), 50u);
  EXPECT_FALSE(HasSSD());
  std::wstring scheme;
  EXPECT_EQ(TuneupSystem().GetActiveScheme(scheme), 120u);

  TMemIniFile ini;
  ini.SetText(L"[Root]\nCount=0\n");
  TOptSettingsHelper engine(ini);
  engine.SearchUnOptimizedItems();
  POptItem power = engine.Find(L"powercfg");
  ASSERT_NE(power, nullptr);
  EXPECT_FALSE(power->Optimized);
  const TOptResult r = engine.Optimize(*power, false);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(L"120"), std::wstring::npos);
}

TEST_F(Win32Tuneup, ToolsWineLacksMakeTheirItemsFail) {
  if (!UnderWine()) GTEST_SKIP() << "Wine has neither bcdedit.exe nor powercfg.exe";
  TMemIniFile ini;
  ini.SetText(L"[Root]\nCount=1\n[Root0]\nName=SystemStable\nCount=3\n"
              L"[SystemStable0]\nTranName=DEP\nOS=[osAll]\n"
              L"[SystemStable1]\nTranName=PUA\nOS=[osAll]\n"
              L"[SystemStable2]\nTranName=DisableHibernate\nOS=[osAll]\n"
              L"Key0=SOFTWARE\\HivewardenTuneupTest\nValue0=HiberbootEnabled\nData0=0\nDefault0=[1]\nKeyType0=2\n");
  TOptSettingsHelper engine(ini);
  // Wine's PowerShell answers no protection state: the item is not offered.
  EXPECT_EQ(engine.Find(L"PUA"), nullptr);
  engine.SearchUnOptimizedItems();
  POptItem dep = engine.Find(L"DEP");
  ASSERT_NE(dep, nullptr);
  EXPECT_FALSE(dep->Optimized);   // no answer from the boot configuration
  const TOptResult d = engine.Optimize(*dep, false);
  EXPECT_FALSE(d.ok);
  EXPECT_NE(d.error.find(L"bcdedit.exe"), std::wstring::npos) << std::string(d.error.begin(), d.error.end());
  POptItem hib = engine.Find(L"DisableHibernate");
  ASSERT_NE(hib, nullptr);
  const TOptResult h = engine.Optimize(*hib, true);
  EXPECT_FALSE(h.ok);
  EXPECT_NE(h.error.find(L"powercfg.exe"), std::wstring::npos) << std::string(h.error.begin(), h.error.end());
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HivewardenTuneupTest");
  // The probes' scratch files do not stay behind.
  const std::wstring temp = GetTempFolder();
  EXPECT_EQ(GetFileAttributesW((temp + L"orvapua.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW((temp + L"orvabedemum.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Win32Tuneup, CatalogueResourceIsTheEmbeddedText) {
  // This test program carries the resource as the programs do.
  EXPECT_EQ(TuneupSystem().CatalogueResource(), EmbeddedCatalogueText());
  TMemIniFile ini;
  LoadCatalogue(ini);
  EXPECT_EQ(ini.ReadInteger(L"Root", L"Count", 0), 6);
}
