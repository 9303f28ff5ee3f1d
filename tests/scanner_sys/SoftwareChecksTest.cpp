// Application paths, compatibility stores, installer folders, uninstall
// entries, start menu order, start-up keys and empty keys.
#include "SysScan.h"

namespace hw::test {
namespace {

// Feeds registration-file fixtures to the scanner one category at a time and checks which entries
// are reported, with which removal type and whether they are safe to remove. Each table goes to
// RunTable, which starts every case with a new memory registry and fake file system, so no case
// depends on an earlier one. Drive D is a CD drive there, while letters such as K and Q do not
// exist. The last test drives a scanner by hand, because it inspects the scanner itself after the
// run.
const RegHandle HKLM = HKEY_LOCAL_MACHINE_, HKCU = HKEY_CURRENT_USER_, HKU = HKEY_USERS_;
// A macro rather than a constant, since the expected keys are built by joining adjacent literals,
// as in APP_PATHS L"\\app.exe", which works with literals only.
#define APP_PATHS L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths"

// The number of values decides how much is removed: with the default value alone the whole key
// goes (ttRegKey), with three values only the default one (ttRegValue). The expected value name is
// empty in both cases, because the default value has no name.
TEST_F(SysScan, AppPaths) {
  // Without a default value the path is put together from Path and the key name: C:\Tools and
  // tool.exe give C:\Tools\tool.exe, reported as both parameter and data. The setup.exe case
  // plants its file and still expects the drive hint, so on a CD drive existence does not matter
  // here. In "D,CD\DVD-ROM" the letter and the drive kind are the two fillings for the
  // placeholders of kDriveHintText.
  RunTable(_AppPath, {
    {"missing program, one value: the whole entry",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\app.exe]
@="C:\\Program Files\\App\\app.exe")R", {},
     {{L"FileNotExist", kFileNotExistText, HKLM, APP_PATHS L"\\app.exe", L"", L"C:\\Program Files\\App\\app.exe",
       L"C:\\Program Files\\App\\app.exe", ttRegKey, true}}},
    {"present only under Program Files (x86)",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\app.exe]
@="C:\\Program Files\\App\\app.exe")R", {L"C:\\Program Files (x86)\\App\\app.exe"}, {}},
    {"bare program name without a drive",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\app.exe]
@="app.exe")R", {}, {}},
    {"empty entry",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\old.exe])R", {},
     {{L"NodeEmpty", L"Empty Node", HKLM, APP_PATHS L"\\old.exe", L"", L"", L"", ttRegKey, true}}},
    {"more than two values: only the default value",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\app.exe]
@="C:\\Apps\\app.exe"
"Path"="C:\\Apps"
"UseUrl"=dword:00000001)R", {},
     {{L"FileNotExist", kFileNotExistText, HKLM, APP_PATHS L"\\app.exe", L"", L"C:\\Apps\\app.exe",
       L"C:\\Apps\\app.exe", ttRegValue, true}}},
    {"no default value: the Path folder and the entry's name",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\tool.exe]
"Path"="C:\\Tools")R", {},
     {{L"FileNotExist", kFileNotExistText, HKLM, APP_PATHS L"\\tool.exe", L"", L"C:\\Tools\\tool.exe",
       L"C:\\Tools\\tool.exe", ttRegKey, true}}},
    {"Path folder holding the program",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\tool.exe]
"Path"="C:\\Tools")R", {L"C:\\Tools\\tool.exe"}, {}},
    {"CD drive: the drive hint, not safe",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\setup.exe]
@="D:\\setup.exe")R", {L"D:\\setup.exe"},
     {{L"FileNotExist1", kDriveHintText, HKLM, APP_PATHS L"\\setup.exe", L"", L"D,CD\\DVD-ROM", L"D:\\setup.exe",
       ttRegKey, false}}},
    {"absent drive letter",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\usb.exe]
@="K:\\usb.exe")R", {},
     {{L"FileNotExist1", kDriveHintText, HKLM, APP_PATHS L"\\usb.exe", L"", L"K,Removable Disk", L"K:\\usb.exe",
       ttRegKey, false}}},
    {"a KasperskyLab entry is left alone",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\KasperskyLab.exe]
@="C:\\KL\\avp.exe")R", {}, {}},
    {"the 32-bit twin",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\App Paths\w.exe]
