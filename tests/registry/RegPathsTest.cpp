// Root names, path helpers, GUID texts, the computer name, the editor lock
// and the jump to the registry editor.
#include <gtest/gtest.h>

#include "common/RegFixture.h"
#include "registry/RegEditorPort.h"
#include "registry/RegPaths.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

// Pins down how root names, full key paths and GUID texts are recognised, and what the small text
// helpers return at their edges. Tests on plain text need no set-up, while those that look into
// keys first install an in-memory registry with the keys they need. The jump to the editor also
// goes through a replaceable port, so a fake can record what would have been shown.
TEST(RegPaths, RootNamesBothWays) {
  struct Case { const wchar_t* name; RegHandle root; };
  // Short and long names match without case. Anything else, the empty text included, falls back to
  // HKEY_CLASSES_ROOT_, so the result does not show whether the name was known.
  const Case fromName[] = {
      {L"hklm", HKEY_LOCAL_MACHINE_}, {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE_}, {L"HkCu", HKEY_CURRENT_USER_},
      {L"HKEY_USERS", HKEY_USERS_},   {L"hkcc", HKEY_CURRENT_CONFIG_},           {L"HKCR", HKEY_CLASSES_ROOT_},
      {L"HKLM\\Software", HKEY_CLASSES_ROOT_},   // not a bare name
      {L"HKEY_PERFORMANCE_DATA", HKEY_CLASSES_ROOT_}, {L"", HKEY_CLASSES_ROOT_},
  };
  for (const auto& c : fromName) EXPECT_EQ(RootKeyFromName(c.name), c.root) << Narrow(c.name);
  EXPECT_EQ(RootKeyName(HKEY_CURRENT_CONFIG_), L"HKEY_CURRENT_CONFIG");
  EXPECT_EQ(RootKeyName(HKEY_DYN_DATA_), L"HKEY_DYN_DATA");
  // The other direction does not fall back to a root: an unknown handle gives a fixed word.
  EXPECT_EQ(RootKeyName(0x1234), L"Unknown");
}

