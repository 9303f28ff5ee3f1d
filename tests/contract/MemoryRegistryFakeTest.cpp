// Behaviours of the memory registry that the Win32 contract cannot show
// under Wine (its classes view is not merged) or that only a fake offers:
// the merged classes root, classes redirection in the 32-bit view, access
// limits, hive files, and readers running beside a writer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/RegFixture.h"
#include "registry/MemoryRegistry.h"
#include "registry/RegLinks.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

// True when the key opens for reading; a refused open and a missing key both give false. The
// handle is closed again, so the open-handle counts checked in some tests are not disturbed.
bool Opens(RegistryPort& r, RegHandle root, std::wstring_view path, std::uint32_t view = 0) {
  RegHandle h = 0;
  if (r.OpenKey(root, path, regaccess::Read | view, h) != 0) return false;
  r.CloseKey(h);
  return true;
}

// Missing parent keys are created on the way, and a key that already exists counts as success too.
bool Creates(RegistryPort& r, RegHandle root, std::wstring_view path) {
  RegHandle h = 0;
  if (r.CreateKey(root, path, regaccess::AllAccess, h) != 0) return false;
  r.CloseKey(h);
  return true;
}

std::wstring DefaultText(RegistryPort& r, RegHandle root, std::wstring_view path) {
  RegHandle h = 0;
  if (r.OpenKey(root, path, regaccess::Read, h) != 0) return L"<none>";
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  r.ReadValue(h, L"", type, data);
  r.CloseKey(h);
  std::wstring s = FromUtf16Le(data);
  if (!s.empty() && s.back() == L'\0') s.pop_back();
  return s;
}