@="C:\\W\\w.exe")R", {},
     {{L"FileNotExist", kFileNotExistText, HKLM,
       L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\w.exe", L"", L"C:\\W\\w.exe",
       L"C:\\W\\w.exe", ttRegKey, true}}},
  });
}

// Holds no root, so the same path serves the expected reports under both HKCU and HKLM.
#define COMPAT L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags"

// In these stores the value name is the program path and the data is only reported along with it.
// One key holds entries for many programs, so a missing program costs its own value and never the
// key. The stores belong to the same category as App Paths.
TEST_F(SysScan, CompatibilityStores) {
  // Data is compared as text, so dword:00000001 must come out as "1". The binary data of the Store
  // entry plays no part in the verdict: the planted C:\Apps\here.exe alone keeps it out of the
  // report.
  RunTable(_AppPath, {
    {"user layer naming a missing program",
     LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Layers]
"C:\\Old\\game.exe"="~ WIN7RTM")R", {},
     {{L"FileNotExist", kFileNotExistText, HKCU, COMPAT L"\\Layers", L"C:\\Old\\game.exe", L"C:\\Old\\game.exe",
       L"~ WIN7RTM", ttRegValue, true}}},
    {"persisted flag: the DWORD in decimal",
     LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Compatibility Assistant\Persisted]
"C:\\Old\\setup.exe"=dword:00000001)R", {},
     {{L"FileNotExist", kFileNotExistText, HKCU, COMPAT L"\\Compatibility Assistant\\Persisted",
       L"C:\\Old\\setup.exe", L"C:\\Old\\setup.exe", L"1", ttRegValue, true}}},
    {"store entry of a present program",
     LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Compatibility Assistant\Store]
"C:\\Apps\\here.exe"=hex:01,02)R", {L"C:\\Apps\\here.exe"}, {}},
    {"machine layers",
     LR"R([HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Layers]
"C:\\Old\\all.exe"="RUNASADMIN")R", {},
     {{L"FileNotExist", kFileNotExistText, HKLM, COMPAT L"\\Layers", L"C:\\Old\\all.exe", L"C:\\Old\\all.exe",
       L"RUNASADMIN", ttRegValue, true}}},
  });
}

// The value name is the folder itself, trailing backslash included, and the report keeps that
// backslash in both the value and the parameter.
TEST_F(SysScan, InstallerFolders) {
  // Plant cuts the trailing backslash and adds C:\Windows as a folder, so of the two values only
  // the Gone folder is reported. The key under Wow6432Node must add nothing to the result.
  RunTable(_SoftWare, {
    {"missing folder: the value, no data",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Installer\Folders]
"C:\\Program Files\\Gone\\"=""
"C:\\Windows\\"=""
[HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\Windows]
"v"="1")R", {L"C:\\Windows\\"},
     {{L"FileNotExist", kFileNotExistText, HKLM, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders",
       L"C:\\Program Files\\Gone\\", L"C:\\Program Files\\Gone\\", L"", ttRegValue, true}}},
  });
}

// Used under HKLM and HKCU alike. The Wow6432Node case spells its path out, because the extra part
// sits in the middle of it.
#define UNINSTALL L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"

