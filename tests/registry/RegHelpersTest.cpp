// One-shot helpers: the access mask and view choice, existence tests that
// count access denial, counting and the empty-key tests.
#include <gtest/gtest.h>

#include "common/RegFixture.h"
#include "registry/MemoryRegistry.h"
#include "registry/RegFileReader.h"
#include "registry/RegHelpers.h"
#include "shell/SystemFlags.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

// Runs the registry helpers against an in-memory registry and made-up system flags, and compares
// masks, counts and yes-or-no answers with fixed expectations. The helpers take only a root, a
// path and options; registry and flags are process-wide state, which a test must install before
// its first call and put back afterwards. FlagsScope does this for the flags: the initialiser list
// saves the old ones before the body replaces them, and the destructor restores them.
class FlagsScope {
 public:
  explicit FlagsScope(const SystemFlags& f) : fOld(Flags()) { SetFlags(f); }
  ~FlagsScope() { SetFlags(fOld); }

 private:
  SystemFlags fOld;
};

// Fields not named here keep the defaults of SystemFlags.
SystemFlags Machine(bool win64, std::uint32_t major, std::uint32_t minor) {
  SystemFlags f;
  f.isWin64 = win64;
  f.major = major;
  f.minor = minor;
  return f;
}

struct AccessCase {
  const char* label;
  SystemFlags flags;
  const wchar_t* path;
  bool readOnly;
  bool view;
  std::uint32_t expected;
};

TEST(RegAccessFor, ChoosesRightsAndView) {
  // Read-only rows build on 0x20019 and full-access rows on 0xF003F; the view choice adds 0x100 or
  // 0x200. The Wow6432Node path gets 0x200 on versions 5.2 and 6.0, so 0x20019 becomes 0x20219,
  // but 0x100 on 10.0. The path is compared without case. Nothing is added on 32-bit Windows or
  // when no view is asked for.
  const AccessCase cases[] = {
      {"win10 x64 wow path", Machine(true, 10, 0), L"SOFTWARE\\Wow6432Node\\X", true, true, 0x20119},
      {"vista x64 wow path", Machine(true, 6, 0), L"SOFTWARE\\Wow6432Node\\X", true, true, 0x20219},
      {"xp x64 wow path", Machine(true, 5, 2), L"software\\wow6432node\\x", false, true, 0xF023F},
      {"vista x64 plain path", Machine(true, 6, 0), L"SOFTWARE\\X", true, true, 0x20119},
      {"32-bit windows", Machine(false, 10, 0), L"SOFTWARE\\Wow6432Node\\X", true, true, 0x20019},
      {"no view asked", Machine(true, 10, 0), L"SOFTWARE\\X", false, false, 0xF003F},
      {"win7 x64 full access", Machine(true, 6, 1), L"SOFTWARE\\X", false, true, 0xF013F},
  };
  for (const auto& c : cases) {
    // The scope ends with each pass, so the flags of one row do not leak into the next.
    FlagsScope scope(c.flags);
    EXPECT_EQ(RegAccessFor(c.path, c.readOnly, c.view), c.expected) << c.label;
  }
}

// The keys directly below T are counted by a later test as well: adding or removing one here
// changes the expected 8 there.
constexpr wchar_t kTree[] = LR"(
[HKEY_CURRENT_USER\T\OnlyEmptyDefaultAndEmptySub]
@=""
[HKEY_CURRENT_USER\T\OnlyEmptyDefaultAndEmptySub\Sub]
[HKEY_CURRENT_USER\T\SubWithEmptyDefault\Sub]
@=""
[HKEY_CURRENT_USER\T\BlankDefault]
@="   "
[HKEY_CURRENT_USER\T\NamedValue]
"x"=""
[HKEY_CURRENT_USER\T\DeepEmpty\A\B\C]
[HKEY_CURRENT_USER\T\DeepFull\A\B\C]
"v"=dword:00000001
[HKEY_CURRENT_USER\T\NoValues]
[HKEY_CURRENT_USER\T\DefaultWithData]
@="data"
)";

