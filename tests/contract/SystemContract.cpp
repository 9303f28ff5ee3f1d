/*
 * Compares the system port's answers on files, environment variables, folders, drives, mutexes and
 * privileges with fixed Windows results. Each test first prepares its files or variables through w
 * where it needs any, then queries sys() and checks both the result and the error code. In builds
 * a path for a test file, and GetParam tells the implementations apart.
 */
#include "SystemContract.h"

#include "shell/Text.h"

namespace hw::contract {
namespace {

// FileAttributes returns this on failure. It has all bits set, so a masked result of 0 also proves
// that the file was found.
constexpr std::uint32_t kInvalid = 0xFFFFFFFFu;

TEST_P(SystemContract, FileAttributesAndErrors) {
  w.makeFile(In(L"a.txt"), 0x80);
  w.makeFolder(In(L"sub"));
  EXPECT_EQ(sys().FileAttributes(In(L"a.txt")) & 0x10, 0u);
  EXPECT_NE(sys().FileAttributes(ToUpper(In(L"a.txt"))), kInvalid);   // names ignore case
  EXPECT_NE(sys().FileAttributes(In(L"sub")) & 0x10, 0u);
  // The error tells which part is missing: 2 when the folder exists but the file does not, 3 when
  // the folder itself is absent.
  struct Case {
    const wchar_t* name;
    std::uint32_t error;
  } cases[] = {{L"missing.txt", 2}, {L"nofolder\\missing.txt", 3}};
  for (const auto& c : cases) {
    std::uint32_t error = 0;
    EXPECT_EQ(sys().FileAttributes(In(c.name), &error), kInvalid);
    EXPECT_EQ(error, c.error) << testing::PrintToString(std::wstring(c.name));
  }
}

TEST_P(SystemContract, DeletionRespectsReadOnly) {
  w.makeFile(In(L"ro.txt"), 0x01);
  w.makeFile(In(L"plain.txt"), 0x80);
  w.makeFolder(In(L"dir"));
  std::uint32_t error = 0;
  EXPECT_FALSE(sys().DeleteFile(In(L"ro.txt"), &error));
  EXPECT_EQ(error, 5u);
  // A folder is refused with the same code 5 as a read-only file, so the code alone does not tell
  // the two apart.
  EXPECT_FALSE(sys().DeleteFile(In(L"dir"), &error));
  EXPECT_EQ(error, 5u);
  EXPECT_FALSE(sys().DeleteFile(In(L"none.txt"), &error));
  EXPECT_EQ(error, 2u);
  // Replacing attribute 0x01 with 0x80 lifts the protection; the same DeleteFile call that failed
  // above then succeeds.
  EXPECT_TRUE(sys().SetFileAttributes(In(L"ro.txt"), 0x80));
  EXPECT_FALSE(sys().SetFileAttributes(In(L"none.txt"), 0x80));
  EXPECT_TRUE(sys().DeleteFile(In(L"ro.txt"), &error));
  EXPECT_EQ(sys().FileAttributes(In(L"ro.txt")), kInvalid);
  // The upper-case path shows that this second way of deleting ignores case too. It reports only
  // success or failure, with no error code.
  EXPECT_TRUE(sys().NtDeleteFile(ToUpper(In(L"plain.txt"))));
  EXPECT_EQ(sys().FileAttributes(In(L"plain.txt")), kInvalid);
  EXPECT_FALSE(sys().NtDeleteFile(In(L"plain.txt")));
}

TEST_P(SystemContract, ExclusiveOpenAndSize) {
  w.makeFile(In(L"f.bin"), 0x80);
  // The result is an error code, so 0 means the file could be opened.
  EXPECT_EQ(sys().OpenExclusive(In(L"f.bin")), 0u);
  EXPECT_EQ(sys().OpenExclusive(In(L"none.bin")), 2u);
  // Starts at 99 so that the 0 expected for an empty file must have been written by the call.
  std::uint64_t size = 99;
  EXPECT_TRUE(sys().FindFileSize(In(L"f.bin"), size));
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(sys().FindFileSize(In(L"none.bin"), size));
}

TEST_P(SystemContract, ProgramFileAndFileVersions) {
  const std::wstring self = sys().ProgramFile();
  // Guards the substr below, which would throw on a path shorter than four characters.
  ASSERT_GE(self.size(), 4u);
  EXPECT_NE(sys().FileAttributes(self), kInvalid) << Narrow(self);
  EXPECT_EQ(ToLower(self.substr(self.size() - 4)), L".exe") << Narrow(self);
  w.makeFile(In(L"plain.dll"), 0x80);
  TFixedFileVersion v{1, 2, 3, 4};
  EXPECT_FALSE(sys().FileVersion(In(L"plain.dll"), v)) << "a file without a version resource";
  EXPECT_FALSE(sys().FileVersion(In(L"none.dll"), v));
}

TEST_P(SystemContract, EnvironmentAndExpansion) {
  w.setEnv(L"HW_CONTRACT_X", L"abc");
  w.setEnv(L"HW_CONTRACT_LONG", std::wstring(1100, L'y'));
  EXPECT_EQ(sys().GetEnv(L"hw_contract_x"), L"abc");
  EXPECT_EQ(sys().GetEnv(L"HW_CONTRACT_NONE"), L"");
  // Known names are replaced in any case and unknown ones stay with their percent signs. In
  // %HW_NONE%HW_CONTRACT_X% the second sign closes the unknown name and cannot open another, so
  // nothing expands; with %% between the names, the second one becomes abc.
  struct Case {
    const wchar_t* text;
    const wchar_t* expanded;
  } cases[] = {
      {L"%hw_contract_x%\\y", L"abc\\y"},
      {L"%HW_NONE%\\y", L"%HW_NONE%\\y"},
      {L"100%%", L"100%%"},
      {L"%HW_NONE%HW_CONTRACT_X%", L"%HW_NONE%HW_CONTRACT_X%"},   // an unknown name is kept whole
      {L"%HW_NONE%%HW_CONTRACT_X%", L"%HW_NONE%abc"},
      {L"50% off", L"50% off"},
  };
  for (const auto& c : cases) {
    bool fits = false;
    EXPECT_EQ(sys().ExpandEnvironment(c.text, fits), c.expanded) << testing::PrintToString(std::wstring(c.text));
    EXPECT_TRUE(fits);
  }
  bool fits = true;
  // The 1100-character value is too long for the expansion, which is reported through fits; the
  // returned text is not checked.
  sys().ExpandEnvironment(L"%HW_CONTRACT_LONG%", fits);
  EXPECT_FALSE(fits);
  bool listed = false;
  for (const auto& [name, value] : sys().Environment()) listed |= name == L"HW_CONTRACT_X" && value == L"abc";
  EXPECT_TRUE(listed);
}

TEST_P(SystemContract, FoldersAndDrives) {
  const std::wstring windows = sys().WindowsFolder();
  // Calling back() on an empty string is undefined, so the test stops here if there is no folder.
  ASSERT_FALSE(windows.empty());
  EXPECT_NE(windows.back(), L'\\');
  EXPECT_NE(sys().FileAttributes(windows) & 0x10, 0u);
  EXPECT_NE(sys().FileAttributes(sys().SystemFolder()) & 0x10, 0u);
  EXPECT_EQ(sys().TempFolder().back(), L'\\');
  // Three routes must lead to one folder. Only the spelling may differ, hence the comparison
  // without case.
  EXPECT_TRUE(IEquals(sys().KnownFolder(L"{F38BF404-1D43-42F2-9305-67DE0B28FC23}"), windows));   // FOLDERID_Windows
  EXPECT_TRUE(IEquals(sys().SpecialFolder(0x24), windows));                                      // CSIDL_WINDOWS
  EXPECT_EQ(sys().KnownFolder(L"{00000000-0000-0000-0000-000000000001}"), L"");
  EXPECT_EQ(sys().KnownFolder(L"not a guid"), L"");
  // The tests expect a fixed drive C: (type 3) and no drive Q: (type 1, no such root).
  EXPECT_EQ(sys().DriveType(L"C:\\"), 3u);
  EXPECT_FALSE(sys().QueryDosDevice(L"C:").empty());
  EXPECT_EQ(sys().DriveType(L"Q:\\"), 1u);
  EXPECT_EQ(sys().QueryDosDevice(L"Q:"), L"");
}

TEST_P(SystemContract, MutexWindowsPrivilegesVersion) {
  const std::wstring name = L"HwContractMutex-" + Widen(GetParam().name);
  EXPECT_EQ(sys().CreateNamedMutex(name), 0u);
  // 183 means that the name already exists, so the mutex from the first call must still be held.
  // The parameter's name keeps implementations from meeting each other's mutex.
  EXPECT_EQ(sys().CreateNamedMutex(name), 183u);
  EXPECT_EQ(sys().FindTopWindow(L"HwNoSuchWindowClass"), 0u);
  EXPECT_TRUE(sys().EnablePrivilege(L"SeShutdownPrivilege", true));
  EXPECT_TRUE(sys().EnablePrivilege(L"SeShutdownPrivilege", false));
  EXPECT_FALSE(sys().EnablePrivilege(L"HwNoSuchPrivilege", true));
  const OsVersion v = sys().Version();
  EXPECT_TRUE(v.known);
  EXPECT_GE(v.major, 5u);
}

}  // namespace
}  // namespace hw::contract