// What is missing decides what is removed: without its uninstaller the whole entry is useless and
// the key goes, while a missing icon costs only the DisplayIcon value.
TEST_F(SysScan, Uninstall) {
  // The parameter holds the bare path and the data the untouched text: quotes and /SILENT are cut
  // from the uninstall command, and "C:\App\app.ico,0" is looked up as C:\App\app.ico. An empty
  // entry has no file to name, so its parameter repeats the key path. The healthy entry needs both
  // its install folder and its uninstaller planted.
  RunTable(_Uninstall, {
    {"missing uninstaller: the whole entry",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\App]
"DisplayName"="App"
"UninstallString"="\"C:\\Program Files\\App\\unins000.exe\" /SILENT")R", {},
     {{L"FileNotExist", kFileNotExistText, HKLM, UNINSTALL L"\\App", L"UninstallString",
       L"C:\\Program Files\\App\\unins000.exe", L"\"C:\\Program Files\\App\\unins000.exe\" /SILENT", ttRegKey,
       true}}},
    {"missing icon only: that value",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\App]
"DisplayIcon"="C:\\App\\app.ico,0"
"UninstallString"="C:\\App\\uninst.exe")R", {L"C:\\App\\uninst.exe"},
     {{L"FileNotExist", kFileNotExistText, HKLM, UNINSTALL L"\\App", L"DisplayIcon", L"C:\\App\\app.ico",
       L"C:\\App\\app.ico,0", ttRegValue, true}}},
    {"empty entry",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\{EMPTY}])R", {},
     {{L"invalidUnistall", L"Invalid uninstall information.", HKLM,
       L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{EMPTY}", L"",
       L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{EMPTY}", L"", ttRegKey, true}}},
    {"uninstaller on a CD drive",
     LR"R([HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Game]
"UninstallString"="D:\\uninst.exe")R", {},
     {{L"FileNotExist1", kDriveHintText, HKCU, UNINSTALL L"\\Game", L"UninstallString", L"D,CD\\DVD-ROM",
       L"D:\\uninst.exe", ttRegKey, false}}},
    {"healthy entry",
     LR"R([HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Ok]
"DisplayName"="Ok"
"InstallLocation"="C:\\Ok\\"
"UninstallString"="C:\\Ok\\uninst.exe")R", {L"C:\\Ok\\", L"C:\\Ok\\uninst.exe"}, {}},
  });
}

// Ends with a backslash, so the tail of the key follows directly.
#define MENU L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\"
// An ordinary literal, unlike the raw fixtures around it, so backslashes are escaped twice: four
// in the source are two in the registration text and one in the value read. The closing line break
// lets the next literal begin with a new key line.
#define SHELL_FOLDERS \
  L"[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\n" \
  L"\"Programs\"=\"C:\\\\Users\\\\alice\\\\Programs\"\n"

// The part of the key after Programs is looked up below the real Programs folders: Start
// Menu2\Programs\Gone stands for C:\Users\alice\Programs\Gone. An entry is obsolete only if
// neither the user's folder nor the common one has it. If both start menu folders are missing,
// every entry would look obsolete, so none is reported.
TEST_F(SysScan, StartMenuOrder) {
  // In the second case Shared exists only below the common folder and is kept, and Tools is
  // planted below the user's folder, which leaves Tools\Old as the single report. The first raw
  // literal there ends with a line break, so that the key line of SHELL_FOLDERS starts on a line
  // of its own.
  RunTable(_StartMenu, {
    {"menu order of a folder that is gone",
     SHELL_FOLDERS LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\MenuOrder\Start Menu2\Programs\Gone]
"Order"=hex:01)R", {L"C:\\Users\\alice\\Programs\\"},
     {{L"ObsoleteStartMenuItem", L"Obsolete Start Menu Item.", HKCU, MENU L"Start Menu2\\Programs\\Gone", L"",
       L"C:\\Users\\alice\\Programs\\Gone", L"", ttRegKey, true}}},
    {"present folder, gone sub-folder; the common folder counts too",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders]
"Common Programs"="C:\\ProgramData\\Programs"
)R" SHELL_FOLDERS LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\MenuOrder\Start Menu\Programs\Tools\Old]
[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\MenuOrder\Start Menu\Programs\Shared])R",
     {L"C:\\Users\\alice\\Programs\\", L"C:\\Users\\alice\\Programs\\Tools\\", L"C:\\ProgramData\\Programs\\Shared\\"},
     {{L"ObsoleteStartMenuItem", L"Obsolete Start Menu Item.", HKCU, MENU L"Start Menu\\Programs\\Tools\\Old", L"",
       L"C:\\Users\\alice\\Programs\\Tools\\Old", L"", ttRegKey, true}}},
    {"neither start menu folder exists: nothing is judged",
     SHELL_FOLDERS LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\MenuOrder\Start Menu2\Programs\Gone])R",
     {}, {}},
  });
}

// Shared by the HKCU and HKLM cases. RunOnce and the policy key are written out where they are
// used.
#define RUN L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"

