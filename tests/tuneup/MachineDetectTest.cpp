// The machine probes' decisions on fake answers: which disks are solid
// state, which disks are examined, and the network and chassis facts.
#include <gtest/gtest.h>

#include "tuneup/MachineDetect.h"
#include "tuneup/TuneupFixture.h"

using namespace hw;
using namespace hw::test;

// The rows follow the order of the decision. An NVMe bus settles it first, then a rate of 1, then
// any other rate that is given. Only a rate of 0 on Windows 7 or later leads to the seek penalty
// query, and a failed query counts as no solid state disk.
TEST(TuneupDisks, SolidStateDecision) {
  struct Case {
    const char* what;
    OsVersion version;
    TDiskAnswers answers;
    std::uint32_t seekStatus;
    bool incursSeekPenalty;
    bool ssd;
    // Whether the seek penalty query was sent at all. A disk already decided by its bus or its
    // rate must not be asked.
    bool seekAsked;
  } cases[] = {
      {"NVMe whatever it says", kWin10, {true, 7200, true, kBusTypeNvme}, 0, true, true, false},
      {"non-rotating medium", kWin7, {true, 1, true, 11}, 0, true, true, false},
      {"7200 rpm, seek penalty not asked", kWin10, {true, 7200, true, 11}, 0, false, false, false},
      {"no rate, no seek penalty", kWin7, {true, 0, true, 11}, 0, false, true, true},
      {"no rate, seek penalty", kWin7, {true, 0, true, 11}, 0, true, false, true},
      {"no rate, query fails (Wine: 50)", kWin10, {false, 0, true, 11}, 50, false, false, true},
      {"no rate before Windows 7", kVista, {true, 0, true, 11}, 0, false, false, false},
      {"identify fails: rate unknown", kWin7, {false, 1, true, 11}, 0, false, true, true},
      {"reserved rate", kWin10, {true, 500, true, 11}, 0, false, false, false},
      {"0xFFFF reads as no rate", kWin10, {true, 0xFFFF, true, 11}, 0, false, true, true},
      {"no descriptor: bus unknown", kWin10, {true, 7200, false, kBusTypeNvme}, 0, false, false, false},
  };
  for (const Case& c : cases) {
    // A new machine for each row starts with an empty seekQueries, so a query made for one row
    // cannot count for the next.
    TuneupMachine m(L"", c.version);
    m.probes->disks[0] = {true, c.answers, c.seekStatus, c.incursSeekPenalty};
    // HasSSD has to run before seekQueries is read, because it is the call that sends the query.
    EXPECT_EQ(HasSSD(), c.ssd) << c.what;
    EXPECT_EQ(!m.probes->seekQueries.empty(), c.seekAsked) << c.what;
  }
}

TEST(TuneupDisks, RotationWord) {
  // The pairs pin the edges of each range: 0 and 0xFFFF both mean no rate, 1 stays 1, 2 and 1024
  // come out negated, and 1025 is the first word taken as a plain speed. The sign keeps a reserved
  // word from passing for a speed.
  const std::pair<std::uint16_t, std::int32_t> table[] = {{0, 0}, {0xFFFF, 0}, {1, 1}, {2, -2}, {1024, -1024},
                                                          {1025, 1025}, {5400, 5400}};
  for (auto [word, rpm] : table) EXPECT_EQ(RotationRateFromIdentify(word), rpm) << word;
}