TEST(RegIsEmptyKey, TableOfKeys) {
  MemoryRegistryScope scope(kTree);
  struct Case { const wchar_t* path; bool emptyKey; bool emptyTree; };
  // The key test forgives an empty or blank default value, but only on the key itself: the same
  // value in a sub-key makes it false. The tree test forgives no value at all, so the first row is
  // an empty key but not an empty tree. A named value counts even when its text is empty. A
  // missing key is not empty, so false does not prove that there is data.
  const Case cases[] = {
      {L"T\\OnlyEmptyDefaultAndEmptySub", true, false},
      {L"T\\SubWithEmptyDefault", false, false},
      {L"T\\BlankDefault", true, false},
      {L"T\\NamedValue", false, false},
      {L"T\\DeepEmpty", true, true},
      {L"T\\DeepFull", false, false},
      {L"T\\NoValues", true, true},
      {L"T\\DefaultWithData", false, false},
      {L"T\\Missing", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RegIsEmptyKey(HKEY_CURRENT_USER_, c.path), c.emptyKey) << Narrow(c.path);
    EXPECT_EQ(RegIsEmptyTree(HKEY_CURRENT_USER_, c.path), c.emptyTree) << Narrow(c.path);
  }
}

// Counts sub-key enumerations: how much of a key a test names.
class EnumCountingRegistry : public MemoryRegistry {
 public:
  int enumKeys = 0;
  // The call is counted before it is forwarded, so one that finds no further sub-key counts too.
  RegStatus EnumKey(RegHandle key, std::uint32_t index, std::wstring& name) override {
    ++enumKeys;
    return MemoryRegistry::EnumKey(key, index, name);
  }
};

// The first sub-tree holding a value decides: the other sub-keys are not
// even named (a key like the machine's Classes has tens of thousands).
TEST(RegIsEmptyKey, TheFirstSubTreeWithAValueEndsTheTest) {
  auto reg = std::make_shared<EnumCountingRegistry>();
  // Holding the shared pointer keeps the old registry alive while another one is installed.
  const std::shared_ptr<RegistryPort> previous = RegistryShared();
  SetRegistry(reg);
  // Only the first sub-key, a, holds a value; b to z are added without any, which gives 26
  // sub-keys in all.
  std::wstring text = L"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Big\\a]\n\"v\"=\"x\"\n";
  for (wchar_t c = L'b'; c <= L'z'; ++c) text += L"[HKEY_CURRENT_USER\\Big\\" + std::wstring(1, c) + L"]\n";
  ASSERT_TRUE(ImportRegText(*reg, text).Ok());
  // Default arguments are not available through a function pointer, so the third argument has to
  // be written out.
  for (auto test : {&RegIsEmptyTree, &RegIsEmptyKey}) {
    // The count starts again for each function, which also drops whatever the import may have
    // added.
    reg->enumKeys = 0;
    EXPECT_FALSE(test(HKEY_CURRENT_USER_, L"Big", nullptr));
    // Exactly one call means that the test named a, found its value and stopped. Going on to b, or
    // enumerating the sub-keys of a, would make it two.
    EXPECT_EQ(reg->enumKeys, 1);
  }
  SetRegistry(previous);
}

