// The classes root's top-level names are listed once per scan and shared
// by the categories that walk them; results stay what separate scans give.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "ComScanFixture.h"
#include "registry/MemoryRegistry.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

// Passes everything to a memory registry and counts the listings of one
// classes key, by default the root itself (each EnumKey with index 0 on a
// handle opened on it); `onRootName` runs for every name enumerated there.
class CountingRegistry : public RegistryPort {
 public:
  explicit CountingRegistry(RegistryPort& inner, std::wstring watched = L"")
      : fInner(inner), fWatched(std::move(watched)) {}
  int rootListings = 0;
  int rootNames = 0;
  std::function<void()> onRootName;

  // Opens below the classes root by path, upper-cased.
  std::map<std::wstring, int> classOpens;

  RegStatus OpenKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access, RegHandle& result) override {
    const RegStatus st = fInner.OpenKey(parent, subKey, access, result);
    if (parent == HKEY_CLASSES_ROOT_) ++classOpens[ToUpper(subKey)];
    if (st == 0 && parent == HKEY_CLASSES_ROOT_ && IEquals(subKey, fWatched)) fRootHandles.push_back(result);
    return st;
  }
  RegStatus CreateKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access, RegHandle& result,
                      bool* created) override {
    return fInner.CreateKey(parent, subKey, access, result, created);
  }
  RegStatus CloseKey(RegHandle key) override {
    std::erase(fRootHandles, key);
    return fInner.CloseKey(key);
  }
  RegStatus FlushKey(RegHandle key) override { return fInner.FlushKey(key); }
  RegStatus QueryInfoKey(RegHandle key, RegKeyInfo& info) override { return fInner.QueryInfoKey(key, info); }
  RegStatus EnumKey(RegHandle key, std::uint32_t index, std::wstring& name) override {
    const RegStatus st = fInner.EnumKey(key, index, name);
    if ((key == HKEY_CLASSES_ROOT_ && fWatched.empty()) || std::find(fRootHandles.begin(), fRootHandles.end(), key) != fRootHandles.end()) {
      if (index == 0) ++rootListings;
      if (st == 0) {
        ++rootNames;
        if (onRootName) onRootName();
      }
    }
    return st;
  }
  RegStatus EnumValue(RegHandle key, std::uint32_t index, std::wstring& name) override {
    return fInner.EnumValue(key, index, name);
  }
  RegStatus QueryValue(RegHandle key, std::wstring_view name, std::uint32_t* type, std::uint8_t* data,
                       std::uint32_t* size) override {
    return fInner.QueryValue(key, name, type, data, size);
  }
  RegStatus SetValue(RegHandle key, std::wstring_view name, std::uint32_t type, const std::uint8_t* data,
                     std::uint32_t size) override {
    return fInner.SetValue(key, name, type, data, size);
  }
  RegStatus DeleteValue(RegHandle key, std::wstring_view name) override { return fInner.DeleteValue(key, name); }
  RegStatus DeleteTree(RegHandle parent, std::wstring_view subKey, std::uint32_t view) override {
    return fInner.DeleteTree(parent, subKey, view);
  }
  RegStatus LoadHive(RegHandle root, std::wstring_view subKey, std::wstring_view file) override {
    return fInner.LoadHive(root, subKey, file);
  }
  RegStatus UnloadHive(RegHandle root, std::wstring_view subKey) override { return fInner.UnloadHive(root, subKey); }
  RegStatus SaveKey(RegHandle key, std::wstring_view file) override { return fInner.SaveKey(key, file); }
  RegStatus ReplaceKey(RegHandle key, std::wstring_view subKey, std::wstring_view newFile,
                       std::wstring_view oldFile) override {
    return fInner.ReplaceKey(key, subKey, newFile, oldFile);
  }

 private:
  RegistryPort& fInner;
  std::wstring fWatched;
  std::vector<RegHandle> fRootHandles;
};

