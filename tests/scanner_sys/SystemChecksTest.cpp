// Help files, firewall, fonts, shared DLLs, image file execution options,
// services, sounds and the MUI cache.
#include "SysScan.h"
#include "scanner/TextLookup.h"
#include "scanner/checks/SystemReasons.h"

namespace hw::test {
namespace {

// Checks the system categories by importing small registry fixtures, scanning them and comparing
// the reports in order. Most tests hand a table to RunTable, which renews the registry, the files
// and the drives for each case. Two tests work differently: one calls the hijack text function
// with a replaced text lookup, which is shared state and has to be put back, and the last scans
// four categories at once over the hives of two users. In the tables the parameter field holds the
// resolved path or the drive hint, while the data field keeps the registry text as it was stored.
const RegHandle HKLM = HKEY_LOCAL_MACHINE_, HKCU = HKEY_CURRENT_USER_, HKU = HKEY_USERS_;

// The value name is the file and the data its folder, so the path is joined from both: C:\Old\Help
// and app.hlp give C:\Old\Help\app.hlp. A folder that already ends with a backslash, such as
// C:\App\, must lead to the same form.
TEST_F(SysScan, HelpFiles) {
  // The CD case plants both folder and file and still expects a report, so the drive kind is
  // decisive before the file is looked for. The hint is marked not safe, since the disc may simply
  // be out of the drive.
  RunTable(_HelpFiles, {
    {"help file missing from its folder",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help]
"app.hlp"="C:\\Old\\Help")R", {},
     {{L"HFileNotExist", L"Help File(Folder) does not exist.", HKLM, L"SOFTWARE\\Microsoft\\Windows\\Help", L"app.hlp",
       L"C:\\Old\\Help\\app.hlp", L"C:\\Old\\Help", ttRegValue, true}}},
    {"present help file in the 32-bit twin",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\Windows\Html Help]
"app.chm"="C:\\App\\")R", {L"C:\\App\\", L"C:\\App\\app.chm"}, {}},
    {"CD drive: reported before any existence test",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Html Help]
"cd.chm"="D:\\Help")R", {L"D:\\Help\\", L"D:\\Help\\cd.chm"},
     {{L"FileNotExist1", kDriveHintText, HKLM, L"SOFTWARE\\Microsoft\\Windows\\Html Help", L"cd.chm", L"D,CD\\DVD-ROM",
       L"D:\\Help", ttRegValue, false}}},
  });
}

// Ends with a backslash, so the rule list and the profile lists can be appended directly.
#define FW L"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\"

// Two kinds of entry are covered. A rule carries its program in the App= field of its data, and
// that path is reported in lower case; an authorized application is named by the value name, whose
// case is kept. Both parameters start with a blank, but the drive hint does not.
TEST_F(SysScan, Firewall) {
  // App=System names no file and {R3} has no App field at all, so neither can be judged and both
  // are left alone. In the application list the data continues after the path with
  // ":*:Enabled:Old", which is why the path is expected from the value name.
  RunTable(_FWALL, {
    {"rule for a missing program: blank-prefixed, lower-cased path",
     LR"R([HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\SharedAccess\Parameters\FirewallPolicy\FirewallRules]
"{R1}"="v2.10|Action=Allow|Dir=In|App=C:\\Apps\\Gone.exe|Name=Gone|")R", {},
     {{L"FileNotExist", kFileNotExistText, HKLM, FW L"FirewallRules", L"{R1}", L" c:\\apps\\gone.exe",
       L"v2.10|Action=Allow|Dir=In|App=C:\\Apps\\Gone.exe|Name=Gone|", ttRegValue, true}}},
    {"rule for System and rule without a program",
     LR"R([HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\SharedAccess\Parameters\FirewallPolicy\FirewallRules]
"{R2}"="v2.10|Action=Allow|App=System|Name=Kernel|"
"{R3}"="v2.10|Action=Allow|LPort=80|")R", {}, {}},
    {"authorized application by its value name",
     LR"R([HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\SharedAccess\Parameters\FirewallPolicy\StandardProfile\AuthorizedApplications\List]
"C:\\Apps\\old.exe"="C:\\Apps\\old.exe:*:Enabled:Old"
"C:\\Apps\\here.exe"="C:\\Apps\\here.exe:*:Enabled:Here")R", {L"C:\\Apps\\here.exe"},
     {{L"FileNotExist", kFileNotExistText, HKLM, FW L"StandardProfile\\AuthorizedApplications\\List",
       L"C:\\Apps\\old.exe", L" C:\\Apps\\old.exe", L"C:\\Apps\\old.exe:*:Enabled:Old", ttRegValue, true}}},
    {"program on a CD drive",
     LR"R([HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\SharedAccess\Parameters\FirewallPolicy\DomainProfile\AuthorizedApplications\List]
"D:\\game.exe"="D:\\game.exe:*:Enabled:Game")R", {},
     {{L"FileNotExist1", kDriveHintText, HKLM, FW L"DomainProfile\\AuthorizedApplications\\List", L"D:\\game.exe",
       L"D,CD\\DVD-ROM", L"D:\\game.exe:*:Enabled:Game", ttRegValue, false}}},
  });
  // A field with nothing behind the equals sign gives an empty text and not the next field,
  // Name=x.
  EXPECT_EQ(FirewallRuleApp(L"v2.10|APP=|Name=x"), L"");
  // With two App fields the first one wins, and it is returned in lower case.
  EXPECT_EQ(FirewallRuleApp(L"v2.10|App=C:\\A\\b.exe|App=C:\\c.exe|"), L"c:\\a\\b.exe");
}

