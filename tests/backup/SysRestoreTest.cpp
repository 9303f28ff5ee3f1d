// Restore points on the fake System Restore: the probe rule, enabling,
// creation with its registry values, listing and the worker's message.
#include <gtest/gtest.h>

#include <memory>

#include "backup/RestorePointPort.h"
#include "backup/SysRestore.h"
#include "common/RegFixture.h"
#include "common/RegSnapshot.h"
#include "shell/FakeSystem.h"
#include "shell/RecordingMessenger.h"
#include "shell/SystemFlags.h"

namespace hw::test {
namespace {

// Runs the restore-point functions and their worker against a fake System Restore. Support is
// judged from the Windows version and files, the probe tells on from off, and the worker switches
// the service on if needed, creates or restores, and then reports by a window message. The
// functions reach the system, restore points, messenger and sleep through replaceable globals, so
// the fixture sets them before each test and puts neutral ones back afterwards. The key below
// holds the values that creation writes.
constexpr wchar_t kSrKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore";

class SysRestore : public testing::Test {
 protected:
  void SetUp() override {
    fake = std::make_shared<FakeSystem>();
    fake->AddFile(L"C:\\Windows\\system32\\SRCLIENT.DLL");
    SetSystem(fake);
    SetFlags(ComputeFlags(*fake));
    sr = std::make_shared<FakeRestorePoints>();
    SetRestorePoints(sr);
    messenger = std::make_shared<RecordingMessenger>();
    SetMessenger(messenger);
    // Waits are recorded instead of slept, so polling tests finish at once and can check the exact
    // delays.
    SetRestoreSleep([this](std::uint32_t ms) { slept.push_back(ms); });
    // The flag is global and may be left set by an earlier test; the probe test needs to see it
    // change.
    SetSrClientLoaded(false);
  }
  void TearDown() override {
    // The sleep function captures this fixture, so it must be gone before the fixture is
    // destroyed.
    SetRestoreSleep(nullptr);
    SetMessenger(nullptr);
    SetRestorePoints(std::make_shared<FakeRestorePoints>());
    SetSystem(std::make_shared<FakeSystem>());
    SetFlags(SystemFlags{});
  }
  void Version(std::uint32_t major, std::uint32_t minor) {
    fake->version = OsVersion{true, major, minor, 0};
    // The flags are computed from the version once, so changing the version alone would leave them
    // stale.
    SetFlags(ComputeFlags(*fake));
  }
  std::shared_ptr<FakeSystem> fake;
  std::shared_ptr<FakeRestorePoints> sr;
  std::shared_ptr<RecordingMessenger> messenger;
  std::vector<std::uint32_t> slept;
  MemoryRegistryScope registry;
};

TEST_F(SysRestore, SupportFollowsVersionAndFiles) {
  struct Case { std::uint32_t major, minor; bool framedyn, srclient, expected; };
  // Version 5.1 needs framedyn.dll as well as SRCLIENT.DLL, while 4.90, 6.1 and 10.0 pass without
  // it. Versions 4.0 and 5.0 are refused whatever files they have.
  for (const Case& c : {Case{4, 90, false, true, true}, Case{5, 0, true, true, false}, Case{5, 1, true, true, true},
                        Case{5, 1, false, true, false}, Case{6, 1, false, true, true}, Case{10, 0, false, true, true},
                        Case{10, 0, false, false, false}, Case{4, 0, false, true, false}}) {
    // A new fake for each case, so files added for one do not carry over to the next.
    fake = std::make_shared<FakeSystem>();
    fake->version = OsVersion{true, c.major, c.minor, 0};
    if (c.framedyn) fake->AddFile(L"C:\\Windows\\system32\\wbem\\framedyn.dll");
    if (c.srclient) fake->AddFile(L"C:\\Windows\\system32\\SRCLIENT.DLL");
    SetSystem(fake);
    EXPECT_EQ(IsSysRestoreSupported(), c.expected) << c.major << "." << c.minor;
  }
}

TEST_F(SysRestore, ProbeCountsOnlyADisabledServiceAsOff) {
  std::wstring status;
  EXPECT_TRUE(IsSysRestoreEnabled(status));
  EXPECT_EQ(status, L"");
  EXPECT_TRUE(SrClientLoaded());
  // A probe that fails with an error still counts as enabled; the error is passed on as text.
  sr->probeFailure = 1359;
  EXPECT_TRUE(IsSysRestoreEnabled(status));
  EXPECT_EQ(status, L"An internal error occurred.");
  sr->probeFailure = 0;   // status 0 with FALSE, as the stub client answers
  sr->enabled = false;
  EXPECT_FALSE(IsSysRestoreEnabled(status));
  EXPECT_EQ(status, L"System Restore is disabled.");
}

TEST_F(SysRestore, StatusTexts) {
  EXPECT_EQ(SrStatusText(0), L"Call Successful.");
  EXPECT_EQ(SrStatusText(13), L"The sequence number is invalid.");
  EXPECT_EQ(SrStatusText(112), L"System Restore is in Standby Mode because disk space is low.");
  EXPECT_EQ(SrStatusText(1460), L"The call timed out.");
  // Codes without a text of their own come back as the number, including negative ones.
  EXPECT_EQ(SrStatusText(-1), L"-1");
  EXPECT_EQ(SrStatusText(5), L"5");
}

TEST_F(SysRestore, ListingSkipsCancelledOperationsAndPadsDescriptions) {
  // The three points cover a normal entry, a cancelled operation of type 13, and one whose time
  // cannot be converted.
  sr->points = {{L"short", 0, 100, 7, true, 44000.5},
                {L"cancelled one", 13, 100, 8, true, 44001},
                {L"a description longer than fifteen", 12, 101, 9, false, 0}};
  std::vector<TRestorePointInfo> list;
  EXPECT_TRUE(ListSysRestorePoints(list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Description, L"short          ");
  EXPECT_EQ(list[0].CreationTime, 44000.5);
  EXPECT_EQ(list[1].Description, L"a description longer than fifteen");
  EXPECT_EQ(list[1].SequenceNumber, 9);
  EXPECT_GT(list[1].CreationTime, 44000);   // unconvertible time: now
  sr->wmiWorks = false;
  EXPECT_FALSE(ListSysRestorePoints(list));
  // A failed listing leaves the caller's list as it was.
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(SysRestore, CreationWritesTheFrequencyValuesFromWindows8On) {
  // ScopeSnapshots starts as a string, so the test can tell an untouched value (type 1) from one
  // rewritten as a dword (type 4).
  registry.Load(std::wstring(L"[HKEY_LOCAL_MACHINE\\") + kSrKey + L"]\n\"ScopeSnapshots\"=\"text\"\n"
                L"\"SystemRestorePointCreationFrequency\"=dword:00000005\n");
  Version(6, 1);
  ASSERT_TRUE(CreateSysRestorePoint(L"x", 0, 100));
  RegSnapshot win7;
  TakeSnapshot(registry.reg(), HKEY_LOCAL_MACHINE_, kSrKey, win7);
  EXPECT_EQ(std::get<0>(win7.at(std::wstring(kSrKey) + L"\\ScopeSnapshots")), 1u);

  // From 6.2 on both values are set to dword 0, and the string is replaced along with its type.
  Version(6, 2);
  sr->createResult = 1;   // the values are written even when the creation fails
  EXPECT_FALSE(CreateSysRestorePoint(L"x", 0, 100));
  RegSnapshot win8;
  TakeSnapshot(registry.reg(), HKEY_LOCAL_MACHINE_, kSrKey, win8);
  for (const wchar_t* name : {L"ScopeSnapshots", L"SystemRestorePointCreationFrequency"}) {
    const auto& [type, data] = win8.at(std::wstring(kSrKey) + L"\\" + name);
    EXPECT_EQ(type, 4u);
    EXPECT_EQ(data, Dword(0));
  }
}

TEST_F(SysRestore, WorkerSwitchesSystemRestoreOnCreatesAndPostsTheCloseCode) {
  Version(10, 0);
  sr->enabled = false;
  sr->enableAfterPolls = 3;
  TSystemRestoreWorker worker(wtCreate, 0, 55, std::wstring(kRestorePointName));
  // Execute is called directly, so the worker runs on the test's thread and its message is
  // recorded by the time it returns.
  EXPECT_EQ(worker.Execute(), 0);
  ASSERT_EQ(sr->points.size(), 1u);
  EXPECT_EQ(sr->points[0].Description, L"Created by Hivewarden");
  EXPECT_EQ(sr->points[0].RestorePointType, 0u);
  EXPECT_EQ(sr->points[0].EventType, 100u);
  // The fake turns on after three polls, which gives three waits of 100 ms; a single wait of 5000
  // ms follows.
  EXPECT_EQ(slept, (std::vector<std::uint32_t>{100, 100, 100, 5000}));
  const auto msgs = messenger->Messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].window, 55u);
  EXPECT_EQ(msgs[0].message, kWmClose);
  EXPECT_EQ(msgs[0].wParam, 0u);
  EXPECT_EQ(msgs[0].lParam, kBusyHintCloseCode);
  EXPECT_FALSE(msgs[0].sent);
}

TEST_F(SysRestore, WorkerReportsFailuresAsMinusOne) {
  sr->createResult = 1359;
  // The caller gets -1 whatever the underlying code was, here 1359 and below 1.
  EXPECT_EQ(TSystemRestoreWorker(wtCreate, 0, 55, L"p").Execute(), -1);
  EXPECT_TRUE(sr->points.empty());
  sr->restoreResult = 1;
  EXPECT_EQ(TSystemRestoreWorker(wtRestore, 0x100000007ll, 55, L"").Execute(), -1);
  EXPECT_EQ(sr->restored, (std::vector<std::int64_t>{7}));   // the low 32 bits
  sr->restoreResult = 0;
  EXPECT_EQ(TSystemRestoreWorker(wtRestore, 7, 55, L"").Execute(), 0);
  const auto codes = messenger->Notices(kWmClose);
  // The close message is posted after failures too, in the order of the three runs; otherwise the
  // waiting window would stay open. The -1 is widened to the unsigned message parameter.
  EXPECT_EQ(codes, (std::vector<std::uintptr_t>{static_cast<std::uintptr_t>(-1), static_cast<std::uintptr_t>(-1), 0}));
  EXPECT_EQ(RemoveSysRestorePoint(99), 13u);
  // The removal code is unsigned while the text lookup takes a signed code, hence the cast; 13 has
  // a text of its own.
  EXPECT_EQ(SrStatusText(static_cast<std::int32_t>(RemoveSysRestorePoint(99))), L"The sequence number is invalid.");
}

}  // namespace
}  // namespace hw::test