TEST(MemoryRegistryFake, ClassesRootMergesUserOverMachine) {
  MemoryRegistryScope scope(LR"(
[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.both]
@="machine"
[HKEY_CURRENT_USER\Software\Classes\.both]
@="user"
[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.machineonly]
[HKEY_CURRENT_USER\Software\Classes\.useronly]
)");
  MemoryRegistry& r = scope.reg();
  EXPECT_EQ(DefaultText(r, HKEY_CLASSES_ROOT_, L".both"), L"user");
  EXPECT_TRUE(Opens(r, HKEY_CLASSES_ROOT_, L".machineonly"));
  EXPECT_TRUE(Opens(r, HKEY_CLASSES_ROOT_, L".useronly"));
  RegHandle root = 0;
  ASSERT_EQ(r.OpenKey(HKEY_CLASSES_ROOT_, L"", regaccess::Read, root), 0);
  std::vector<std::wstring> names;
  std::wstring n;
  for (std::uint32_t i = 0; r.EnumKey(root, i, n) == 0; ++i) names.push_back(n);
  r.CloseKey(root);
  // The union of both sides in name order, with ".both" listed once. Wow6432Node is not in the
  // loaded text; the fake supplies it.
  EXPECT_EQ(names, (std::vector<std::wstring>{L".both", L".machineonly", L".useronly", L"Wow6432Node"}));
  // Deleting through the merged view removes the user's key first.
  EXPECT_EQ(r.DeleteTree(HKEY_CLASSES_ROOT_, L".both", 0), 0);
  // The machine's text shows through again, which proves that the delete took one side and not
  // both.
  EXPECT_EQ(DefaultText(r, HKEY_CLASSES_ROOT_, L".both"), L"machine");
  // New keys go to the machine unless their parent is the user's own.
  ASSERT_TRUE(Creates(r, HKEY_CLASSES_ROOT_, L".new"));
  EXPECT_TRUE(Opens(r, HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Classes\\.new"));
  // ".useronly" exists only on the user's side, so the new sub-key must land there, unlike ".new"
  // above.
  ASSERT_TRUE(Creates(r, HKEY_CLASSES_ROOT_, L".useronly\\shell"));
  EXPECT_TRUE(Opens(r, HKEY_CURRENT_USER_, L"Software\\Classes\\.useronly\\shell"));
}

TEST(MemoryRegistryFake, ClassesRootFollowsTheUsersClassesKeyGoingAndComingBack) {
  MemoryRegistryScope scope(LR"(
[HKEY_CURRENT_USER\Software\Classes\.useronly]
@="user"
)");
  MemoryRegistry& r = scope.reg();
  // Opened through the merged view and held across the delete below, to see what an old handle
  // reports once its key is gone.
  RegHandle held = 0;
  ASSERT_EQ(r.OpenKey(HKEY_CLASSES_ROOT_, L".useronly", regaccess::Read, held), 0);
  ASSERT_EQ(r.DeleteTree(HKEY_CURRENT_USER_, L"Software\\Classes", 0), 0);
  EXPECT_FALSE(Opens(r, HKEY_CLASSES_ROOT_, L".useronly"));
  std::wstring first;
  // Index 0 would be ".useronly" if the view still listed it, since names come in order and a dot
  // sorts before "W".
  EXPECT_EQ(r.EnumKey(HKEY_CLASSES_ROOT_, 0, first), 0);
  EXPECT_EQ(first, L"Wow6432Node");
  RegKeyInfo info;
  EXPECT_EQ(r.QueryInfoKey(held, info), regstatus::KeyDeleted);
  // A new key below the merged view now goes to the machine.
  ASSERT_TRUE(Creates(r, HKEY_CLASSES_ROOT_, L".useronly"));
  EXPECT_TRUE(Opens(r, HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Classes\\.useronly"));
  // This brings the user's Classes key back, and the merged view must pick it up with no reload.
  ASSERT_TRUE(Creates(r, HKEY_CURRENT_USER_, L"Software\\Classes\\.again"));
  EXPECT_TRUE(Opens(r, HKEY_CLASSES_ROOT_, L".again"));
  // The key now exists on the machine's side alone, so the delete through the view has to reach
  // that one.
  ASSERT_EQ(r.DeleteTree(HKEY_CLASSES_ROOT_, L".useronly", 0), 0);
  EXPECT_FALSE(Opens(r, HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Classes\\.useronly"));
  r.CloseKey(held);
}

TEST(MemoryRegistryFake, KeyInfoCountsShrinkWithWhatIsDeleted) {
  // Exact counts, as they were before they were kept between changes (the
  // system's own counts may keep a deleted name's length).
  MemoryRegistryScope scope(LR"(
[HKEY_CURRENT_USER\Info\Short]
[HKEY_CURRENT_USER\Info\AVeryLongSubKeyName]
[HKEY_CURRENT_USER\Info]
"LongerValueName"="0123456789"
"v"=dword:00000001
)");
  MemoryRegistry& r = scope.reg();
  RegHandle k = 0;
  ASSERT_EQ(r.OpenKey(HKEY_CURRENT_USER_, L"Info", regaccess::AllAccess, k), 0);
  RegKeyInfo info;
  ASSERT_EQ(r.QueryInfoKey(k, info), 0);
  // Lengths are in characters without a terminator: "AVeryLongSubKeyName" has 19 and
  // "LongerValueName" has 15.
  EXPECT_EQ(info.maxSubKeyLen, 19u);
  EXPECT_EQ(info.maxValueNameLen, 15u);
  ASSERT_EQ(r.DeleteValue(k, L"LongerValueName"), 0);
  ASSERT_EQ(r.QueryInfoKey(k, info), 0);
  EXPECT_EQ(info.values, 1u);
  EXPECT_EQ(info.maxValueNameLen, 1u);
  // The deleted text took 22 bytes, ten characters and a NUL at two bytes each; the dword left
  // over takes 4.
  EXPECT_EQ(info.maxValueLen, 4u);
  ASSERT_EQ(r.DeleteTree(HKEY_CURRENT_USER_, L"Info\\AVeryLongSubKeyName", 0), 0);
  ASSERT_EQ(r.QueryInfoKey(k, info), 0);
  // The tree was deleted by path, not through `k`, yet the open handle must show the new state.
  // "Short" remains, with 5 characters.
  EXPECT_EQ(info.subKeys, 1u);
  EXPECT_EQ(info.maxSubKeyLen, 5u);
  r.CloseKey(k);
}

TEST(MemoryRegistryFake, ClassesRootMergesASubtreeSplitAcrossBothHives) {
  MemoryRegistryScope scope(LR"(
[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Split]
"machine"="1"
[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Split\MachineSub]
@="m"
[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Split\Shared]
@="machine shared"
[HKEY_CURRENT_USER\Software\Classes\Split]
"user"="1"
[HKEY_CURRENT_USER\Software\Classes\Split\UserSub]
@="u"
[HKEY_CURRENT_USER\Software\Classes\Split\Shared]
@="user shared"
)");
  MemoryRegistry& r = scope.reg();
  RegHandle h = 0;
  ASSERT_EQ(r.OpenKey(HKEY_CLASSES_ROOT_, L"Split", regaccess::Read, h), 0);
  std::vector<std::wstring> keys, values;
  EXPECT_EQ(EnumAllSubKeys(r, h, keys), 0);
  EXPECT_EQ(EnumAllValueNames(r, h, values), 0);
  r.CloseKey(h);
  // Sub-keys of both sides; values of the user's key alone.
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"MachineSub", L"Shared", L"UserSub"}));
  EXPECT_EQ(values, (std::vector<std::wstring>{L"user"}));
  // The user's own Split key has no MachineSub, so this open must fall back to the machine's side
  // below a key that exists in both.
  EXPECT_EQ(DefaultText(r, HKEY_CLASSES_ROOT_, L"Split\\MachineSub"), L"m");
  EXPECT_EQ(DefaultText(r, HKEY_CLASSES_ROOT_, L"Split\\UserSub"), L"u");
  // Present on both sides, so the user's default wins here as it does directly under the classes
  // root.
  EXPECT_EQ(DefaultText(r, HKEY_CLASSES_ROOT_, L"Split\\Shared"), L"user shared");
}

// Hostile data: links that name each other, or nothing, fail to open
// instead of sending an open round in circles.
TEST(MemoryRegistryFake, LinksInALoopOrToNowhereFailToOpen) {
  MemoryRegistryScope scope;
  MemoryRegistry& r = scope.reg();
  // B does not exist yet when A is linked to it, so creating a link must not require its target.
  ASSERT_EQ(MakeLink(r, HKEY_LOCAL_MACHINE_, L"SOFTWARE\\A", L"\\REGISTRY\\MACHINE\\SOFTWARE\\B"), 0);
  ASSERT_EQ(MakeLink(r, HKEY_LOCAL_MACHINE_, L"SOFTWARE\\B", L"\\REGISTRY\\MACHINE\\SOFTWARE\\A"), 0);
  ASSERT_EQ(MakeLink(r, HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Nowhere", L"\\REGISTRY\\ELSEWHERE\\X"), 0);
  // The second path meets the loop in the middle and not at its last part, so both positions are
  // covered.
  for (const wchar_t* path : {L"SOFTWARE\\A", L"SOFTWARE\\A\\Sub", L"SOFTWARE\\Nowhere"})
    EXPECT_FALSE(Opens(r, HKEY_LOCAL_MACHINE_, path)) << Narrow(path);
  // The question is about the link key itself, so it can be answered although opening through the
  // link fails.
  EXPECT_TRUE(RegKeyIsLink(r, HKEY_LOCAL_MACHINE_, L"SOFTWARE\\A", 0));
  EXPECT_TRUE(RegKeyIsLink(r, HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Nowhere", 0));
  EXPECT_EQ(r.DeleteTree(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\A", 0), 0);   // the link itself goes
  // B survives, so deleting A did not follow the link to its target.
  EXPECT_TRUE(RegKeyIsLink(r, HKEY_LOCAL_MACHINE_, L"SOFTWARE\\B", 0));
}

TEST(MemoryRegistryFake, TheLinkSearchClosesEveryKeyItOpens) {
  MemoryRegistryScope scope;
  MemoryRegistry& r = scope.reg();
  // D and F each hold a plain key without sub-keys, met before the link.
  for (const wchar_t* p :
       {L"SOFTWARE\\T\\A\\B\\C", L"SOFTWARE\\T\\D\\A0", L"SOFTWARE\\T\\D\\E", L"SOFTWARE\\T\\F\\G"})
    ASSERT_TRUE(Creates(r, HKEY_LOCAL_MACHINE_, p));
  ASSERT_EQ(MakeLink(r, HKEY_LOCAL_MACHINE_, L"SOFTWARE\\T\\D\\E\\L", L"\\REGISTRY\\MACHINE\\SOFTWARE\\T\\F"), 0);
  // From here on, listing the sub-keys of B fails with status 1450, which the last case below
  // relies on.
  ASSERT_TRUE(r.SetEnumKeyFailure(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\T\\A\\B", 1450));
  // Found deep in the tree, nothing found, and a listing that fails half-way.
  struct Case { const wchar_t* top; RegStatus status; const wchar_t* link; };
  // From D the search passes the empty A0, then finds L under E. F is the target of L but holds no
  // link itself, so it gives success and an empty path. From T the failing B comes before D, so
  // the status is 1450 and the link under D is not reported.
  const Case cases[] = {{L"SOFTWARE\\T\\D", 0, L"SOFTWARE\\T\\D\\E\\L"},
                        {L"SOFTWARE\\T\\F", 0, L""},
                        {L"SOFTWARE\\T", 1450, L""}};
  for (const Case& c : cases) {
    std::wstring link;
    EXPECT_EQ(FindLinkInTree(r, HKEY_LOCAL_MACHINE_, c.top, 0, link), c.status) << Narrow(c.top);
    EXPECT_EQ(link, c.link) << Narrow(c.top);
    // The helpers above close what they open, so a handle left here would belong to the search.
    // Checking after each case covers the early exits as well.
    EXPECT_EQ(r.OpenHandleCount(), 0u) << Narrow(c.top);
  }
}

TEST(MemoryRegistryFake, ThirtyTwoBitViewRedirectsOnlyTheSplitClassesKeys) {
  MemoryRegistryScope scope;
  MemoryRegistry& r = scope.reg();
  struct Case { RegHandle root; const wchar_t* logical; const wchar_t* physical; };
  // CLSID and TypeLib have a 32-bit copy under Classes, while ".txt32" is shared by both views. A
  // path that already names Wow6432Node must not be redirected a second time, and SYSTEM is not
  // redirected at all.
  const Case cases[] = {
      {HKEY_CLASSES_ROOT_, L"CLSID\\{X}", L"SOFTWARE\\Classes\\Wow6432Node\\CLSID\\{X}"},
      {HKEY_CLASSES_ROOT_, L".txt32", L"SOFTWARE\\Classes\\.txt32"},   // shared
      {HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Vendor", L"SOFTWARE\\Wow6432Node\\Vendor"},
      {HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Classes\\TypeLib\\{T}", L"SOFTWARE\\Classes\\Wow6432Node\\TypeLib\\{T}"},
      {HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Wow6432Node\\Already", L"SOFTWARE\\Wow6432Node\\Already"},
      {HKEY_LOCAL_MACHINE_, L"SYSTEM\\NotRedirected", L"SYSTEM\\NotRedirected"},
  };
  for (const auto& c : cases) {
    RegHandle h = 0;
    // Created with the 32-bit flag but looked up without it under the machine root, so the check
    // sees where the key really landed.
    ASSERT_EQ(r.CreateKey(c.root, c.logical, regaccess::AllAccess | regaccess::Wow64_32Key, h), 0);
    r.CloseKey(h);
    EXPECT_TRUE(Opens(r, HKEY_LOCAL_MACHINE_, c.physical)) << Narrow(c.logical);
  }
}

TEST(MemoryRegistryFake, AccessLimitsAndHiveFiles) {
  MemoryRegistryScope scope(L"[HKEY_CURRENT_USER\\Limited\\Child]\n");
  MemoryRegistry& r = scope.reg();
  ASSERT_TRUE(r.SetAllowedAccess(HKEY_CURRENT_USER_, L"Limited", regaccess::Read));
  // A limit can be set only on a key that exists.
  EXPECT_FALSE(r.SetAllowedAccess(HKEY_CURRENT_USER_, L"Nowhere", 0));
  RegHandle h = 0;
  EXPECT_EQ(r.OpenKey(HKEY_CURRENT_USER_, L"Limited", regaccess::AllAccess, h), 5);
  // The view flag is not an access right, so it must not count against the limit.
  EXPECT_EQ(r.OpenKey(HKEY_CURRENT_USER_, L"Limited", regaccess::Read | regaccess::Wow64_64Key, h), 0);
  r.CloseKey(h);
  EXPECT_EQ(r.DeleteTree(HKEY_CURRENT_USER_, L"Limited", 0), 5);   // the key refuses DELETE
  // The refusal must come before anything is removed: the child is still there.
  EXPECT_TRUE(Opens(r, HKEY_CURRENT_USER_, L"Limited\\Child"));

  ASSERT_EQ(r.OpenKey(HKEY_CURRENT_USER_, L"Limited", regaccess::Read, h), 0);
  EXPECT_EQ(r.SaveKey(h, L"C:\\b\\user.hiv"), 0);
  r.CloseKey(h);
  // Saved under another spelling, so hive file names are matched without regard to case.
  EXPECT_TRUE(r.HasHiveFile(L"c:\\B\\USER.hiv"));
  EXPECT_EQ(r.LoadHive(HKEY_USERS_, L"Copy", L"C:\\b\\user.hiv"), 0);
  EXPECT_TRUE(Opens(r, HKEY_USERS_, L"Copy\\Child"));
  // The name is taken by the first load, which gives 5; a file that was never saved gives 2, and
  // so does unloading the same hive twice.
  EXPECT_EQ(r.LoadHive(HKEY_USERS_, L"Copy", L"C:\\b\\user.hiv"), 5);
  EXPECT_EQ(r.LoadHive(HKEY_USERS_, L"Other", L"C:\\b\\missing.hiv"), 2);
  EXPECT_EQ(r.UnloadHive(HKEY_USERS_, L"Copy"), 0);
  EXPECT_EQ(r.UnloadHive(HKEY_USERS_, L"Copy"), 2);
  r.SetHivePrivilege(false);
  // "Copy" is unloaded and the file exists, so the missing privilege is the one thing left to
  // refuse this load.
  EXPECT_EQ(r.LoadHive(HKEY_USERS_, L"Copy", L"C:\\b\\user.hiv"), 1314);
}

TEST(MemoryRegistryFake, ReadersRunBesideAWriter) {
  MemoryRegistryScope scope(L"[HKEY_CURRENT_USER\\Busy]\n");
  MemoryRegistry& r = scope.reg();
  std::atomic<bool> stop{false};
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop) {
        RegHandle h = 0;
        if (r.OpenKey(HKEY_CURRENT_USER_, L"Busy", regaccess::Read, h) != 0) continue;
        std::wstring n;
        // The writer may change the key between two calls, so the loops stop at the first status
        // other than 0 and check no names or counts.
        for (std::uint32_t i = 0; r.EnumKey(h, i, n) == 0; ++i) {}
        for (std::uint32_t i = 0; r.EnumValue(h, i, n) == 0; ++i) {}
        r.CloseKey(h);
        ++reads;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    RegHandle h = 0;
    // The key numbers wrap at 50 and the value names at 7, so keys are opened again and values
    // overwritten as well as created.
    ASSERT_EQ(r.CreateKey(HKEY_CURRENT_USER_, L"Busy\\K" + std::to_wstring(i % 50), regaccess::AllAccess, h), 0);
    const auto d = Dword(static_cast<std::uint32_t>(i));
    r.SetValue(h, L"v" + std::to_wstring(i % 7), regtype::Dword, d.data(), 4);
    r.CloseKey(h);
    // Deletes a key half the range away, at every third step: i = 30 creates K30 and removes K5,
    // made at i = 5. At i = 0 the target K25 does not exist yet, so the status is not checked.
    if (i % 3 == 0) r.DeleteTree(HKEY_CURRENT_USER_, L"Busy\\K" + std::to_wstring((i + 25) % 50), 0);
  }
  stop = true;
  // Joined before the checks, so no reader can still hold a handle when the open count is compared
  // with 0.
  for (auto& t : readers) t.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(r.OpenHandleCount(), 0u);
}

}  // namespace
}  // namespace hw::test