// Covers the native key only; the 32-bit path is spelled out in its case.
#define FONTS L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"

// A name without a folder is looked up in the font folder, so gone.ttf becomes
// C:\Windows\fonts\gone.ttf in the parameter while the data stays gone.ttf. A full path such as
// D:\fonts\cd.ttf is judged by its own drive.
TEST_F(SysScan, Fonts) {
  // The planted file is spelled Fonts and the reported path fonts, so arial.ttf stays out of the
  // report only if the lookup ignores letter case, as Windows does.
  RunTable(_Fonts, {
    {"bare name missing from the font folder",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts]
"Gone (TrueType)"="gone.ttf"
"Arial (TrueType)"="arial.ttf")R", {L"C:\\Windows\\Fonts\\arial.ttf"},
     {{L"Fontsnotexist", L"Fonts File does not exist.", HKLM, FONTS, L"Gone (TrueType)", L"C:\\Windows\\fonts\\gone.ttf",
       L"gone.ttf", ttRegValue, true}}},
    {"font on a CD drive: the drive hint, not safe",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\Windows NT\CurrentVersion\Fonts]
"Cd (TrueType)"="D:\\fonts\\cd.ttf")R", {},
     {{L"FileNotExist1", kDriveHintText, HKLM,
       L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", L"Cd (TrueType)", L"D,CD\\DVD-ROM",
       L"D:\\fonts\\cd.ttf", ttRegValue, false}}},
  });
}

// The closing backslash is part of the expected key here and not just a joint for a longer path:
// the reports carry the key with it, and Compare wants an exact match.
#define SHARED L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls\\"

// The checks have an order: first the drive, then the file, then the count. A missing file is
// reported whatever its count is, a present one only if its count is 0, and on an absent drive the
// count of 0 must not produce a second report.
TEST_F(SysScan, SharedDlls) {
  // Counts are compared as decimal text, so dword:00000003 becomes "3". In the last case "3" is
  // stored as a string, so the count reads as -1; the entry is reported because its file is
  // missing.
  RunTable(_SharedDLL, {
    {"missing with count 3",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\SharedDlls]
"C:\\Windows\\system32\\gone.dll"=dword:00000003)R", {},
     {{L"SharedFilenotexist", L"Shared File does not exist.", HKLM, SHARED, L"C:\\Windows\\system32\\gone.dll",
       L"C:\\Windows\\system32\\gone.dll", L"3", ttRegValue, true}}},
    {"present with count 0",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\SharedDlls]
"C:\\Common\\unused.dll"=dword:00000000
"C:\\Common\\used.dll"=dword:00000002)R", {L"C:\\Common\\unused.dll", L"C:\\Common\\used.dll"},
     {{L"sharedfilenotbeuse", L"Shared file not be use.", HKLM,
       L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDlls\\", L"C:\\Common\\unused.dll",
       L"C:\\Common\\unused.dll", L"0", ttRegValue, true}}},
    {"on an absent drive: the drive hint, not safe, and no count verdict",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\SharedDlls]