// A Run key is shared by many programs, so each report removes one value and leaves the key.
// Unlike App Paths, a program that is present on the CD drive is not reported here; the drive hint
// appears only when the file can't be found.
TEST_F(SysScan, RunKeys) {
  // The command line is reduced to its program before the lookup: "C:\Apps\tray.exe" /min is
  // searched as C:\Apps\tray.exe, and the full command stays in the data. Empty text has a reason
  // of its own instead of counting as a missing file. The last case names a missing program, so it
  // would be reported if the default value were read as an entry.
  RunTable(_Startup, {
    {"empty text",
     LR"R([HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Run]
"Blank"="")R", {},
     {{L"EmptyValue", L"Empty value", HKCU, RUN, L"Blank", L"", L"", ttRegValue, true}}},
    {"missing program with switches",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Run]
"Tray"="\"C:\\Apps\\tray.exe\" /min")R", {},
     {{L"FileNotExist", kFileNotExistText, HKLM, RUN, L"Tray", L"C:\\Apps\\tray.exe", L"\"C:\\Apps\\tray.exe\" /min",
       ttRegValue, true}}},
    {"32-bit twin of RunOnce, and a present program",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\RunOnce]
"Once"="C:\\Temp\\once.exe"
"Here"="C:\\Apps\\here.exe")R", {L"C:\\Apps\\here.exe"},
     {{L"FileNotExist", kFileNotExistText, HKLM, L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
       L"Once", L"C:\\Temp\\once.exe", L"C:\\Temp\\once.exe", ttRegValue, true}}},
    // The unattended clean removes the safe entries: a tool whose USB drive
    // is unplugged must keep its start-up entry.
    {"program on a drive letter that is absent now: the drive hint, not safe",
     LR"R([HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Run]
"Usb"="Q:\\Tools\\usbtool.exe")R", {},
     {{L"FileNotExist1", kDriveHintText, HKCU, RUN, L"Usb", L"Q,Removable Disk", L"Q:\\Tools\\usbtool.exe",
       ttRegValue, false}}},
    {"program present on a CD: nothing to report",
     LR"R([HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Run]
"Cd"="D:\\autorun.exe")R", {L"D:\\autorun.exe"}, {}},
    {"the default value is not a start-up entry",
     LR"R([HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\Explorer\Run]
@="C:\\Gone\\x.exe")R", {}, {}},
  });
}

// A key counts as empty only if it has neither values nor subkeys: Full has no value of its own,
// but its .Current subkey keeps it out of the report.
TEST_F(SysScan, EmptyKeysOfUserHives) {
  // The empty Console key in the same hive must not be reported either. In the second case both
  // keys are empty, so only the excluded branches above them explain the empty result.
  RunTable(_EMPTY, {
    {"empty sound event key",
     LR"R([HKEY_USERS\S-1-5-21-1-2-3-1001\AppEvents\Schemes\Apps\Old]
[HKEY_USERS\S-1-5-21-1-2-3-1001\AppEvents\Schemes\Apps\Full\.Current]
@="C:\\a.wav"
[HKEY_USERS\S-1-5-21-1-2-3-1001\Console\Empty])R", {},
     {{L"EmptyKey", L"Empty Keys", HKU, L"S-1-5-21-1-2-3-1001\\AppEvents\\Schemes\\Apps\\Old", L"", L"", L"",
       ttRegKey, true}}},
    {"excluded branches: the default profile, software",
     LR"R([HKEY_USERS\.DEFAULT\AppEvents\Schemes\Apps\Old]
[HKEY_USERS\S-1-5-21-1-2-3-1001\Software\AppEvents\X])R", {}, {}},
  });
}

// Calls the scanner directly, because the one inside Scan is gone when that method returns and its
// exclusion list could no longer be read.
TEST_F(SysScan, EmptyKeysExclusionsEndWithTheCategory) {
  // The empty registry is enough, as the test looks only at the exclusion list and not at reports.
  Fresh();
  TRegScanner s;
  s.SetIsAdmin(true);
  // The category and the admin flag have to be set before Execute, which works through what was
  // added up to then.
  s.AddScanType(_EMPTY);
  s.Execute();
  // The vectors are compared element by element, so a leftover exclusion, a lost built-in one or a
  // different order fails the test. The default profile must come last, after the built-in
  // entries.
  std::vector<std::wstring> expected = BuiltInExclusions();
  expected.push_back(L"HKEY_USERS\\.DEFAULT");   // stays until the next scan
  EXPECT_EQ(s.Excluded(), expected);
}

}  // namespace
}  // namespace hw::test
