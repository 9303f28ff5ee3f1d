// The defragmenter's engine on a machine that saves and replaces hives as
// Windows does: the table it builds, the analysis pass and its notices, the
// acceptance of copies, the compaction with its copy check, and stopping.
#include <gtest/gtest.h>

#include "defrag/DefragWorld.h"
#include "defrag/HivesHelper.h"
#include "registry/hive/HiveFormat.h"
#include "shell/Codec.h"
#include "shell/SystemMessage.h"
#include "shell/Text.h"

namespace hw {
namespace {

constexpr wchar_t kConfig[] = L"C:\\Windows\\System32\\config\\";
constexpr wchar_t kUserSid[] = L"S-1-5-21-7-8-9-1001";

class HivesHelperTest : public testing::Test {
 protected:
  void SetUp() override {
    SetSystemMessageSource([](std::int32_t code) { return L"system message " + std::to_wstring(code); });
    w.AddHive(L"\\REGISTRY\\MACHINE\\SYSTEM", std::wstring(kConfig) + L"SYSTEM", 9000000);
    w.AddHive(L"\\REGISTRY\\MACHINE\\SAM", std::wstring(kConfig) + L"SAM", 262144, L"\"Seed\"=dword:00000001\r\n");
    w.AddHive(L"\\REGISTRY\\MACHINE\\SECURITY", std::wstring(kConfig) + L"SECURITY", 262144);
    // SOFTWARE's copy is far smaller than its file: the rule keeps it out.
    w.AddHive(L"\\REGISTRY\\MACHINE\\SOFTWARE", std::wstring(kConfig) + L"SOFTWARE", 80000000,
              L"\"Version\"=\"1\"\r\n");
    w.AddHive(std::wstring(L"\\REGISTRY\\USER\\") + kUserSid, L"C:\\Users\\ann\\NTUSER.DAT", 1048576,
              L"\"Text\"=\"abc\"\r\n\r\n[HKEY_USERS\\S-1-5-21-7-8-9-1001\\Software\\Test]\r\n\"N\"=dword:00000005\r\n");
    // Hives the table leaves out: no file string, and a volume without a drive letter.
    w.AddListEntry(L"\\REGISTRY\\MACHINE\\HARDWARE", L"");
    w.AddListEntry(L"\\REGISTRY\\USER\\S-1-5-19", L"\\Device\\HarddiskVolume7\\Windows\\ServiceProfiles\\NTUSER.DAT");
    w.messenger->handler = [this](const TRecordedMessage& m) -> std::intptr_t {
      if (m.wParam == notice::kDefragError && helper) errors.push_back(helper->LastError());
      return 0;
    };
  }
  void TearDown() override { SetSystemMessageSource(nullptr); }

  std::vector<std::pair<std::uintptr_t, std::intptr_t>> Notices() {
    std::vector<std::pair<std::uintptr_t, std::intptr_t>> out;
    for (const auto& m : w.messenger->Messages())
      if (m.message == notice::kDefrag) out.emplace_back(m.wParam, m.lParam);
    return out;
  }
  void Analyse() {
    helper = std::make_unique<THivesHelper>(true, &table);
    helper->SetParHandle(77);
    helper->StartAnalyse();
    helper->WaitForWorker();
    EXPECT_FALSE(helper->Busy());
  }
  const THiveInfo& Hive(std::wstring_view tail) {
    for (const THiveInfo& h : table)
      if (IEndsWith(h.KeyEntry, tail)) return h;
    throw std::runtime_error("no such hive");
  }

