// Rules over every category's results: the keys Windows keeps empty by
// design are never offered as empty keys, and one location is reported
// once per scan, by the first category that finds it.
#include "ComScanFixture.h"
#include "registry/RegPaths.h"
#include "scanner/ProtectedKeys.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

// "root|key|value|reason|category" of each result.
std::vector<std::wstring> Located(const std::vector<TResultData>& results) {
  // Scan order is kept, so comparing this list also fixes the sequence in which results are
  // reported. An unnamed value leaves two bars side by side, as in
  // HKEY_CLASSES_ROOT|LeftOver||EmptyKey|0.
  std::vector<std::wstring> out;
  for (const TResultData& d : results)
    out.push_back(RootKeyName(d.RegData.root) + L"|" + d.RegData.key + L"|" + d.RegData.value + L"|" +
                  d.StranSection + L"|" + std::to_wstring(d.ScanSection));
  return out;
}

TEST_F(ComScan, KeysEmptyByDesignAreNotOfferedButWhatIsBelowThemIs) {
  struct Case {
    const char* name;
    const wchar_t* reg;
    // The braces in the table initialise this member directly, so the array behind it lives as
    // long as the table. A Case copied out of the table would not keep that array alive.
    std::initializer_list<TScanType> categories;
    std::vector<std::wstring> expected;
  };
  // An ordinary empty key beside the protected ones shows that the scan did run: LeftOver and Gone
  // Vendor must appear while their neighbours stay out. LeftOver is looked for by categories 0 and
  // 3 but expected once, under 0, which is listed first. The sound-scheme case expects nothing,
  // since Old holds a value and is therefore not empty.
  const Case cases[] = {
      {"classes root: the shell's own empty keys, beside an ordinary empty key",
       LR"([HKEY_CLASSES_ROOT\*]
[HKEY_CLASSES_ROOT\AllFilesystemObjects]
[HKEY_CLASSES_ROOT\Directory\Background]
[HKEY_CLASSES_ROOT\Folder]
[HKEY_CLASSES_ROOT\Unknown]
[HKEY_CLASSES_ROOT\SystemFileAssociations]
[HKEY_CLASSES_ROOT\ActivatableClasses\Package\App.One]
[HKEY_CLASSES_ROOT\ActivatableClasses\Package\App.Two]
[HKEY_CLASSES_ROOT\LeftOver])",
       {_ACTIVEX, _FileType},
       {L"HKEY_CLASSES_ROOT|LeftOver||EmptyKey|0"}},
      {"a broken entry below a protected key is still reported",
       LR"([HKEY_CLASSES_ROOT\Directory]
[HKEY_CLASSES_ROOT\Directory\shell\tool\command]
@="C:\\Gone\\tool.exe")",
       {_ACTIVEX},
       {L"HKEY_CLASSES_ROOT|Directory\\shell\\tool\\command||FileNotExist|0"}},
      {"the user's software: AppDataLow and the registered applications",
       LR"([HKEY_CURRENT_USER\Software\AppDataLow]
[HKEY_CURRENT_USER\Software\RegisteredApplications]
[HKEY_CURRENT_USER\Software\Registered Applications]
[HKEY_CURRENT_USER\Software\Gone Vendor]
[HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\Windows]
"v"="1")",
       {_SoftWare},
       {L"HKEY_CURRENT_USER|Software\\Gone Vendor||EmptyKey|1"}},
      {"sound schemes: the empty .Default and .Current keys of an event",
       LR"([HKEY_USERS\S-1-5-21-1-2-3-1001\AppEvents\Schemes\Apps\.Default\SystemAsterisk\.Current]
[HKEY_USERS\S-1-5-21-1-2-3-1001\AppEvents\Schemes\Apps\.Default\SystemAsterisk\.Default]
[HKEY_USERS\S-1-5-21-1-2-3-1001\AppEvents\Schemes\Apps\.Default\SystemAsterisk\Old]
@="x")",
       {_EMPTY},
       {}},
  };
  for (const Case& c : cases) {
    // Named so that it lasts to the end of the pass; an unnamed temporary would be destroyed
    // before Scan ran.
    ClassesScope scope(c.reg);
    Scan(c.categories);
    EXPECT_EQ(Located(results), c.expected) << c.name;
  }
}