"Q:\\Lib\\q.dll"=dword:00000000)R", {},
     {{L"FileNotExist1", kDriveHintText, HKLM, SHARED, L"Q:\\Lib\\q.dll", L"Q,Removable Disk", L"0", ttRegValue,
       false}}},
    {"count that is not a DWORD reads as -1",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\SharedDlls]
"C:\\Gone\\x.dll"="3")R", {},
     {{L"SharedFilenotexist", L"Shared File does not exist.", HKLM, SHARED, L"C:\\Gone\\x.dll", L"C:\\Gone\\x.dll",
       L"-1", ttRegValue, true}}},
  });
}

// Ends with a backslash, and the program name that follows is also the name used in the message.
#define IFEO L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\"
// Begins without a blank because the message joins it straight to the full stop of the sentence
// before: "...notepad.exe.This is typical...".
#define TROJAN                                                                                                      \
  L"This is typical behavior of the Trojan. We strongly recommend that you immediately remove the entry and use " \
  L"anti-virus software to scan your computer."

// The Debugger value alone is decisive. The debugger file is planted, so the report can't come
// from a missing file, and the key that has only GlobalFlag is not reported. The message already
// holds both program names, so the parameter stays empty, and the whole key of the program is
// removed.
TEST_F(SysScan, ImageFileExecutionOptions) {
  // The entry below Wow6432Node has a debugger as well, so it would be reported if that branch
  // were scanned.
  RunTable(_IFEO, {
    {"any debugger is a hijack",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\taskmgr.exe]
"Debugger"="C:\\Windows\\notepad.exe"
[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\app.exe]
"GlobalFlag"=dword:00000200)R", {L"C:\\Windows\\notepad.exe"},
     {{L"Hijacking", L"taskmgr.exe has been hijacked by C:\\Windows\\notepad.exe." TROJAN, HKLM, IFEO L"taskmgr.exe",
       L"Debugger", L"", L"C:\\Windows\\notepad.exe", ttRegKey, true}}},
    {"the 32-bit twin is not checked",
     LR"R([HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\x.exe]
"Debugger"="evil.exe")R", {}, {}},
  });
}

// A translated sentence is accepted only with exactly two placeholders, one for the program and
// one for the debugger. With another number the English sentence is used, so a wrong translation
// can't lose a name or leave a placeholder unfilled.
TEST_F(SysScan, HijackTextFromTheLanguageFile) {
  struct Lang {
    const wchar_t* hijacking;
    // The whole message, with the warning that follows the sentence.
    const wchar_t* expected;
  };
  // In the first row a.exe fills the first placeholder and the debugger text %s%s the second,
  // which gives "a.exe wurde von %s%s entführt. " and then the warning. The blank before the
  // warning comes from the translation; the English sentence has none. Even where that sentence
  // steps in, the warning is still the translated one.
  const Lang langs[] = {
      {L"%s wurde von %s entführt. ", L"a.exe wurde von %s%s entführt. Trojaner."},
      {L"%s entführt.", L"a.exe has been hijacked by %s%s.Trojaner."},        // one placeholder: English
      {L"%s %s %s", L"a.exe has been hijacked by %s%s.Trojaner."},           // three: English
  };
  for (const Lang& l : langs) {
    // The return type is written out because the branches return different types, a wide character
    // pointer among them. The lambda is replaced in each round and refers to the current row
    // instead of copying it.
    SetTextLookup([&](std::wstring_view section, std::wstring_view key, std::wstring_view def) -> std::wstring {
      // Texts from other sections, and unknown keys below, keep their default, so only the two
      // texts under test change.
      if (section != L"ErrorMessage") return std::wstring(def);
      if (key == L"Hijacking") return l.hijacking;
      if (key == L"Trojan") return L"Trojaner.";
      return std::wstring(def);
    });
    // The debugger text's own "%s" is not filled again.
    EXPECT_EQ(Narrow(sysreason::HijackText(L"a.exe", L"%s%s")), Narrow(l.expected));
  }
  // The lookup outlives this test, but the lambda refers to the local langs array. It has to be
  // removed before the array goes out of scope, and later tests expect English texts.
  SetTextLookup(nullptr);
}