  test::DefragWorld w;
  THiveInfos table;
  std::unique_ptr<THivesHelper> helper;
  std::vector<std::wstring> errors;
};

TEST_F(HivesHelperTest, TableHoldsTheHivesWithFilesInListOrder) {
  THivesHelper h(false, &table);
  std::vector<std::wstring> entries;
  for (const THiveInfo& i : table) entries.push_back(i.KeyEntry);
  EXPECT_EQ(entries, (std::vector<std::wstring>{L"\\REGISTRY\\MACHINE\\SAM", L"\\REGISTRY\\MACHINE\\SECURITY",
                                                L"\\REGISTRY\\MACHINE\\SOFTWARE",
                                                std::wstring(L"\\REGISTRY\\USER\\") + kUserSid}));
  EXPECT_EQ(table[0].HiveFile, std::wstring(kConfig) + L"SAM");
  EXPECT_EQ(table[0].HiveSize, 262144);
  EXPECT_EQ(table[0].CompactSize, -1);
  EXPECT_TRUE(table[0].CompactFile.empty());
}

TEST_F(HivesHelperTest, AnalysisWritesCopiesAndAppliesTheRules) {
  Analyse();
  const auto n = Notices();
  ASSERT_EQ(n.size(), 6u);
  EXPECT_EQ(n.front(), std::make_pair(notice::kPassBegins, std::intptr_t(etAnalyse)));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(n[1 + i], std::make_pair(notice::kHiveDone, std::intptr_t(i)));
  EXPECT_EQ(n.back(), std::make_pair(notice::kPassEnded, std::intptr_t(etAnalyse)));
  for (const auto& m : w.messenger->Messages()) EXPECT_EQ(m.window, 77u);

  const THiveInfo& sam = Hive(L"SAM");
  EXPECT_EQ(sam.CompactFile, std::wstring(kConfig) + L"SAM.rhk");
  EXPECT_GT(sam.CompactSize, 0);
  EXPECT_EQ(sam.CompactSize, w.files->FileSize(sam.CompactFile));
  const THiveInfo& user = Hive(kUserSid);
  EXPECT_EQ(user.CompactFile, L"C:\\Users\\ann\\NTUSER.rhk");
  // SECURITY: the copy is written but never used.
  EXPECT_TRUE(w.sys->HasFile(std::wstring(kConfig) + L"SECURITY.rhk"));
  EXPECT_TRUE(Hive(L"SECURITY").CompactFile.empty());
  EXPECT_EQ(Hive(L"SECURITY").CompactSize, 0);
  EXPECT_EQ(Hive(L"SOFTWARE").CompactSize, 0);
  // Backup and debug privileges were switched on for the saves.
  EXPECT_NE(std::find(w.sys->enabledPrivileges.begin(), w.sys->enabledPrivileges.end(), L"SeBackupPrivilege"),
            w.sys->enabledPrivileges.end());
}

TEST_F(HivesHelperTest, OldCopiesAreReplacedAndFailedSavesReported) {
  // A copy left by an earlier analysis is deleted first (Windows refuses to save over it).
  w.files->WriteFile(std::wstring(kConfig) + L"SAM.rhk", Bytes{1, 2, 3});
  Analyse();
  EXPECT_GT(Hive(L"SAM").CompactSize, 3);

  // Saves that fail keep -1 and say why through 1128.
  table.clear();
  w.messenger->Clear();
  helper.reset();
  w.reg->saveResult = regstatus::PrivilegeNotHeld;
  Analyse();
  EXPECT_EQ(Hive(L"SAM").CompactSize, -1);
  EXPECT_EQ(Hive(kUserSid).CompactSize, -1);
  EXPECT_EQ(Hive(L"SOFTWARE").CompactSize, -1);
  EXPECT_EQ(Hive(L"SECURITY").CompactSize, 0);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], L"system message 1314");
}

TEST_F(HivesHelperTest, CompactionSwapsCheckedCopiesAndKeepsBackups) {
  Analyse();
  w.messenger->Clear();
  helper->StartCompact();
  ASSERT_EQ(w.reg->pending.size(), 2u);
  EXPECT_EQ(w.reg->pending[0].newFile, std::wstring(kConfig) + L"SAM.rhk");
  EXPECT_EQ(w.reg->pending[0].oldFile, std::wstring(kConfig) + L"SAM.bak");
  EXPECT_EQ(w.reg->pending[1].newFile, L"C:\\Users\\ann\\NTUSER.rhk");
  const auto n = Notices();
  ASSERT_EQ(n.size(), 4u);
  EXPECT_EQ(n[0], std::make_pair(notice::kPassBegins, std::intptr_t(etFrag)));
  EXPECT_EQ(n[1].first, notice::kHiveDone);
  EXPECT_EQ(n[2].first, notice::kHiveDone);
  EXPECT_EQ(n[3], std::make_pair(notice::kPassEnded, std::intptr_t(etFrag)));
  EXPECT_TRUE(errors.empty());
  // The pending replacement holds the copy: it cannot be deleted.
  EXPECT_FALSE(w.sys->DeleteFile(std::wstring(kConfig) + L"SAM.rhk"));
}

TEST_F(HivesHelperTest, CopyWithOneValueChangedIsRefused) {
  // The saved copy of the user's hive differs from the live hive in one data byte.
  w.reg->afterSave = [](std::wstring_view file, Bytes& bytes) {
    if (!IEndsWith(file, L"NTUSER.rhk")) return;
    for (std::size_t i = hive::kBaseBlockSize; i + 4 < bytes.size(); ++i)
      if (bytes[i] == 'a' && bytes[i + 1] == 0 && bytes[i + 2] == 'b' && bytes[i + 3] == 0) {
        bytes[i] = 'x';
        return;
      }
    FAIL() << "value data not found in the copy";
  };
  Analyse();
  helper->StartCompact();
  ASSERT_EQ(w.reg->pending.size(), 1u);   // SAM only
  EXPECT_EQ(w.reg->pending[0].newFile, std::wstring(kConfig) + L"SAM.rhk");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(L"NTUSER.rhk was not put in place"), std::wstring::npos) << Narrow(errors[0]);
  EXPECT_NE(errors[0].find(L"different contents"), std::wstring::npos);
}