TEST(ProtectedKeys, SeenThroughEveryRoot) {
  struct Case {
    RegHandle root;
    const wchar_t* key;
    bool isProtected;
  };
  // The whole path has to match, ignoring case: directory\background is protected, while *\shellex
  // is not, although * is. Class names count relative to a classes root, which can be reached
  // through Software\Classes or a SID ending in _Classes, so * directly under the current user is
  // an ordinary key. Likewise .Current is protected below AppEvents\Schemes\Apps but not below
  // Software\Vendor.
  const Case cases[] = {
      {HKEY_CLASSES_ROOT_, L"*", true},
      {HKEY_CLASSES_ROOT_, L"directory\\background", true},
      {HKEY_CLASSES_ROOT_, L"Directory\\shell", false},
      {HKEY_CLASSES_ROOT_, L"*\\shellex", false},
      {HKEY_CURRENT_USER_, L"Software\\Classes\\ActivatableClasses", true},
      {HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Classes\\Drive", true},
      {HKEY_USERS_, L"S-1-5-21-9_Classes\\Folder", true},
      {HKEY_USERS_, L"S-1-5-21-9\\Software\\Classes\\Unknown", true},
      {HKEY_USERS_, L"S-1-5-21-9\\Software\\AppDataLow", true},
      {HKEY_LOCAL_MACHINE_, L"SOFTWARE\\RegisteredApplications", true},
      {HKEY_CURRENT_USER_, L"AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Current", true},
      {HKEY_USERS_, L".DEFAULT\\AppEvents\\Schemes\\Apps\\.Default\\Close\\.Default", true},
      {HKEY_CURRENT_USER_, L"AppEvents\\Schemes\\Apps\\Explorer\\Navigating", false},
      {HKEY_CURRENT_USER_, L"Software\\Vendor\\.Current", false},
      {HKEY_CURRENT_USER_, L"*", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsProtectedEmptyKey(c.root, c.key), c.isProtected) << Narrow(c.key);
}

TEST_F(ComScan, OneEntryPerLocationTheFirstCategoryWins) {
  // The class-root walk (category 0) and the file-type check (category 3)
  // both look at these keys; a clean removes each once, so each is listed once.
  ClassesScope scope(LR"([HKEY_CLASSES_ROOT\gonefile]
@="Gone"
[HKEY_CLASSES_ROOT\gonefile\shell\open\command]
@="C:\\Gone\\viewer.exe %1"
[HKEY_CLASSES_ROOT\Acme.Empty])");
  // The order of this list decides which category gets the credit. The gonefile key itself is not
  // reported as empty, because it has a default value and a subkey.
  Scan({_ACTIVEX, _FileType});
  EXPECT_EQ(Located(results), (std::vector<std::wstring>{L"HKEY_CLASSES_ROOT|Acme.Empty||EmptyKey|0",
                                                         L"HKEY_CLASSES_ROOT|gonefile\\shell\\open\\command||FileNotExist|0"}));
  // Reversing the order keeps the same two locations but changes who describes them: the command
  // is now Invalidshellcommand from category 3 instead of FileNotExist from category 0.
  Scan({_FileType, _ACTIVEX});
  EXPECT_EQ(Located(results),
            (std::vector<std::wstring>{L"HKEY_CLASSES_ROOT|Acme.Empty||EmptyKey|3",
                                       L"HKEY_CLASSES_ROOT|gonefile\\shell\\open\\command||Invalidshellcommand|3"}));
  // A category listed twice finds nothing new the second time.
  Scan({_FileType, _FileType});
  // Two and not six: results holds the latest scan alone, not the sum of the three.
  EXPECT_EQ(results.size(), 2u);
}

}  // namespace
}  // namespace hw::test