// Ends with a backslash so that a service name can follow. The services part is in lower case, as
// in the fixtures and the expected keys.
#define SERVICES L"SYSTEM\\CurrentControlSet\\services\\"

// An image path comes in several forms, which are resolved before the lookup:
// system32\drivers\x.sys is taken relative to C:\Windows, and \SystemRoot\y.sys becomes
// C:\Windows\y.sys. The report shows the resolved path as parameter and the stored form as data. A
// missing program removes the whole service key, not just ImagePath.
TEST_F(SysScan, Services) {
  // The service host file is not planted, yet its entry must not be reported, and the capitals in
  // SVCHOST.exe must not change that. A service without ImagePath has nothing to look up. In the
  // last case the quotes and -service are cut off, and the file found below Program Files (x86)
  // counts as present.
  RunTable(_Services, {
    {"driver relative to the system folder, missing",
     LR"R([HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\services\xdrv]
"ImagePath"="system32\\drivers\\x.sys")R", {},
     {{L"ServiceNotExists", L"Service program specified not exists.", HKLM, SERVICES L"xdrv", L"ImagePath",
       L"C:\\Windows\\system32\\drivers\\x.sys", L"system32\\drivers\\x.sys", ttRegKey, true}}},
    {"the same driver present",
     LR"R([HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\services\xdrv]
"ImagePath"="system32\\drivers\\x.sys")R", {L"C:\\Windows\\system32\\drivers\\x.sys"}, {}},
    {"\\SystemRoot\\ form, missing; service host and no image path",
     LR"R([HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\services\ydrv]
"ImagePath"=hex(2):5c,00,53,00,79,00,73,00,74,00,65,00,6d,00,52,00,6f,00,6f,00,74,00,5c,00,79,00,2e,00,73,00,79,00,73,00,00,00
[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\services\host]
"ImagePath"="%SystemRoot%\\system32\\SVCHOST.exe -k netsvcs"
[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\services\noimage]
"Start"=dword:00000003)R", {},
     {{L"ServiceNotExists", L"Service program specified not exists.", HKLM, SERVICES L"ydrv", L"ImagePath",
       L"C:\\Windows\\y.sys", L"\\SystemRoot\\y.sys", ttRegKey, true}}},
    {"service program on an absent drive: the drive hint, not safe",
     LR"R([HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\services\UsbSvc]
"ImagePath"="Q:\\Svc\\svc.exe")R", {},
     {{L"FileNotExist1", kDriveHintText, HKLM, SERVICES L"UsbSvc", L"ImagePath", L"Q,Removable Disk",
       L"Q:\\Svc\\svc.exe", ttRegKey, false}}},
    {"quoted program with arguments",
     LR"R([HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\services\Svc]
"ImagePath"="\"C:\\Program Files\\Svc\\svc.exe\" -service")R", {L"C:\\Program Files (x86)\\Svc\\svc.exe"}, {}},
  });
}