TEST(TuneupDisks, EachDiskWithAVolumeOnce) {
  TuneupMachine m;
  // Disk 0 lies under two volumes and must still be read once. In the last volume disk 3 comes
  // before disk 2, so its failure is met first.
  m.probes->volumes = {{L"\\\\?\\Volume{a}\\", {0}}, {L"\\\\?\\Volume{b}\\", {0, 2}}, {L"\\\\?\\Volume{c}\\", {3, 2}}};
  m.probes->disks[1] = {true, {true, 1, true, 11}};   // no volume on it: never looked at
  m.probes->disks[2] = {true, {true, 7200, true, 11}};
  m.probes->disks[3] = {false, {}};                   // no rights to open it
  const TDiskList list = BuildDiskList();
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_NE(list.FindDisk(0), nullptr);
  EXPECT_NE(list.FindDisk(2), nullptr);
  // The list holds two disks and still has no answer for 1, so FindDisk goes by disk number and
  // not by position.
  EXPECT_EQ(list.FindDisk(1), nullptr);
  EXPECT_EQ(list.GetDisk(5), nullptr);
  // Disk 2 was read once; disk 3 failed, so the rest of its volume's extents were left.
  EXPECT_EQ(m.probes->diskReads, (std::vector<std::uint32_t>{0, 2, 3}));
  // Disk 1 would answer as solid state, so this also shows that a disk without a volume has no
  // say.
  EXPECT_FALSE(HasSSD());

  // The volumes and disks set above are still there; the empty list comes from the switched-off
  // volume functions alone.
  m.probes->volumeFunctions = false;
  EXPECT_EQ(BuildDiskList().Count(), 0u);
}

TEST(TuneupNetwork, ConnectionsAdaptersAndChassis) {
  TuneupMachine m(L"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Network\\"
                  L"{4D36E972-E325-11CE-BFC1-08002BE10318}\\{W}\\Connection]\n\"MediaSubType\"=dword:00000002\n"
                  L"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Network\\"
                  L"{4D36E972-E325-11CE-BFC1-08002BE10318}\\{S}\\Connection]\n\"MediaSubType\"=\"2\"\n"
                  L"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Network\\"
                  L"{4D36E972-E325-11CE-BFC1-08002BE10318}\\{E}\\Connection]\n\"MediaSubType\"=dword:00000001\n");
  EXPECT_TRUE(IsWirelessAdapter(L"{W}"));
  // {S} holds the same 2 as {W}, but as a string value.
  EXPECT_FALSE(IsWirelessAdapter(L"{S}"));   // the right number as text is not enough
  EXPECT_FALSE(IsWirelessAdapter(L"{E}"));
  EXPECT_FALSE(IsWirelessAdapter(L"{None}"));

  EXPECT_FALSE(HasRasConnection());
  m.probes->rasCount = 2;
  EXPECT_TRUE(HasRasConnection());
  // rasCount is still 2 here, so the answer turns on the failed query and not on the count.
  m.probes->rasOk = false;   // also more than ten connections
  EXPECT_FALSE(HasRasConnection());

  EXPECT_FALSE(HasDhcpAdapter());
  // The DHCP adapter is second, so the search has to go past an adapter without it.
  m.probes->adapters = {{L"{A}", 6, false}, {L"{B}", 71, true}};
  EXPECT_TRUE(HasDhcpAdapter());
  m.probes->adaptersOk = false;
  EXPECT_FALSE(HasDhcpAdapter());

  // The old entry shows that the call empties the caller's list even when it finds nothing to put
  // there.
  std::vector<std::wstring> dns{L"old"};
  m.probes->dns = {L"", L"10.0.0.1"};   // no first address: no list
  GetDnsServers(dns);
  EXPECT_TRUE(dns.empty());
  m.probes->dns = {L"10.0.0.1", L"10.0.0.2"};
  GetDnsServers(dns);
  EXPECT_EQ(dns.size(), 2u);

  // Only the first type counts: {10, 3} gives 10 and is no desktop, although 3 is in the list. An
  // empty list gives 0.
  const std::pair<std::vector<std::int32_t>, int> chassis[] = {{{3}, 3}, {{10, 3}, 10}, {{}, 0}};
  for (const auto& [types, want] : chassis) {
    m.probes->chassis = types;
    EXPECT_EQ(GetChassisType(), want);
    EXPECT_EQ(IsDesktopChassis(), want == 3);
  }
  m.probes->chassisOk = false;
  EXPECT_EQ(GetChassisType(), 0);
}
