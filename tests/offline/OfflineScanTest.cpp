// Scanning an installation that is not running: its hive files mounted as a
// read-only registry give the same problems as the same data in a live
// registry, file references are tested below the folder that stands for its
// drive, and nothing can be written.
#include <gtest/gtest.h>

#include "common/TempFolder.h"
#include "registry/RegFileReader.h"
#include "registry/hive/HiveWriter.h"
#include "registry/hive/OfflineRegistry.h"
#include "registry/hive/OfflineSystem.h"
#include "scanner/ScanFixture.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

// A small installation with problems in the user's and the machine's keys.
const wchar_t* kMachine = LR"(
[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion]
"SystemRoot"="C:\\Windows"

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\gone.exe]
@="C:\\Missing\\gone.exe"

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\here.exe]
@="C:\\Tools\\here.exe"

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Run]
"Gone"="\"C:\\Missing\\run.exe\" /min"
"Here"="C:\\Tools\\here.exe"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.zzz]
@="NoSuch.ProgId"

[HKEY_LOCAL_MACHINE\SYSTEM\Select]
"Current"=dword:00000001

[HKEY_LOCAL_MACHINE\SYSTEM\ControlSet001\Services\GoneSvc]
"ImagePath"="C:\\Missing\\svc.exe"
"Type"=dword:00000010
)";

// The CLSID key lies below Software\Classes, so WriteHives puts it into UsrClass.dat and the other
// keys into NTUSER.DAT. In RunMRU, the \1 at the end of the data belongs to the format of the list
// and not to the path.
const wchar_t* kUser = LR"(
[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run]
"UserGone"="C:\\Missing\\user.exe"

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\RunMRU]
"a"="C:\\Missing\\typed.exe\\1"
"MRUList"="a"

[HKEY_CURRENT_USER\Software\Classes\CLSID\{11111111-2222-3333-4444-555555555555}\InprocServer32]
@="C:\\Missing\\com.dll"
)";

// Turns each result into one line of section, root, key, value and parameters, so that two scans
// can be compared with ==. Sorting makes the order of discovery irrelevant, but duplicates stay,
// so a problem reported twice still shows up as a difference.
std::vector<std::wstring> Lines(const std::vector<TResultData>& results) {
  std::vector<std::wstring> out;
  for (const TResultData& r : results)
    out.push_back(r.StranSection + L"|" + std::to_wstring(r.RegData.root) + L"|" + r.RegData.key + L"|" +
                  r.RegData.value + L"|" + r.StranPars);
  std::sort(out.begin(), out.end());
  return out;
}

// Copies the subtree at path into memory; an empty path means the root itself. The returned tree
// no longer needs the handle, which is closed here. Failures are recorded with EXPECT, so the
// caller carries on with whatever was read.
hive::TreeKey Tree(MemoryRegistry& reg, RegHandle root, const wchar_t* path) {
  RegHandle key = 0;
  EXPECT_EQ(reg.OpenKey(root, path, regaccess::Read, key), 0);
  hive::TreeKey tree;
  RegStatus st;
  EXPECT_TRUE(hive::ReadTree(reg, key, tree, st));
  reg.CloseKey(key);
  return tree;
}