// One category covers two stores with different removal: a sound event loses only its default
// value, while an audio policy entry is removed as a key. Their reasons differ too, although the
// message text is the same.
TEST_F(SysScan, SoundEventsAndAudioPolicyStore) {
  // An empty sound means silence and is not an error. %SystemRoot% is expanded for the lookup and
  // the parameter but kept in the data. For audio policy the device path is cut out between the
  // bar and %b, and volume 1 is turned into drive C, so \Device\HarddiskVolume1\Games\game.exe is
  // looked up as C:\Games\game.exe. Volume 9 has no drive letter here, so its entry can't be
  // judged and is left alone.
  RunTable(_Sound, {
    {"missing sound of the user's scheme",
     LR"R([HKEY_CURRENT_USER\AppEvents\Schemes\Apps\.Default\SystemAsterisk\.Current]
@="C:\\Media\\gone.wav"
[HKEY_CURRENT_USER\AppEvents\Schemes\Apps\.Default\SystemHand\.Current]
@="C:\\Media\\here.wav"
[HKEY_CURRENT_USER\AppEvents\Schemes\Apps\.Default\Silent\.Current]
@="")R", {L"C:\\Media\\here.wav"},
     {{L"SoundFilenotexist", L"Sound File does not exist.", HKCU,
       L"AppEvents\\Schemes\\Apps\\.Default\\SystemAsterisk\\.Current", L"", L"C:\\Media\\gone.wav",
       L"C:\\Media\\gone.wav", ttRegValue, true}}},
    {"default profile's scheme",
     LR"R([HKEY_USERS\.DEFAULT\AppEvents\Schemes\Apps\Explorer\Navigating\.Default]
@="%SystemRoot%\\Media\\start.wav")R", {},
     {{L"SoundFilenotexist", L"Sound File does not exist.", HKU,
       L".DEFAULT\\AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Default", L"", L"C:\\Windows\\Media\\start.wav",
       L"%SystemRoot%\\Media\\start.wav", ttRegValue, true}}},
    {"audio policy entry of a program that is gone",
     LR"R([HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\LowRegistry\Audio\PolicyConfig\PropertyStore\a1b2]
@="{0.0.0.00000000}.{x}|\\Device\\HarddiskVolume1\\Games\\game.exe%b{00000000-0000-0000-0000-000000000000}"
[HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\LowRegistry\Audio\PolicyConfig\PropertyStore\c3d4]
@="{0.0.0.00000000}.{x}|\\Device\\HarddiskVolume1\\Apps\\here.exe%b{00000000-0000-0000-0000-000000000000}"
[HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\LowRegistry\Audio\PolicyConfig\PropertyStore\e5f6]
@="{0.0.0.00000000}.{x}|\\Device\\HarddiskVolume9\\gone.exe%b{00000000-0000-0000-0000-000000000000}")R",
     {L"C:\\Apps\\here.exe"},
     {{L"Filenotexist", L"Sound File does not exist.", HKCU,
       L"Software\\Microsoft\\Internet Explorer\\LowRegistry\\Audio\\PolicyConfig\\PropertyStore\\a1b2", L"",
       L"C:\\Games\\game.exe",
       L"{0.0.0.00000000}.{x}|\\Device\\HarddiskVolume1\\Games\\game.exe%b{00000000-0000-0000-0000-000000000000}",
       ttRegKey, true}}},
  });
}

// Has no root and no leading backslash, so it can follow the HKEY_CURRENT_USER bar as well as the
// SID of another profile.
#define COMPAT_PERSISTED L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted"
#define MUI L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\MuiCache"

// The value name is a program path with a suffix such as .FriendlyAppName, which must be taken off
// before the lookup: gone.exe.FriendlyAppName stands for gone.exe. The report keeps the full name
// in both value and parameter, because that name is needed to find the value again.
TEST_F(SysScan, MuiCache) {
  // The name with @ points to a resource inside a file; the planted shell32.dll keeps it out of
  // the report. The CD case plants its program and still expects the hint, under a reason and text
  // of this category instead of the common ones.
  RunTable(_MUICache, {
    {"friendly name of a missing program",
     LR"R([HKEY_CURRENT_USER\Software\Classes\Local Settings\Software\Microsoft\Windows\Shell\MuiCache]
"C:\\Apps\\gone.exe.FriendlyAppName"="Gone"
"C:\\Apps\\here.exe.FriendlyAppName"="Here"
"@%SystemRoot%\\system32\\shell32.dll,-8964"="Shell")R", {L"C:\\Apps\\here.exe", L"C:\\Windows\\system32\\shell32.dll"},
     {{L"MUIError", L"Missing MUI reference", HKCU, MUI, L"C:\\Apps\\gone.exe.FriendlyAppName",
       L"C:\\Apps\\gone.exe.FriendlyAppName", L"Gone", ttRegValue, true}}},
    {"program on a CD drive: the drive hint whether present or not",
     LR"R([HKEY_CURRENT_USER\Software\Classes\Local Settings\Software\Microsoft\Windows\Shell\MuiCache]
"D:\\setup.exe.ApplicationCompany"="Vendor")R", {L"D:\\setup.exe"},
     {{L"MUIError1", L"Missing MUI reference, but drive \"%s\" is %s, recommend you ignore this error.", HKCU, MUI,
       L"D:\\setup.exe.ApplicationCompany", L"D,CD\\DVD-ROM", L"Vendor", ttRegValue, false}}},
  });
}