// Something for both walks to find: empty class keys, an extension with
// an unregistered program, an icon and a command naming missing files, a
// class naming a missing file deeper down, and an empty CLSID key.
constexpr std::wstring_view kClasses = LR"([HKEY_CLASSES_ROOT\.empty]
[HKEY_CLASSES_ROOT\.zzz]
@="Zzz.Missing"
[HKEY_CLASSES_ROOT\Acme.Doc\DefaultIcon]
@="C:\\Gone\\acme.exe,1"
[HKEY_CLASSES_ROOT\Acme.Doc\shell\open\command]
@="\"C:\\Gone\\acme.exe\" \"%1\""
[HKEY_CLASSES_ROOT\Acme.Doc\Settings]
"Helper"="C:\\Gone\\helper.dll"
[HKEY_CLASSES_ROOT\Acme.Doc\CLSID]
[HKEY_CLASSES_ROOT\CLSID\{00000000-1111-2222-3333-444444444444}\InprocServer32]
@="C:\\Gone\\server.dll"
"ThreadingModel"="Both"
[HKEY_CLASSES_ROOT\txtfile\shell\open\command]
@="C:\\Windows\\notepad.exe %1"
)";

// The rows of the parts in order, each location (root, key, value) only
// where it first appears: a scan lists a location once, by the first
// category that finds it.
Rows FirstPerLocation(const std::vector<const Rows*>& parts) {
  Rows out;
  std::set<std::wstring> seen;
  for (const Rows* p : parts) {
    for (const std::wstring& row : *p) {
      std::size_t end = 0;
      for (int field = 0; field < 3; ++field) end = row.find(L'|', end) + 1;
      if (seen.insert(ToUpper(row.substr(0, end))).second) out.push_back(row);
    }
  }
  return out;
}

class ClassRootListing : public ComScan {
 protected:
  void SetUp() override {
    ComScan::SetUp();
    UseFiles({L"C:\\Windows\\notepad.exe"});
  }
  // A deep administrator scan of `categories` through the counting registry.
  Rows ScanCounted(ClassesScope& scope, std::initializer_list<TScanType> categories, CountingRegistry*& counter) {
    auto counting = std::make_shared<CountingRegistry>(scope.reg());
    counter = counting.get();
    SetRegistry(counting);
    Rows rows = Scan(categories, slDeep);
    return rows;
  }
};

TEST_F(ClassRootListing, OneListingPerScanSharedByTheCategoriesWithTheirOwnResults) {
  ClassesScope scope(kClasses);
  CountingRegistry* counter = nullptr;
  const Rows activeX = ScanCounted(scope, {_ACTIVEX}, counter);
  EXPECT_EQ(counter->rootListings, 1);
  const Rows fileTypes = ScanCounted(scope, {_FileType}, counter);
  EXPECT_EQ(counter->rootListings, 1);
  ASSERT_FALSE(activeX.empty());
  ASSERT_FALSE(fileTypes.empty());

  struct Case {
    const char* name;
    std::initializer_list<TScanType> categories;
    std::vector<const Rows*> parts;
  };
  const Case cases[] = {
      {"class root walk, then file types", {_ACTIVEX, _FileType}, {&activeX, &fileTypes}},
      {"file types first", {_FileType, _ACTIVEX}, {&fileTypes, &activeX}},
      {"a category listed twice", {_ACTIVEX, _FileType, _ACTIVEX}, {&activeX, &fileTypes, &activeX}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScanCounted(scope, c.categories, counter), FirstPerLocation(c.parts)) << c.name;
    EXPECT_EQ(counter->rootListings, 1) << c.name;
  }
}

TEST_F(ClassRootListing, EachScanListsAfresh) {
  ClassesScope scope(kClasses);
  CountingRegistry* counter = nullptr;
  const Rows before = ScanCounted(scope, {_ACTIVEX, _FileType}, counter);
  scope.Load(L"[HKEY_CLASSES_ROOT\\.added]\n");
  const Rows after = ScanCounted(scope, {_ACTIVEX, _FileType}, counter);
  EXPECT_EQ(counter->rootListings, 1);
  const std::wstring cat0 = Row(L"HKCR", L".added", L"", L"", L"key", L"safe", TReason{L"EmptyKey", L"Empty Key"}, L"");
  EXPECT_EQ(std::count(before.begin(), before.end(), cat0), 0);
  // Found by the class-root walk; the file-type checks find the same key.
  EXPECT_EQ(std::count(after.begin(), after.end(), cat0), 1);
}