class OfflineScan : public ScanFixture {
 protected:
  // Runs one full scan over whatever registry and system are installed at that moment, so a test
  // switches sources by calling SetRegistry or SetSystem between two scans. The fixture's results
  // are cleared first, which keeps the second scan from containing the first one's findings.
  std::vector<TResultData> ScanAll() {
    results.clear();
    TRegScanner s;
    Capture(s);
    s.SetIsAdmin(true);
    s.SetScanLevel(slNormal);
    // Counts through the scan types by number, which relies on their values running from 0 without
    // gaps.
    for (int i = 0; i < kScanTypeCount; ++i) s.AddScanType(static_cast<TScanType>(i));
    s.Execute();
    // The handler is detached while the scanner still exists, so it does not stay behind for the
    // next scan.
    messenger->handler = nullptr;
    return results;
  }
  // Writes the fixture as the four hive files of an installation.
  std::vector<hive::OfflineHive> WriteHives(const hwtest::TempFolder& dir) {
    // A registry of its own: the fixture's reg is not filled by writing the hives.
    MemoryRegistry src;
    EXPECT_TRUE(ImportRegText(src, std::wstring(L"Windows Registry Editor Version 5.00\n") + kMachine + kUser).Ok());
    hive::TreeKey user = Tree(src, HKEY_CURRENT_USER_, L"");
    hive::TreeKey classes = Tree(src, HKEY_CURRENT_USER_, L"Software\\Classes");
    // NTUSER holds no classes of its own: Windows links them in from UsrClass.
    for (auto& c : user.children)
      if (IEquals(c.name, L"Software"))
        std::erase_if(c.children, [](const hive::TreeKey& k) { return IEquals(k.name, L"Classes"); });
    // Each tree starts at the key that is the root of its hive, so the file holds Microsoft\...
    // without a leading SOFTWARE. The kind returned with the path is what tells Mount where the
    // content belongs.
    dir.Write(L"SOFTWARE", hive::WriteHive(Tree(src, HKEY_LOCAL_MACHINE_, L"SOFTWARE")));
    dir.Write(L"SYSTEM", hive::WriteHive(Tree(src, HKEY_LOCAL_MACHINE_, L"SYSTEM")));
    dir.Write(L"NTUSER.DAT", hive::WriteHive(user));
    dir.Write(L"UsrClass.dat", hive::WriteHive(classes));
    // These are paths into dir, so the folder must exist at least until Mount has read them.
    return {{L"SOFTWARE", dir / L"SOFTWARE"},
            {L"SYSTEM", dir / L"SYSTEM"},
            {L"NTUSER", dir / L"NTUSER.DAT"},
            {L"USRCLASS", dir / L"UsrClass.dat"}};
  }
};

TEST_F(OfflineScan, SameProblemsAsTheLiveRegistryWithTheSameData) {
  // Live: the same text, with the current control set as Windows presents it.
  std::wstring live = std::wstring(L"Windows Registry Editor Version 5.00\n") + kMachine + kUser;
  // Adds the machine text a second time with the control set renamed; the keys without that name
  // are simply imported again with the same data. The hive files get only ControlSet001 and a
  // Select key whose Current is 1.
  live += ReplaceAll(kMachine, L"ControlSet001", L"CurrentControlSet");
  ASSERT_TRUE(ImportRegText(*reg, live).Ok());
  // Makes the here.exe entries valid, so that only references to missing files remain as problems.
  sys->AddFile(L"C:\\Tools\\here.exe");
  const auto expected = Lines(ScanAll());
  // Without this floor, two scans that found nothing would compare as equal.
  ASSERT_GE(expected.size(), 6u);

  hwtest::TempFolder dir;
  auto offline = std::make_shared<hive::OfflineRegistry>();
  std::wstring error;
  ASSERT_TRUE(offline->Mount(WriteHives(dir), error)) << Narrow(error);
  EXPECT_EQ(offline->SystemDrive(), L"C:");
  // From here on the scanner reads the hives, so the live result had to be collected before.
  SetRegistry(offline);
  EXPECT_EQ(Lines(ScanAll()), expected);
}

TEST_F(OfflineScan, FilesAreTestedBelowTheGivenRoot) {
  hwtest::TempFolder dir;
  auto offline = std::make_shared<hive::OfflineRegistry>();
  std::wstring error;
  ASSERT_TRUE(offline->Mount(WriteHives(dir), error)) << Narrow(error);
  SetRegistry(offline);
  // The image of drive C: is mounted at E:\image; here.exe exists only there.
  sys->AddFile(L"E:\\image\\Tools\\here.exe");
  // Wraps the fixture's system and redirects drive C:. The entry C:\Tools\here.exe is looked up as
  // E:\image\Tools\here.exe, the only place where this test has put the file.
  SetSystem(std::make_shared<hive::OfflineSystem>(sys, L"C:", L"E:\\image"));
  const auto lines = Lines(ScanAll());
  for (const auto& l : lines) EXPECT_EQ(l.find(L"here.exe"), std::wstring::npos) << Narrow(l);
  // An empty result would also contain no here.exe; finding gone.exe shows that the scan really
  // reported missing files.
  bool gone = false;
  for (const auto& l : lines) gone |= l.find(L"gone.exe") != std::wstring::npos;
  EXPECT_TRUE(gone);

  // This root ends in a backslash, unlike the one above, and the mapped path must not get a double
  // one. The drive letter matches in either case, while other drives and network paths come back
  // unchanged.
  hive::OfflineSystem map(sys, L"C:", L"E:\\image\\");
  EXPECT_EQ(map.Map(L"c:\\Windows\\x.dll"), L"E:\\image\\Windows\\x.dll");
  EXPECT_EQ(map.Map(L"D:\\x.dll"), L"D:\\x.dll");
  EXPECT_EQ(map.Map(L"\\\\server\\share\\x"), L"\\\\server\\share\\x");
  EXPECT_EQ(map.DriveType(L"C:\\"), 3u);   // the type of E:, the drive holding the image
}