// Another profile's hive: HKEY_USERS\<SID>, its user's name, and its texts
// are not expanded with the current user's environment.
TEST_F(SysScan, OtherUserHives) {
  // Written without RunTable, as that scans one category per case. Fresh has to come first,
  // because Load fills the registry it creates.
  Fresh();
  // The SID must match the hive name in the fixture below; it links the keys under HKEY_USERS to
  // this profile and its user name.
  UserList().push_back(TUserInfo{false, L"bob", L"S-1-5-21-9", L"C:\\Users\\bob", true});
  // The same compatibility entry stands in both hives with different flags, 2 and 7, so a value
  // read from the wrong hive shows up in the data. The %SystemRoot% name is in both hives as well,
  // to show that only the current user's one is expanded.
  Load(LR"R([HKEY_USERS\S-1-5-21-9\Software\Classes\Local Settings\Software\Microsoft\Windows\Shell\MuiCache]
"C:\\Apps\\bob.exe.FriendlyAppName"="Bob"
"%SystemRoot%\\gone.exe.FriendlyAppName"="Skipped"
[HKEY_USERS\S-1-5-21-9\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\BobApp]
"UninstallString"="C:\\Bob\\uninst.exe"
[HKEY_USERS\S-1-5-21-9\AppEvents\Schemes\Apps\.Default\Beep\.Current]
@="C:\\Media\\bob.wav"
[HKEY_USERS\S-1-5-21-9\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Compatibility Assistant\Persisted]
"C:\\Bob\\old.exe"=dword:00000002
[HKEY_CURRENT_USER\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Compatibility Assistant\Persisted]
"C:\\Bob\\old.exe"=dword:00000007
[HKEY_CURRENT_USER\Software\Classes\Local Settings\Software\Microsoft\Windows\Shell\MuiCache]
"%SystemRoot%\\gone.exe.FriendlyAppName"="Mine")R");
  // The reports are expected in the order of these categories, and within a category the current
  // user comes before the other profile.
  const auto got = Scan({_AppPath, _Uninstall, _Sound, _MUICache});
  // Each report becomes one line, so a single comparison covers number, order and fields, and a
  // failure prints readable text. Reason, message, removal type and safety are left to the tables
  // above.
  std::vector<std::wstring> lines;
  for (const auto& r : got)
    lines.push_back(RootKeyName(r.RegData.root) + L"|" + r.RegData.key + L"|" + r.RegData.value + L"|" + r.StranPars +
                    L"|" + r.RegData.Data + L"|" + r.User);
  // The second profile has no line for its %SystemRoot% name: the variable is not expanded there,
  // so there is no path to judge. For the current user the same name gives
  // C:\Windows\gone.exe.FriendlyAppName as parameter, while the value name stays unexpanded. The
  // double bar in the sound line is the empty name of the default value.
  const std::vector<std::wstring> expected = {
      // The current user's own entry, then bob's with his own flag value.
      L"HKEY_CURRENT_USER|" COMPAT_PERSISTED L"|C:\\Bob\\old.exe|C:\\Bob\\old.exe|7|alice",
      L"HKEY_USERS|S-1-5-21-9\\" COMPAT_PERSISTED L"|C:\\Bob\\old.exe|C:\\Bob\\old.exe|2|bob",
      L"HKEY_USERS|S-1-5-21-9\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BobApp|UninstallString|"
      L"C:\\Bob\\uninst.exe|C:\\Bob\\uninst.exe|bob",
      L"HKEY_USERS|S-1-5-21-9\\AppEvents\\Schemes\\Apps\\.Default\\Beep\\.Current||C:\\Media\\bob.wav|"
      L"C:\\Media\\bob.wav|bob",
      L"HKEY_CURRENT_USER|" MUI L"|%SystemRoot%\\gone.exe.FriendlyAppName|C:\\Windows"
      L"\\gone.exe.FriendlyAppName|Mine|alice",
      L"HKEY_USERS|S-1-5-21-9\\" MUI L"|C:\\Apps\\bob.exe.FriendlyAppName|C:\\Apps\\bob.exe.FriendlyAppName|Bob|bob",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace hw::test