TEST_F(ClassRootListing, StopEndsTheListingAtTheNextName) {
  std::wstring many;
  for (int i = 0; i < 200; ++i) many += L"[HKEY_CLASSES_ROOT\\.e" + std::to_wstring(1000 + i) + L"]\n";
  ClassesScope scope(many);
  auto counting = std::make_shared<CountingRegistry>(scope.reg());
  SetRegistry(counting);
  TRegScanner s;
  results.clear();
  Capture(s);
  s.SetIsAdmin(true);
  s.SetScanLevel(slDeep);
  s.AddScanType(_ACTIVEX);
  s.AddScanType(_FileType);
  counting->onRootName = [&] {
    if (counting->rootNames == 5) s.Stop();
  };
  s.Execute();
  EXPECT_EQ(s.Status(), SAborted);
  EXPECT_EQ(counting->rootNames, 5);
  EXPECT_TRUE(results.empty());
  // No later category started.
  for (const TRecordedMessage& m : messenger->Messages())
    EXPECT_FALSE(m.wParam == notice::kCategoryStarted && m.lParam == _FileType);
}

// Not only the shared listing: any listing of the scan ends at its next
// name once the scan is stopped, here the class list of the class-server
// check.
TEST_F(ClassRootListing, StopEndsAnyListingOfTheScanAtTheNextName) {
  std::wstring many;
  for (int i = 0; i < 200; ++i)
    many += L"[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-" + std::to_wstring(100000000000 + i) +
            L"}\\InprocServer32]\n@=\"C:\\\\Gone\\\\s.dll\"\n";
  ClassesScope scope(many);
  auto counting = std::make_shared<CountingRegistry>(scope.reg(), L"CLSID");
  SetRegistry(counting);
  TRegScanner s;
  results.clear();
  Capture(s);
  s.SetIsAdmin(true);
  s.SetScanLevel(slDeep);
  s.AddScanType(_ACTIVEX);
  counting->onRootName = [&] {
    if (counting->rootNames == 5) s.Stop();
  };
  s.Execute();
  EXPECT_EQ(s.Status(), SAborted);
  EXPECT_EQ(counting->rootNames, 5);
  EXPECT_TRUE(results.empty());
}

// Which class keys exist is asked of the registry once per scan, however
// many checks name the key; the next scan asks again.
TEST_F(ClassRootListing, KeyExistenceAskedOncePerScan) {
  std::wstring reg;
  for (int i = 0; i < 6; ++i)
    reg += L"[HKEY_CLASSES_ROOT\\Interface\\{10000000-0000-0000-0000-00000000000" + std::to_wstring(i) +
           L"}\\ProxyStubClsid32]\n@=\"{20000000-0000-0000-0000-000000000000}\"\n";
  ClassesScope scope(reg);
  const std::wstring proxy = L"CLSID\\{20000000-0000-0000-0000-000000000000}";
  CountingRegistry* counter = nullptr;
  const Rows missing = ScanCounted(scope, {_ACTIVEX}, counter);
  EXPECT_EQ(counter->classOpens[proxy], 1);
  EXPECT_EQ(std::count_if(missing.begin(), missing.end(),
                          [](const std::wstring& r) { return r.find(L"ReferActivex") != std::wstring::npos; }),
            6);
  // Registered now: the next scan must not answer from the last one.
  scope.Load(L"[HKEY_CLASSES_ROOT\\" + proxy + L"\\InprocServer32]\n@=\"C:\\\\Windows\\\\notepad.exe\"\n");
  const Rows registered = ScanCounted(scope, {_ACTIVEX}, counter);
  for (const std::wstring& r : registered) EXPECT_EQ(r.find(L"ReferActivex"), std::wstring::npos) << Narrow(r);
}