TEST_F(OfflineScan, NothingCanBeWritten) {
  hwtest::TempFolder dir;
  hive::OfflineRegistry offline;
  std::wstring error;
  ASSERT_TRUE(offline.Mount(WriteHives(dir), error)) << Narrow(error);
  RegHandle key = 0;
  // Opening for full access works (the scan asks for it before reporting) ...
  ASSERT_EQ(offline.OpenKey(HKEY_CURRENT_USER_, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                            regaccess::AllAccess, key),
            0);
  // ... but no change goes through.
  const std::uint8_t one = 1;
  EXPECT_EQ(offline.SetValue(key, L"x", regtype::Binary, &one, 1), regstatus::AccessDenied);
  EXPECT_EQ(offline.DeleteValue(key, L"UserGone"), regstatus::AccessDenied);
  EXPECT_EQ(offline.DeleteTree(HKEY_CURRENT_USER_, L"Software", 0), regstatus::AccessDenied);
  RegHandle created = 0;
  EXPECT_EQ(offline.CreateKey(key, L"New", regaccess::AllAccess, created), regstatus::AccessDenied);
  // Creating a key that already exists only opens it, so this succeeds where the new key above was
  // refused, and it yields a handle to close.
  EXPECT_EQ(offline.CreateKey(HKEY_CURRENT_USER_, L"Software", regaccess::Read, created), 0);
  offline.CloseKey(created);
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  // The value is still readable after the refused deletion.
  EXPECT_EQ(offline.ReadValue(key, L"UserGone", type, data), 0);
  offline.CloseKey(key);
  // The merged classes root shows the user's classes.
  EXPECT_EQ(offline.OpenKey(HKEY_CLASSES_ROOT_, L"CLSID\\{11111111-2222-3333-4444-555555555555}", regaccess::Read, key),
            0);
  offline.CloseKey(key);
}

TEST_F(OfflineScan, UnusableHiveFilesAreNamed) {
  hwtest::TempFolder dir;
  auto hives = WriteHives(dir);
  // The file is readable and not short, but it is filled with one repeated byte, so it must be
  // refused for its content.
  dir.Write(L"broken", Bytes(8192, 0x41));
  struct Case {
    hive::OfflineHive hive;
    const wchar_t* message;
  };
  // The last row names a good hive file, so only its kind can be the reason for the refusal.
  const Case cases[] = {
      {{L"NTUSER", dir / L"missing.dat"}, L"missing.dat: cannot be read"},
      {{L"SOFTWARE", dir / L"broken"}, L"broken: not a registry hive file"},
      {{L"SAM", dir / L"SOFTWARE"}, L"unknown hive kind SAM"},
  };
  for (const Case& c : cases) {
    hive::OfflineRegistry offline;
    std::wstring error;
    EXPECT_FALSE(offline.Mount({c.hive}, error));
    EXPECT_NE(error.find(c.message), std::wstring::npos) << Narrow(error);
  }
  hive::OfflineHive parsed;
  // The kind is turned to upper case and the path stays as typed. An unknown kind or an empty file
  // name is refused.
  EXPECT_TRUE(hive::ParseOfflineHive(L"usrclass=D:\\x\\UsrClass.dat", parsed));
  EXPECT_EQ(parsed.kind, L"USRCLASS");
  EXPECT_EQ(parsed.file, L"D:\\x\\UsrClass.dat");
  EXPECT_FALSE(hive::ParseOfflineHive(L"SAM=D:\\x", parsed));
  EXPECT_FALSE(hive::ParseOfflineHive(L"NTUSER=", parsed));
}

}  // namespace
}  // namespace hw::test
