/*
 * Checks the shell helpers for text expansion, folders, files, privileges, shortcuts and stored
 * addresses against a fake system instead of the real machine. The tests prepare that machine
 * through `fake`, call the free functions, and then compare either the returned value or what the
 * fake recorded, such as opened targets and saved shortcuts. Recordings build up within a test, so
 * the order of calls matters wherever a whole list is compared. The registry is set separately,
 * and the test that fills one puts an empty one back.
 */
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "registry/MemoryRegistry.h"
#include "registry/OrvaRegistry.h"
#include "shell/FileUtils.h"
#include "shell/Folders.h"
#include "shell/Processes.h"

namespace hw {
namespace {

using Utilities = ShellTest;

TEST_F(Utilities, ExpandEnvTextFallsBackToTheInput) {
  // Stored as Long but asked for as LONG, so the two length cases also need a lookup that ignores
  // case. With 1020 characters, three more letters reach 1023 and four reach 1024.
  fake->SetEnv(L"Long", std::wstring(1020, L'x'));
  struct Case {
    const wchar_t* text;
    std::wstring expected;
  } cases[] = {
      {L"%SystemRoot%\\system32", L"C:\\Windows\\system32"},
      {L"%systemroot%", L"C:\\Windows"},                        // names ignore case
      {L"%NoSuchVar%\\x", L"%NoSuchVar%\\x"},
      {L"100%", L"100%"},
      {L"%LONG%abc", std::wstring(1020, L'x') + L"abc"},        // 1023 characters still fit
      {L"%LONG%abcd", L"%LONG%abcd"},                           // 1024 do not: unexpanded
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandEnvText(c.text), c.expected) << testing::PrintToString(std::wstring(c.text));
}

TEST_F(Utilities, FoldersCarryATrailingBackslash) {
  // One folder is stored without a backslash and the other, a drive root, with one: the first must
  // gain it, the second must not get two.
  fake->tempFolder = L"C:\\Temp";
  fake->windowsFolder = L"C:\\";
  EXPECT_EQ(GetTempFolder(), L"C:\\Temp\\");
  EXPECT_EQ(GetWindowsFolder(), L"C:\\");
  fake->specialFolders[0x1C] = L"C:\\Users\\User\\AppData\\Local";
  // Unlike the two functions above, this one adds no backslash, so callers have to append their
  // own.
  EXPECT_EQ(GetSpecialFolder(0, 0x1C), L"C:\\Users\\User\\AppData\\Local");
  // This constant yields LocalLow, although the test registers only Local under 0x1C.
  EXPECT_EQ(GetSpecialFolder(0, kCsidlLocalAppDataCreate), L"C:\\Users\\User\\AppData\\LocalLow");
  EXPECT_EQ(GetSpecialFolder(0, 0x05), L"");
  fake->knownFolders[L"{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}"] = L"C:\\Users\\User\\AppData\\Roaming";
  EXPECT_EQ(GetKnownFolder(L"{3eb685db-65f9-4cf6-a03a-e3ef65729f3d}"), L"C:\\Users\\User\\AppData\\Roaming");
}

TEST_F(Utilities, ForcedDeletion) {
  fake->AddFile(L"C:\\a\\ro.txt", 0x01);
  fake->AddFile(L"C:\\a\\plain.txt");
  fake->AddFile(L"C:\\a\\busy.txt");
  fake->SetFileInUse(L"C:\\a\\busy.txt");
  struct Case {
    const wchar_t* path;
    bool deleted;
  } cases[] = {
      {L"C:\\a\\ro.txt", true},        // read-only is cleared first
      {L"C:\\a\\plain.txt", true},
      {L"C:\\a\\missing.txt", true},   // nothing to delete counts as deleted
      {L"C:\\a\\busy.txt", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeleteFileForced(c.path), c.deleted) << testing::PrintToString(std::wstring(c.path));
    // A reported success must leave no file behind; for missing.txt that holds from the start.
    if (c.deleted) {
      EXPECT_FALSE(fake->HasFile(c.path));
    }
  }
  // The native form also tries when the existence test is denied.
  fake->SetFileError(L"C:\\locked\\x.dll", 5);
  // Error 5 is access denied, which does not prove that the file is absent, so the deletion is
  // tried and its failure reported. Error 3, path not found, does prove it and counts as deleted.
  EXPECT_FALSE(NtDeleteFileForced(L"C:\\locked\\x.dll"));
  fake->SetFileError(L"C:\\gone\\x.dll", 3);
  EXPECT_TRUE(NtDeleteFileForced(L"C:\\gone\\x.dll"));
  fake->AddFile(L"C:\\a\\ro2.txt", 0x01);
  EXPECT_TRUE(NtDeleteFileForced(L"C:\\A\\RO2.TXT"));
}

TEST_F(Utilities, FileInUseAndSize) {
  fake->AddFile(L"C:\\Windows\\big.bin");
  // More than 32 bits can hold: cut to 32 bits, the size would read 705,032,704.
  fake->SetFileSize(L"C:\\Windows\\big.bin", 5'000'000'000ull);
  fake->AddFile(L"C:\\Windows\\busy.log");
  fake->SetFileInUse(L"C:\\Windows\\busy.log");
  EXPECT_EQ(GetFileSize64(L"%windir%\\big.bin"), 5'000'000'000ull);
  // A missing file gives 0, so the result alone cannot tell it from an empty one.
  EXPECT_EQ(GetFileSize64(L"C:\\nothing"), 0u);
  EXPECT_TRUE(IsFileInUse(L"C:\\Windows\\busy.log"));
  EXPECT_FALSE(IsFileInUse(L"C:\\Windows\\big.bin"));
  EXPECT_FALSE(IsFileInUse(L"C:\\nothing"));
}

TEST_F(Utilities, ShellOpenByVersionAndScheme) {
  struct Case {
    std::uint32_t major, minor;
    const wchar_t* target;
    const wchar_t* opened;   // what reached the shell: file and parameters
  } cases[] = {
      {6, 1, L"http://example.com/a", L"iexplore.exe http://example.com/a"},
      {6, 1, L"https://example.com/a", L"https://example.com/a"},
      {10, 0, L"http://example.com/a", L"http://example.com/a"},
      {6, 1, L"  C:\\Logs\\Errorlog.txt ", L"C:\\Logs\\Errorlog.txt"},
  };
  for (const auto& c : cases) {
    SetVersion(c.major, c.minor, 0);
    // The fake appends to this list, so without clearing it the count of one would fail from the
    // second case on.
    fake->shellOpened.clear();
    EXPECT_TRUE(ShellOpen(0, c.target));
    ASSERT_EQ(fake->shellOpened.size(), 1u);
    EXPECT_EQ(fake->shellOpened[0], c.opened);
  }
  EXPECT_FALSE(ShellOpen(0, L"   "));
}

TEST_F(Utilities, PrivilegesRebootAndRedirection) {
  TrimWorkingSet();
  EXPECT_TRUE(RebootWindows());
  // The list is compared whole: the two calls together enable exactly these privileges, debug
  // before shutdown.
  EXPECT_EQ(fake->enabledPrivileges, (std::vector<std::wstring>{L"SeDebugPrivilege", L"SeShutdownPrivilege"}));
  EXPECT_EQ(fake->reboots, 1);
  EXPECT_FALSE(EnablePrivilege(L"NoSuchRight", true));

  DisableWow64Redirection();
  EXPECT_EQ(fake->redirectionOff, 1);
  RevertWow64Redirection();
  EXPECT_EQ(fake->redirectionOff, 0);
  SetFlags(SystemFlags{});   // 32-bit Windows: nothing to switch
  DisableWow64Redirection();
  EXPECT_EQ(fake->redirectionOff, 0);
}

TEST_F(Utilities, RunHiddenAndShortcuts) {
  fake->onRun = [](std::wstring_view cmd) -> std::int64_t { return cmd == L"cmd /c exit 7" ? 7 : -1; };
  EXPECT_EQ(RunHidden(L"cmd /c exit 7"), 7);
  EXPECT_EQ(RunHiddenPumping(L"missing.exe"), -1);
  // An empty target folder is refused; the single entry expected in the list below shows that
  // nothing was saved for it.
  EXPECT_FALSE(CreateShortcut(L"C:\\hw.exe", L"-a", L"C:\\", L"", L"x.lnk"));
  EXPECT_TRUE(CreateShortcut(L"C:\\hw.exe", L"-a", L"C:\\", L"C:\\Users\\User\\Desktop", L"Clean.lnk"));
  EXPECT_EQ(fake->shortcuts, std::vector<std::wstring>{L"C:\\Users\\User\\Desktop\\Clean.lnk"});
  // Three GiB are 3 * 1024 = 3072 MiB; the 12345 bytes left over are less than one MiB and are
  // dropped.
  fake->physicalMemory = (3ull << 30) + 12345;
  EXPECT_EQ(GetPhysicalMemoryMiB(), 3072u);
}

TEST_F(Utilities, ReadUrlFromRegistryKeepsOnlyAddresses) {
  auto reg = std::make_shared<MemoryRegistry>();
  SetRegistry(reg);
  {
    TOrvaRegistry w(*reg);
    w.SetRootKey(HKEY_LOCAL_MACHINE_);
    ASSERT_TRUE(w.OpenKey(L"SOFTWARE\\Orvane\\HWD", true));
    w.WriteString(L"Web", L"HTTPS://example.com/home");
    w.WriteString(L"Mail", L"mailto:help@example.com");
    w.WriteString(L"Junk", L"ftp://example.com");
  }
  const wchar_t* key = L"SOFTWARE\\Orvane\\HWD";
  // The scheme is matched without regard to case, but the address comes back as it was stored.
  EXPECT_EQ(ReadUrlFromRegistry(key, L"Web", L"d"), L"HTTPS://example.com/home");
  EXPECT_EQ(ReadUrlFromRegistry(key, L"Mail", L"d"), L"mailto:help@example.com");
  // The default stands in for an unwanted scheme, a missing value and a missing key alike.
  EXPECT_EQ(ReadUrlFromRegistry(key, L"Junk", L"d"), L"d");
  EXPECT_EQ(ReadUrlFromRegistry(key, L"Missing", L"d"), L"d");
  EXPECT_EQ(ReadUrlFromRegistry(L"SOFTWARE\\None", L"Web", L"d"), L"d");
  SetRegistry(std::make_shared<MemoryRegistry>());
}

}  // namespace
}  // namespace hw