// Class keys of every shape the file-type checks read, for the walk to
// keep and for them to read again: an empty default, NoOpen spelled in
// capitals, an extension opened through its lists, a class without values
// whose tree is not empty, an empty tree, a CLSID key with and without
// values, a "shell" without "open", a command without values, and keys the
// walk does not enter (a sub-key named like its parent).
constexpr std::wstring_view kKeptShapes = LR"([HKEY_CLASSES_ROOT\EmptyDefault]
@=""
[HKEY_CLASSES_ROOT\EmptyDefault\shell\open\command]
[HKEY_CLASSES_ROOT\.ab1]
@="gone1"
"NOOPEN"=""
[HKEY_CLASSES_ROOT\.ab2]
@="gone2"
[HKEY_CLASSES_ROOT\.ab2\OpenWithProgids]
"x"=""
[HKEY_CLASSES_ROOT\.ab3]
@="gone3"
[HKEY_CLASSES_ROOT\.ab4]
@="Acme.Doc"
[HKEY_CLASSES_ROOT\Bare.Doc\Shell\Open\Command]
@="\"C:\\Gone\\bare.exe\" \"%1\""
[HKEY_CLASSES_ROOT\Empty.Tree\a\b]
[HKEY_CLASSES_ROOT\Acme.Doc]
@="Acme"
[HKEY_CLASSES_ROOT\Acme.Doc\DefaultIcon]
@="C:\\Gone\\acme.exe,1"
[HKEY_CLASSES_ROOT\Acme.Doc\shell\open\command]
@=hex(2):25,00,57,00,69,00,6e,00,44,00,69,00,72,00,25,00,5c,00,6e,00,6f,00,74,00,65,00,70,00,61,00,64,00,2e,00,65,00,78,00,65,00,00,00
[HKEY_CLASSES_ROOT\Acme.Doc\CLSID]
[HKEY_CLASSES_ROOT\Acme.Class]
@="Acme class"
[HKEY_CLASSES_ROOT\Acme.Class\CLSID]
@="{00000000-1111-2222-3333-444444444444}"
[HKEY_CLASSES_ROOT\Verbs.Only]
@="Verbs"
[HKEY_CLASSES_ROOT\Verbs.Only\shell\print\command]
@="C:\\Gone\\print.exe"
[HKEY_CLASSES_ROOT\Blank.Cmd]
@="Blank"
[HKEY_CLASSES_ROOT\Blank.Cmd\shell\open\command]
[HKEY_CLASSES_ROOT\Good.Doc]
@="Good"
[HKEY_CLASSES_ROOT\Good.Doc\DefaultIcon]
@="C:\\Windows\\notepad.exe,0"
[HKEY_CLASSES_ROOT\Good.Doc\shell\open\command]
@="C:\\Windows\\notepad.exe %1"
[HKEY_CLASSES_ROOT\DefaultIcon]
@="Odd"
[HKEY_CLASSES_ROOT\DefaultIcon\DefaultIcon]
@="C:\\Gone\\odd.ico,0"
)";

// What the classes root's walk keeps serves the file-type checks: they
// report what they report alone, and open none of the keys again.
TEST_F(ClassRootListing, FileTypeChecksReadWhatTheWalkKept) {
  ClassesScope scope(kKeptShapes);
  CountingRegistry* counter = nullptr;
  const Rows activeX = ScanCounted(scope, {_ACTIVEX}, counter);
  const std::map<std::wstring, int> walkOpens = counter->classOpens;
  const Rows fileTypes = ScanCounted(scope, {_FileType}, counter);
  ASSERT_FALSE(fileTypes.empty());
  const Rows both = ScanCounted(scope, {_ACTIVEX, _FileType}, counter);
  EXPECT_EQ(both, FirstPerLocation({&activeX, &fileTypes}));
  // Kept keys and keys their parent shows to be absent cost nothing more
  // (a key a check reports is opened once more by the result filter, so
  // these report nothing in the file-type checks); sub-keys the walk did
  // not keep or enter are read by the file-type checks.
  auto walked = [&](const wchar_t* key) { return walkOpens.count(key) ? walkOpens.at(key) : 0; };
  for (const wchar_t* key : {L"ACME.DOC", L"GOOD.DOC", L"GOOD.DOC\\DEFAULTICON", L"GOOD.DOC\\SHELL\\OPEN\\COMMAND",
                             L"ACME.DOC\\SHELL\\OPEN\\COMMAND", L".AB1", L".AB2", L"ACME.CLASS",
                             L"ACME.CLASS\\DEFAULTICON", L"ACME.CLASS\\SHELL\\OPEN\\COMMAND",
                             L"ACME.DOC\\CLSID", L".AB3\\OPENWITHLIST"})
    EXPECT_EQ(counter->classOpens[key], walked(key)) << Narrow(key);
  for (const wchar_t* key : {L"DEFAULTICON\\DEFAULTICON", L".AB2\\OPENWITHPROGIDS", L"VERBS.ONLY\\SHELL\\OPEN\\COMMAND"})
    EXPECT_GT(counter->classOpens[key], walked(key)) << Narrow(key);
  // The top-level key is opened once by the walk for both its values and
  // the empty-tree verdict.
  EXPECT_EQ(walkOpens.at(L"ACME.DOC"), 1);

  // Nothing kept outlives the scan.
  scope.Load(L"[HKEY_CLASSES_ROOT\\Acme.Doc\\DefaultIcon]\n@=\"C:\\\\Windows\\\\notepad.exe,0\"\n");
  const Rows after = ScanCounted(scope, {_ACTIVEX, _FileType}, counter);
  for (const std::wstring& r : after) EXPECT_EQ(r.find(L"acme.exe"), std::wstring::npos) << Narrow(r);
}

