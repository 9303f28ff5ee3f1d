/*
 * Checks what the tuneup ports promise on any machine: formats, ranges and how failures are
 * reported, not particular values. Answers that a machine may be unable to give are checked only
 * when the call succeeds.
 */
#include "TuneupContract.h"

#include "shell/Text.h"

namespace hw::contract {

TEST_P(TuneupContract, ActiveSchemeIsBareLowerCaseOrAnError) {
  // The marker shows that a failing call leaves the caller's string alone.
  std::wstring scheme = L"untouched";
  const std::uint32_t status = w.system->GetActiveScheme(scheme);
  if (status != 0) {
    EXPECT_EQ(scheme, L"untouched");
    return;
  }
  // A GUID without braces has 36 characters, the first dash at index 8.
  ASSERT_EQ(scheme.size(), 36u);
  EXPECT_EQ(scheme, ToLower(scheme));
  EXPECT_EQ(scheme[8], L'-');
}

TEST_P(TuneupContract, StickyKeysWriteBackReadsTheSame) {
  std::uint32_t flags = 0, error = 0;
  ASSERT_TRUE(w.system->GetStickyKeys(flags, &error)) << error;
  // Writing the flags as they are changes nothing; a refusal carries its reason.
  if (w.system->SetStickyKeys(flags, &error)) {
    std::uint32_t again = 0;
    ASSERT_TRUE(w.system->GetStickyKeys(again));
    EXPECT_EQ(again, flags);
  } else {
    EXPECT_NE(error, 0u);
  }
}

TEST_P(TuneupContract, PowerStatusValues) {
  TPowerStatus s;
  ASSERT_TRUE(w.system->GetPowerStatus(s));
  EXPECT_TRUE(s.ACLineStatus == 0 || s.ACLineStatus == 1 || s.ACLineStatus == 255) << int(s.ACLineStatus);
}

TEST_P(TuneupContract, VolumesAndDisks) {
  std::vector<std::wstring> volumes;
  ASSERT_TRUE(w.probes->Volumes(volumes));
  for (const std::wstring& v : volumes) EXPECT_TRUE(v.ends_with(L"\\")) << std::string(v.begin(), v.end());
  std::vector<std::uint32_t> disks;
  EXPECT_FALSE(w.probes->VolumeDisks(L"\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\", disks));
  TDiskAnswers a;
  // Disk 97 stands for a drive that does not exist, so both disk calls must fail, each in its own
  // way: false here, a non-zero error code from SeekPenalty.
  EXPECT_FALSE(w.probes->ReadDisk(97, a));
  bool incurs = false;
  EXPECT_NE(w.probes->SeekPenalty(97, incurs), 0u);
}

TEST_P(TuneupContract, NetworkAndChassis) {
  // 99 lies above the limit checked below, so a call that succeeds without writing its result is
  // caught.
  std::uint32_t ras = 99;
  ASSERT_TRUE(w.probes->RasConnections(ras));
  EXPECT_LE(ras, 10u);
  std::vector<TAdapterAnswer> adapters;
  if (w.probes->Adapters(adapters))
    for (const TAdapterAnswer& a : adapters) EXPECT_FALSE(a.name.empty());
  std::vector<std::wstring> dns;
  if (w.probes->DnsServers(dns))
    for (const std::wstring& d : dns) EXPECT_LE(d.size(), 16u);
  std::vector<std::int32_t> chassis;
  if (w.probes->ChassisTypes(chassis))
    for (std::int32_t c : chassis) EXPECT_TRUE(c >= 0 && c <= 0xFFFF) << c;
}

}  // namespace hw::contract