TEST_F(HivesHelperTest, DamagedOrChangedCopiesAreRefused) {
  struct Case {
    const char* label;
    std::function<void()> act;
    const wchar_t* reason;
  };
  const Case cases[] = {
      {"truncated copy", [&] { w.reg->afterSave = [](std::wstring_view, Bytes& b) { b.resize(b.size() / 2); }; },
       L"no sound hive"},
      {"live hive changed after the analysis", [&] {}, L"the copy holds 1 keys, 1 values, the live hive 2 keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    table.clear();
    errors.clear();
    w.reg->pending.clear();
    helper.reset();
    w.reg->afterSave = nullptr;
    c.act();
    Analyse();
    if (std::string(c.label).starts_with("live")) {
      RegHandle k = 0;
      ASSERT_EQ(w.reg->CreateKey(HKEY_LOCAL_MACHINE_, L"SAM\\Added", regaccess::AllAccess, k), 0);
      w.reg->CloseKey(k);
    }
    helper->StartCompact();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(c.reason), std::wstring::npos) << Narrow(errors[0]);
    for (const auto& p : w.reg->pending) EXPECT_FALSE(IEndsWith(p.newFile, L"SAM.rhk"));
    // Copies may be left pending from the earlier round; release them.
    for (const auto& p : w.reg->pending) w.sys->SetFileInUse(p.newFile, false);
  }
}

TEST_F(HivesHelperTest, VolatileKeysAreLeftOutOnBothSides) {
  // Windows never saves a volatile key, so the copy lacks it; the live side leaves it out too.
  RegHandle k = 0;
  ASSERT_EQ(w.reg->CreateKey(HKEY_USERS_, std::wstring(kUserSid) + L"\\Volatile Environment", regaccess::AllAccess, k), 0);
  const Bytes v = ToUtf16Le(L"C:", true);
  w.reg->SetValue(k, L"HOMEDRIVE", regtype::Sz, v.data(), std::uint32_t(v.size()));
  w.reg->CloseKey(k);
  w.reg->volatileKeys.insert(ToUpper(std::wstring(L"HKEY_USERS\\") + kUserSid + L"\\Volatile Environment"));
  Analyse();
  helper->StartCompact();
  EXPECT_TRUE(errors.empty()) << Narrow(errors.empty() ? L"" : errors[0]);
  EXPECT_EQ(w.reg->pending.size(), 2u);

  // Where the system cannot tell volatile keys apart, the check stays strict and refuses.
  for (const auto& p : w.reg->pending) w.sys->SetFileInUse(p.newFile, false);
  w.reg->pending.clear();
  w.reg->reportKinds = false;
  table.clear();
  helper.reset();
  Analyse();
  helper->StartCompact();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(L"NTUSER.rhk was not put in place"), std::wstring::npos);
}

TEST_F(HivesHelperTest, VanishedCopyStopsThePass) {
  Analyse();
  w.sys->DeleteFile(std::wstring(kConfig) + L"SAM.rhk");
  helper->StartCompact();
  EXPECT_TRUE(w.reg->pending.empty());   // the user's hive after it is not replaced either
  EXPECT_EQ(Notices().back(), std::make_pair(notice::kPassEnded, std::intptr_t(etFrag)));
}

TEST_F(HivesHelperTest, WithoutAnArrayNothingRuns) {
  THivesHelper h(true, nullptr);
  EXPECT_EQ(h.LastError(), L"Can not init the obejct.");
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_EQ(w.messenger->Messages()[0].window, 0u);
  h.StartAnalyse();
  h.StartCompact();
  EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(HivesHelperTest, DestroyingTheEngineMidPassStopsIt) {
  // The window handles the first hive's notice by closing: the engine goes away.
  w.messenger->handler = [this](const TRecordedMessage& m) -> std::intptr_t {
    if (m.wParam == notice::kHiveDone) helper.reset();
    return 0;
  };
  helper = std::make_unique<THivesHelper>(false, &table);
  helper->StartAnalyse();   // on this thread, so the reset happens inside the pass
  EXPECT_FALSE(helper);
  EXPECT_TRUE(table.empty());
  const auto n = Notices();
  ASSERT_EQ(n.size(), 2u);   // begins, first hive; nothing after the engine is gone
}

}  // namespace
}  // namespace hw