TEST_F(ClassRootListing, WhatTheSnapshotKnowsOfAClassKey) {
  TScanSnapshot snap;
  struct Shape {
    const wchar_t* path;
    bool kept;
  };
  for (const Shape& c : {Shape{L"Acme", true}, Shape{L"Acme\\clsid", true}, Shape{L"Acme\\DefaultIcon", true},
                         Shape{L"Acme\\Shell", false}, Shape{L"Acme\\shell\\OPEN", false},
                         Shape{L"Acme\\shell\\open\\command", true}, Shape{L"Acme\\shell\\print", false},
                         Shape{L"Acme\\shell\\open\\command\\x", false}, Shape{L"Acme\\Settings", false},
                         Shape{L"Acme\\x\\open", false}})
    EXPECT_EQ(TScanSnapshot::KeepsClassKey(c.path), c.kept) << Narrow(c.path);

  TKeyRecord acme;
  acme.subKeys = {L"shell", L"CLSID"};
  snap.KeepClassKey(L"Acme", acme);
  TKeyRecord command;
  command.subKeys = {L"x"};
  snap.KeepClassKey(L"Acme\\shell\\open\\command", command);
  struct Ask {
    const wchar_t* path;
    TClassKeyState state;
  };
  // Only a top-level key's list tells what is absent below it.
  for (const Ask& c : {Ask{L"ACME", TClassKeyState::Present}, Ask{L"acme\\SHELL\\Open\\Command", TClassKeyState::Present},
                       Ask{L"Acme\\DefaultIcon", TClassKeyState::Absent},
                       Ask{L"Acme\\Settings\\open\\command", TClassKeyState::Absent},
                       Ask{L"Acme\\shell\\open\\command\\x", TClassKeyState::Unknown},
                       Ask{L"Acme\\shell\\print\\command", TClassKeyState::Unknown},
                       Ask{L"Acme\\CLSID", TClassKeyState::Unknown}, Ask{L"Other", TClassKeyState::Unknown},
                       Ask{L"Other\\DefaultIcon", TClassKeyState::Unknown},
                       Ask{L"Acme\\\\DefaultIcon", TClassKeyState::Unknown}, Ask{L"Acme\\", TClassKeyState::Unknown},
                       Ask{L"Acme\\Wow6432Node", TClassKeyState::Unknown}, Ask{L"", TClassKeyState::Unknown}}) {
    const TKeptKey* record = nullptr;
    EXPECT_EQ(snap.FindClassKey(c.path, record), c.state) << Narrow(c.path);
    EXPECT_EQ(record != nullptr, c.state == TClassKeyState::Present) << Narrow(c.path);
  }
}


// A value the walk reports goes through the result filter on the walk's
// own handle: the exclusions still apply (the built-in list names a value
// here), and the key is not opened again.
TEST_F(ClassRootListing, WalkReportsValuesThroughTheFilterOnItsOwnHandle) {
  ClassesScope scope(LR"([HKEY_CLASSES_ROOT\Acme.Doc]
@="Acme"
[HKEY_CLASSES_ROOT\Acme.Doc\Keyboard Layout]
"Toggle"="C:\\Gone\\toggle.exe"
"Other"="C:\\Gone\\other.exe"
)");
  CountingRegistry* counter = nullptr;
  const Rows rows = ScanCounted(scope, {_ACTIVEX}, counter);
  auto has = [&](const wchar_t* part) {
    return std::any_of(rows.begin(), rows.end(), [&](const std::wstring& r) { return r.find(part) != std::wstring::npos; });
  };
  EXPECT_TRUE(has(L"other.exe"));
  EXPECT_FALSE(has(L"toggle.exe"));
  EXPECT_EQ(counter->classOpens[L"ACME.DOC\\KEYBOARD LAYOUT"], 1);
}

}  // namespace
}  // namespace hw::test