TEST(RegPaths, RootOfPathNeedsAnOpeningKey) {
  MemoryRegistryScope scope(L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Present]\n[HKEY_CURRENT_USER\\Software\\Mine]\n");
  struct Case { const wchar_t* path; int kind; };
  // The result is a number for the root, or 0 when the path is not accepted. A known root is not
  // enough, as the Absent row shows. The short form HKLM is refused here although RootKeyFromName
  // takes it.
  const Case cases[] = {
      {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Present", 3}, {L"hkey_local_machine\\software\\present", 3},
      {L"HKEY_CURRENT_USER\\Software\\Mine", 2},     {L"HKEY_CLASSES_ROOT", 1},
      {L"HKEY_USERS\\.DEFAULT", 5},                  {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Absent", 0},
      {L"HKLM\\SOFTWARE\\Present", 0},               {L"HKEY_CURRENT_CONFIG\\System", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RootOfPath(c.path), c.kind) << Narrow(c.path);
}

TEST(RegPaths, TextHelpers) {
  EXPECT_EQ(AddTrailingBackslash(L"a"), L"a\\");
  EXPECT_EQ(AddTrailingBackslash(L"a\\"), L"a\\");
  // Empty text stays empty and does not become a lone backslash.
  EXPECT_EQ(AddTrailingBackslash(L""), L"");
  EXPECT_EQ(AddLeadingBackslash(L"a"), L"\\a");
  EXPECT_EQ(AddLeadingBackslash(L"\\a"), L"\\a");
  EXPECT_EQ(AddLeadingBackslash(L""), L"");
  EXPECT_EQ(CountOccurrences(L"%s is %s", L"%s"), 2u);
  EXPECT_EQ(CountOccurrences(L"aaaa", L"aa"), 2u);   // no overlaps
  // An empty search text would match everywhere without moving on, so it has to be answered
  // separately with 0.
  EXPECT_EQ(CountOccurrences(L"abc", L""), 0u);
  // Backslashes that are already doubled are doubled again, two becoming four, so the function
  // must be applied only once to a text.
  EXPECT_EQ(DoubleBackslashes(L"C:\\a\\\\b"), L"C:\\\\a\\\\\\\\b");
}

TEST(RegPaths, GuidTexts) {
  struct Case { const wchar_t* text; bool guid; };
  // The GUID may stand anywhere in the text, but its braces are required. In the row with two
  // opening braces the match starts at the second one. The groups must have 8, 4, 4, 4 and 12
  // characters: a last group of 11 fails, and so does the exclamation mark, which is not a word
  // character.
  const Case cases[] = {
      {L"{00021401-0000-0000-C000-000000000046}", true},
      {L"CLSID\\{00021401-0000-0000-C000-000000000046}\\InprocServer32", true},
      {L"00021401-0000-0000-C000-000000000046", false},
      {L"{00021401-0000-0000-C000-00000000004}", false},
      {L"{0002140!-0000-0000-C000-000000000046}", false},
      {L"{{00021401-0000-0000-C000-000000000046}", true},
      {L"{abcdefgh-ijkl-mnop-qrst-uvwxyz_12345}", true},   // \w, not only hex digits
      {L"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsGuidText(c.text), c.guid) << Narrow(c.text);
}

TEST(RegPaths, ComputerNameUsableInFileNames) {
  struct Case { const wchar_t* stored; const wchar_t* expected; };
  // The stored texts are pasted into registration-file syntax, where two backslashes mean one, so
  // the name in that row holds a single backslash. A refused character empties the whole result
  // and is not just removed. Comma and semicolon are refused too, although Windows allows them in
  // file names.
  const Case cases[] = {{L"PC01", L"PC01"}, {L"PC/01", L""}, {L"A,B", L""}, {L"a;b", L""}, {L"x*", L""},
                        {L"back\\\\slash", L""}, {nullptr, L""}};
  for (const auto& c : cases) {
    // A fresh registry for each row keeps an earlier name from answering the row where none is
    // stored.
    MemoryRegistryScope scope;
    if (c.stored) {
      scope.Load(std::wstring(L"[HKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet001\\Control\\ComputerName\\ComputerName]\n"
                              L"\"ComputerName\"=\"") + c.stored + L"\"\n");
    }
    EXPECT_EQ(GetRegistryComputerName(), c.expected) << (c.stored ? Narrow(c.stored) : "missing");
  }
}

TEST(RegPaths, RegEditLock) {
  MemoryRegistryScope scope;
  EXPECT_FALSE(IsRegEditDisabled());
  // With no lock in place there is nothing to remove, and the call says so with false.
  EXPECT_FALSE(RemoveRegEditLock());
  // The value is 2 and not 1, so a check for exactly 1 would miss this lock.
  scope.Load(L"[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System]\n"
             L"\"DisableRegistryTools\"=dword:00000002\n");
  EXPECT_TRUE(IsRegEditDisabled());
  EXPECT_TRUE(RemoveRegEditLock());
  EXPECT_FALSE(IsRegEditDisabled());
}

TEST(RegPaths, JumpToRegEditOnlyForKeysThatOpen) {
  MemoryRegistryScope scope(L"[HKEY_CURRENT_USER\\Software\\Here]\n");
  auto editor = std::make_shared<FakeRegEditor>();
  SetRegEditor(editor);
  EXPECT_FALSE(JumpToRegEdit(L"HKEY_CURRENT_USER\\Software\\Gone", L"v"));
  EXPECT_TRUE(JumpToRegEdit(L"HKEY_CURRENT_USER\\Software\\Here", L"v"));
  // One entry after two calls proves that the missing key never reached the editor.
  ASSERT_EQ(editor->shown.size(), 1u);
  // The path is handed over with a backslash in front, which the caller did not supply.
  EXPECT_EQ(editor->shown[0].first, L"\\HKEY_CURRENT_USER\\Software\\Here");
  // A key that opens is not enough: the result is false as well when the editor cannot be used.
  editor->editorAvailable = false;
  EXPECT_FALSE(JumpToRegEdit(L"HKEY_CURRENT_USER\\Software\\Here", L""));
  // The port is process-wide, so the fake is taken out again before other tests run.
  SetRegEditor(nullptr);
}

}  // namespace
}  // namespace hw::test