TEST(RegHelpers, CountsAndNames) {
  MemoryRegistryScope scope(kTree);
  // A missing key gives 0 just as a key without sub-keys does, so the count alone cannot tell them
  // apart.
  EXPECT_EQ(RegSubKeyCount(HKEY_CURRENT_USER_, L"T"), 8u);
  EXPECT_EQ(RegSubKeyCount(HKEY_CURRENT_USER_, L"Missing"), 0u);
  EXPECT_EQ(RegValueCount(HKEY_CURRENT_USER_, L"T\\NamedValue"), 1u);
  // Without the deep flag only A is counted; with it A, B and C make 3.
  EXPECT_EQ(RegCountSubKeysDeep(HKEY_CURRENT_USER_, L"T\\DeepEmpty", false), 1u);
  EXPECT_EQ(RegCountSubKeysDeep(HKEY_CURRENT_USER_, L"T\\DeepEmpty", true), 3u);
  // Three nested keys with one value at the bottom give 1, so the keys on the way down add
  // nothing.
  EXPECT_EQ(RegCountItemsDeep(HKEY_CURRENT_USER_, L"T\\DeepFull"), 1u);
  // A missing key also counts as 1, so this number is no test for existence.
  EXPECT_EQ(RegCountItemsDeep(HKEY_CURRENT_USER_, L"T\\Missing"), 1u);
  EXPECT_EQ(RegCountItemsDeep(HKEY_CURRENT_USER_, L"T\\OnlyEmptyDefaultAndEmptySub"), 1u);
  std::vector<std::wstring> names;
  EXPECT_TRUE(RegValueNames(HKEY_CURRENT_USER_, L"T\\NamedValue", names));
  EXPECT_EQ(names, std::vector<std::wstring>{L"x"});
  // The list still holds "x" from the call before; a failed call must empty it and not leave old
  // names behind.
  EXPECT_FALSE(RegSubKeyNames(HKEY_CURRENT_USER_, L"T\\Missing", names));
  EXPECT_TRUE(names.empty());
  // The old text shows that a failed read clears the output.
  std::wstring text = L"stale";
  EXPECT_FALSE(RegReadValueText(HKEY_CURRENT_USER_, L"T\\Missing", L"", true, text));
  EXPECT_EQ(text, L"");
  EXPECT_TRUE(RegReadValueText(HKEY_CURRENT_USER_, L"T\\DeepFull\\A\\B\\C", L"v", true, text));
  EXPECT_EQ(text, L"1");
  EXPECT_EQ(RegReadIntegerDef(HKEY_CURRENT_USER_, L"T\\DeepFull\\A\\B\\C", L"v", true, 9), 1);
  // Text that is not a number gives the default, the same as a missing value does.
  EXPECT_EQ(RegReadIntegerDef(HKEY_CURRENT_USER_, L"T\\DefaultWithData", L"", true, 9), 9);
  EXPECT_EQ(RegReadIntegerDef(HKEY_CURRENT_USER_, L"T\\Missing", L"v", true, 9), 9);
}

TEST(RegHelpers, ExistenceCountsAccessDenialWhereAsked) {
  MemoryRegistryScope scope(L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Guarded]\n\"v\"=\"x\"\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Open]\n\"v\"=\"x\"\n");
  // With a mask of 0 the key exists but refuses to open, which is what separates the plain test
  // from the one that counts denial.
  scope.reg().SetAllowedAccess(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Guarded", 0);
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Guarded"));
  EXPECT_TRUE(RegKeyExistsOrDenied(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Guarded"));
  EXPECT_FALSE(RegKeyExistsOrDenied(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Missing"));
  // The value is stored as "v" and found as "V": names are compared without case.
  EXPECT_TRUE(RegValueExists(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Open", L"V"));
  EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Open", L"w"));
  EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Guarded", L"v"));
  EXPECT_TRUE(RegValueExistsOrDenied(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Open", L"v"));
  EXPECT_FALSE(RegValueExistsOrDenied(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Guarded", L"v"));   // key itself does not open
  EXPECT_TRUE(RegDeleteValueAt(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Open", L"v"));
  // Deleting a value that is already gone reports false, so a caller cannot take false as proof
  // that the value is still there.
  EXPECT_FALSE(RegDeleteValueAt(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Open", L"v"));
  RegKeyInfo info;
  EXPECT_FALSE(RegKeyInfoOf(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Missing", info));
}

}  // namespace
}  // namespace hw::test
