// The defragmenter's engine on the real registry and file API (run under
// Wine), where that is harmless: a planted hive-list entry for a scratch key,
// a real RegSaveKeyExW copy, and the copy check before RegReplaceKeyW. Wine
// saves its own text format, never a hive file, so its copies must be
// refused and nothing replaced; on Windows the same copy passes.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "defrag/CopyCheck.h"
#include "defrag/HivesHelper.h"
#include "defrag/LiveKeyPort.h"
#include "registry/MemoryRegistry.h"
#include "registry/RegistryPort.h"
#include "shell/Codec.h"
#include "shell/FakeSystem.h"
#include "shell/FileSystemPort.h"
#include "shell/RecordingMessenger.h"
#include "shell/SystemFlags.h"
#include "shell/SystemMessage.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"
#include "shell/win32/InstallWin32.h"

namespace hw {
namespace {

constexpr wchar_t kScratch[] = L"HwDefragProbe";
constexpr wchar_t kListKey[] = L"SYSTEM\\CurrentControlSet\\Control\\hivelist";

class DefragOnWindows : public testing::Test {
 protected:
  void SetUp() override {
    InstallWin32Adapters();
    PrepareProgramValues();
    messenger = std::make_shared<RecordingMessenger>();
    SetMessenger(messenger);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder = std::wstring(temp) + L"hwdefrag-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    // The scratch key stands for a loaded hive.
    RegHandle k = 0;
    ASSERT_EQ(Registry().CreateKey(HKEY_CURRENT_USER_, std::wstring(L"Software\\") + kScratch + L"\\Sub",
                                   regaccess::AllAccess, k),
              0);
    const Bytes data = ToUtf16Le(L"value", true);
    Registry().SetValue(k, L"Text", regtype::Sz, data.data(), std::uint32_t(data.size()));
    Registry().CloseKey(k);
  }
  void TearDown() override {
    Registry().DeleteTree(HKEY_CURRENT_USER_, std::wstring(L"Software\\") + kScratch, 0);
    RegHandle list = 0;
    if (Registry().OpenKey(HKEY_LOCAL_MACHINE_, kListKey, regaccess::AllAccess, list) == 0) {
      Registry().DeleteValue(list, kEntry);
      Registry().CloseKey(list);
    }
    for (const wchar_t* f : {L"NTUSER.DAT", L"NTUSER.rhk", L"NTUSER.bak", L"copy.rhk"})
      DeleteFileW((folder + f).c_str());
    RemoveDirectoryW(folder.c_str());
    SetMessenger(nullptr);
    SetSystem(std::make_shared<FakeSystem>());
    SetRegistry(std::make_shared<MemoryRegistry>());
    SetSystemMessageSource(nullptr);
    SetFlags(SystemFlags{});
  }
  std::wstring folder;
  std::shared_ptr<RecordingMessenger> messenger;
  const std::wstring kEntry = L"\\REGISTRY\\USER\\S-1-5-21-0-0-0-1000\\Software\\HwDefragProbe";
};

TEST_F(DefragOnWindows, SystemSavedCopyIsCheckedBeforeUse) {
  RegHandle key = 0;
  ASSERT_EQ(Registry().OpenKey(HKEY_CURRENT_USER_, std::wstring(L"Software\\") + kScratch, regaccess::Read, key), 0);
  ASSERT_TRUE(System().EnablePrivilege(L"SeBackupPrivilege", true));
  ASSERT_EQ(Registry().SaveKey(key, folder + L"copy.rhk"), 0);
  System().EnablePrivilege(L"SeBackupPrivilege", false);
  Bytes bytes;
  ASSERT_TRUE(FileSystem().ReadFile(folder + L"copy.rhk", bytes));
  const TCopyCheck check = CheckCompactCopy(folder + L"copy.rhk", key);
  Registry().CloseKey(key);
  const bool isHiveFile = bytes.size() >= 4 && bytes[0] == 'r' && bytes[1] == 'e' && bytes[2] == 'g' && bytes[3] == 'f';
  if (isHiveFile) {
    EXPECT_TRUE(check.ok) << Narrow(check.problem);   // Windows
    EXPECT_EQ(check.copy.keys, 2u);
  } else {
    EXPECT_FALSE(check.ok);                         // Wine: a text file
    EXPECT_NE(check.problem.find(L"not a registry hive file"), std::wstring::npos) << Narrow(check.problem);
    EXPECT_EQ(check.live.keys, 0u);                 // refused before the live side is even read
  }
}

TEST_F(DefragOnWindows, HiveListEntryToCopyAndRefusedSwap) {
  // A hive-list entry naming the scratch key, with its file as an NT device path.
  std::wstring file = folder + L"NTUSER.DAT";
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  const char filler[4096] = {};
  WriteFile(h, filler, sizeof filler, &written, nullptr);
  CloseHandle(h);
  const std::wstring device = System().QueryDosDevice(file.substr(0, 2));
  ASSERT_FALSE(device.empty());
  RegHandle list = 0;
  ASSERT_EQ(Registry().CreateKey(HKEY_LOCAL_MACHINE_, kListKey, regaccess::AllAccess, list), 0);
  const Bytes data = ToUtf16Le(device + file.substr(2), true);
  Registry().SetValue(list, kEntry, regtype::Sz, data.data(), std::uint32_t(data.size()));
  Registry().CloseKey(list);

  THiveInfos table;
  std::vector<std::wstring> errors;
  std::unique_ptr<THivesHelper> helper;
  messenger->handler = [&](const TRecordedMessage& m) -> std::intptr_t {
    if (m.wParam == notice::kDefragError) errors.push_back(helper->LastError());
    return 0;
  };
  helper = std::make_unique<THivesHelper>(false, &table);
  const THiveInfo* mine = nullptr;
  for (const THiveInfo& i : table)
    if (i.KeyEntry == kEntry) mine = &i;
  ASSERT_NE(mine, nullptr) << "the planted entry did not enter the table";
  EXPECT_TRUE(IEquals(mine->HiveFile, file));
  EXPECT_EQ(mine->HiveSize, 4096);

  helper->StartAnalyse();
  for (const THiveInfo& i : table)
    if (i.KeyEntry == kEntry) mine = &i;
  EXPECT_TRUE(IEquals(mine->CompactFile, folder + L"NTUSER.rhk"));
  EXPECT_GT(mine->CompactSize, 0);

  errors.clear();
  helper->StartCompact();
  // Only our entry had a copy; Wine's copy is text, so it is refused and nothing is swapped.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(L"NTUSER.rhk was not put in place"), std::wstring::npos) << Narrow(errors[0]);
  EXPECT_EQ(GetFileAttributesW((folder + L"NTUSER.bak").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Volatile keys are never saved into a copy; where the system says which keys
// are volatile the check leaves them out, and it never calls one stored.
TEST_F(DefragOnWindows, LiveKeyKinds) {
  HKEY parent = nullptr, vol = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (std::wstring(L"Software\\") + kScratch).c_str(), 0, KEY_ALL_ACCESS,
                          &parent),
            ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKeyExW(parent, L"Volatile", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &vol,
                            nullptr),
            ERROR_SUCCESS);
  const auto volKind = LiveKeys().KindOf(reinterpret_cast<RegHandle>(vol));
  const auto stored = LiveKeys().KindOf(reinterpret_cast<RegHandle>(parent));
  EXPECT_TRUE(volKind == LiveKeyPort::Kind::Volatile || volKind == LiveKeyPort::Kind::Unknown);
  EXPECT_TRUE(stored == LiveKeyPort::Kind::Stored || stored == LiveKeyPort::Kind::Unknown);
  EXPECT_EQ(LiveKeys().KindOf(HKEY_CURRENT_USER_), LiveKeyPort::Kind::Unknown);
  std::printf("kind of a volatile key here: %d, of a stored one: %d\n", int(volKind), int(stored));
  RegCloseKey(vol);
  RegCloseKey(parent);
}

}  // namespace
}  // namespace hw
