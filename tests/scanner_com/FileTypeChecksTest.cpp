// Categories 3 (file types), 16 (applications) and 19 (context menus).
#include "ComScanFixture.h"
#include "scanner/checks/CheckKeys.h"
#include "scanner/checks/Checks.h"

namespace hw::test {
namespace {

// The %s stays unfilled in the row and the extension is compared as the parameter. The whole
// content type key is removed, although the row names the Extension value.
constexpr TReason kMime{L"MimeExName", L"MIME file extension registered incorrectly: %s"};
constexpr TReason kEmptyKey{L"EmptyKey", L"Empty Key"};
// Same id as kEmptyKey with a plural text. It is what an application with a missing program is
// reported under, so only the compared text separates the two.
constexpr TReason kEmptyKeys{L"EmptyKey", L"Empty Keys"};
constexpr TReason kNoConnection{L"noconnection", L"Without file connection information."};
constexpr TReason kIcon{L"Invalidpathtoicon", L"Invalid path to icon."};
// For a command whose program is missing on a present hard disk. A command key without any value
// gets kEmptyCommand instead.
constexpr TReason kCommand{L"Invalidshellcommand", L"Invalid shell command (File not exist)."};
constexpr TReason kEmptyCommand{L"Emptyshellcommand", L"Shell command is empty."};
constexpr TReason kOpenWith{L"invalidOpenWith", L"No any application associated with this type."};
const TReason& kMissing = text::FileNotExist;
// Takes the place of the icon and command reasons when the path lies on a CD or an absent drive,
// and such entries are marked unsafe.
const TReason& kMissing1 = text::FileNotExist1;

// One case names this file as %SystemRoot%\system32\shell32.dll,-152 and expects no row. It passes
// only if the variable is expanded and the icon index cut off before the file is looked up.
const std::wstring kShell32 = L"C:\\Windows\\system32\\shell32.dll";
const std::wstring kNotepad = L"C:\\Windows\\notepad.exe";

// An Extension value that is present but empty is a finding, while a content type without the
// value, such as text/x-none, is left alone. The lookup ignores case, so ".TXT" is satisfied by
// the .txt key.
TEST_F(ComScan, MimeTypes) {
  const std::wstring mime = L"MIME\\Database\\Content Type\\";
  // The slash in a name such as text/plain belongs to the key name; only backslashes separate
  // keys.
  const std::vector<TCheckCase> cases = {
      {"extension not registered",
       LR"([HKEY_CLASSES_ROOT\MIME\Database\Content Type\application/x-zzz]
"Extension"=".zzz")",
       {},
       {Row(L"HKCR", mime + L"application/x-zzz", L"Extension", L".zzz", L"key", L"safe", kMime, L".zzz")}},
      {"empty extension",
       LR"([HKEY_CLASSES_ROOT\MIME\Database\Content Type\text/x-empty]
"Extension"="")",
       {},
       {Row(L"HKCR", mime + L"text/x-empty", L"Extension", L"", L"key", L"safe", kMime, L"")}},
      {"extension registered; a type without an extension value",
       LR"([HKEY_CLASSES_ROOT\.txt]
@="txtfile"
[HKEY_CLASSES_ROOT\txtfile]
@="Text Document"
[HKEY_CLASSES_ROOT\MIME\Database\Content Type\text/plain]
"Extension"=".TXT"
[HKEY_CLASSES_ROOT\MIME\Database\Content Type\text/x-none]
"CLSID"="{X}")",
       {},
       {}},
  };
  // The same call also examines the ordinary class keys, so a clean case has to be clean for both
  // parts. That is why .txt comes with a txtfile key that has a default value.
  RunCases(_FileType, [](TRegScanner& s) { CheckFileTypes(s); }, cases);
}

// An extension is reported when its program id is unregistered and nothing else explains how to
// open it. The keys .ab1, .ab2 and .ab3 each have an unregistered id and are each spared by one
// thing: OpenWithProgids, OpenWithList or NoOpen. For .abc nothing is left, and even then the
// entry is marked unsafe.
TEST_F(ComScan, ClassKeysOfFileTypes) {
  // The data column keeps the stored text and the parameters hold the path that was tested:
  // "C:\Gone\icons.dll,-3" is cut at the comma, and a quoted command loses its quotes and "%1".
  // Only DefaultIcon and shell\open\command are judged, so the missing programs under CurVer and
  // shell\delete give no row. DelegateExecute counts as a value, which keeps delegfile from being
  // reported as an empty command the way blankfile is.
  const std::vector<TCheckCase> cases = {
      {"empty top-level key (an empty default value counts as none)",
       LR"([HKEY_CLASSES_ROOT\EmptyType]
@=""
[HKEY_CLASSES_ROOT\EmptyType\shell\open\command])",
       {},
       {Row(L"HKCR", L"EmptyType", L"", L"", L"key", L"safe", kEmptyKey, L"")}},
      {"extension naming an unregistered program id, nothing else to open it",
       LR"([HKEY_CLASSES_ROOT\.abc]
@="abcfile")",
       {},
       {Row(L"HKCR", L".abc", L"", L"abcfile", L"key", L"unsafe", kNoConnection, L"abcfile")}},
      {"extension with OpenWithProgids, OpenWithList, NoOpen, or a registered program id",
       LR"([HKEY_CLASSES_ROOT\.ab1]
@="gone1"
[HKEY_CLASSES_ROOT\.ab1\OpenWithProgids]
"other"=""
[HKEY_CLASSES_ROOT\.ab2]
@="gone2"
[HKEY_CLASSES_ROOT\.ab2\OpenWithList\app.exe]
[HKEY_CLASSES_ROOT\.ab3]
@="gone3"
"NoOpen"="Do not open"
[HKEY_CLASSES_ROOT\.ab4]
@="ab4file"
[HKEY_CLASSES_ROOT\ab4file]
@="AB4 File")",
       {},
       {}},
      {"icon file missing: the path before the comma is tested",
       LR"([HKEY_CLASSES_ROOT\iconfile]
@="Icon file"
[HKEY_CLASSES_ROOT\iconfile\DefaultIcon]
@="C:\\Gone\\icons.dll,-3")",
       {},
       {Row(L"HKCR", L"iconfile\\DefaultIcon", L"", L"C:\\Gone\\icons.dll,-3", L"key", L"safe", kIcon,
            L"C:\\Gone\\icons.dll")}},
      {"icon and open command present",
       LR"([HKEY_CLASSES_ROOT\txtfile]
@="Text Document"
[HKEY_CLASSES_ROOT\txtfile\DefaultIcon]
@="%SystemRoot%\\system32\\shell32.dll,-152"
[HKEY_CLASSES_ROOT\txtfile\shell\open\command]
@="C:\\Windows\\notepad.exe %1")",
       {kShell32, kNotepad},
       {}},
      {"icon on a CD drive: the drive hint, not safe",
       LR"([HKEY_CLASSES_ROOT\cdfile]
@="CD file"
[HKEY_CLASSES_ROOT\cdfile\DefaultIcon]
@="D:\\app.ico,0")",
       {},
       {Row(L"HKCR", L"cdfile\\DefaultIcon", L"", L"D:\\app.ico,0", L"key", L"unsafe", kMissing1, L"D,CD\\DVD-ROM")}},
      {"open command names a missing program",
       LR"([HKEY_CLASSES_ROOT\gonefile]
@="Gone file"
[HKEY_CLASSES_ROOT\gonefile\shell\open\command]
@="\"C:\\Gone\\viewer.exe\" \"%1\"")",
       {},
       {Row(L"HKCR", L"gonefile\\shell\\open\\command", L"", L"\"C:\\Gone\\viewer.exe\" \"%1\"", L"key", L"safe",
            kCommand, L"C:\\Gone\\viewer.exe")}},
      {"open command without any value",
       LR"([HKEY_CLASSES_ROOT\blankfile]
@="Blank"
[HKEY_CLASSES_ROOT\blankfile\shell\open\command])",
       {},
       {Row(L"HKCR", L"blankfile\\shell\\open\\command", L"", L"", L"key", L"safe", kEmptyCommand, L"")}},
      {"open command on an absent drive",
       LR"([HKEY_CLASSES_ROOT\qfile]
@="Q"
[HKEY_CLASSES_ROOT\qfile\shell\open\command]
@="Q:\\tools\\q.exe \"%1\"")",
       {},
       {Row(L"HKCR", L"qfile\\shell\\open\\command", L"", L"Q:\\tools\\q.exe \"%1\"", L"key", L"unsafe", kMissing1,
            L"Q,Removable Disk")}},
      {"other type sub-keys and a delegate-only command are not reported",
       LR"([HKEY_CLASSES_ROOT\delegfile]
@="Deleg"
[HKEY_CLASSES_ROOT\delegfile\CurVer]
@="C:\\Gone\\x.exe"
[HKEY_CLASSES_ROOT\delegfile\shell\delete\command]
@="C:\\Gone\\y.exe"
[HKEY_CLASSES_ROOT\delegfile\shell\open\command]
"DelegateExecute"="{X}")",
       {},
       {}},
  };
  // A missing open command removes its key here, under a reason of its own. The class root check
  // of category 0 removes just the value for the same situation.
  RunCases(_FileType, [](TRegScanner& s) { CheckFileTypes(s); }, cases);
}

// An extension is kept if any one thing is left to open it: a user choice, even one naming an
// unregistered id, an OpenWithList with values, or a single registered id in OpenWithProgids. In
// the .ccc case "gone" is unregistered, but CCCFILE matches cccfile, so the whole extension stays.
TEST_F(ComScan, ExplorerFileExts) {
  const std::wstring exts = std::wstring(keys::kFileExts) + L"\\";
  // The unregistered ids are joined with commas, as in "gone.one,gone.two", and used for both data
  // and parameters. The .eee case has no id to name, so the extension itself fills both columns.
  // Removal is the whole extension key.
  const std::vector<TCheckCase> cases = {
      {"only a user choice",
       LR"([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.aaa\UserChoice]
"ProgId"="Gone.Choice")",
       {},
       {}},
      {"OpenWithProgids naming only unregistered program ids",
       LR"([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.bbb\OpenWithProgids]
"gone.one"=hex(0):
"gone.two"=hex(0):)",
       {},
       {Row(L"HKCU", exts + L".bbb", L"", L"gone.one,gone.two", L"key", L"safe", kOpenWith, L"gone.one,gone.two")}},
      {"OpenWithProgids naming a registered program id",
       LR"([HKEY_CLASSES_ROOT\cccfile]
@="C"
[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.ccc\OpenWithProgids]
"gone"=hex(0):
"CCCFILE"=hex(0):)",
       {},
       {}},
      {"an OpenWithList",
       LR"([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.ddd\OpenWithList]
"a"="app.exe"
"MRUList"="a")",
       {},
       {}},
      {"an empty tree; a name without a dot is not looked at",
       LR"([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.eee\OpenWithList]
[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\nodot])",
       {},
       {Row(L"HKCU", exts + L".eee", L"", L".eee", L"key", L"safe", kOpenWith, L".eee")}},
  };
  // The hive passed in decides the root of the rows, here HKCU. The category test below covers the
  // same list under another profile's SID.
  RunCases(_FileType, [](TRegScanner& s) { CheckFileExts(s, CurrentUserHive()); }, cases);
}

// One scan touches three roots, and the row order is part of the test: machine classes first, then
// the current user, then the other profile.
TEST_F(ComScan, FileTypeCategoryAdministratorRuleAndOtherProfiles) {
  const std::wstring sid = L"S-1-5-21-1-2-3-1002";
  ClassesScope scope(LR"(
[HKEY_CLASSES_ROOT\.abc]
@="abcfile"
[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.mine]
[HKEY_USERS\S-1-5-21-1-2-3-1002\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.bobs\OpenWithProgids]
"gone"=hex(0):
)");
  // Bob's list is expected to be scanned through this entry, so the SID has to equal the one
  // written in the registry text.
  UserList().push_back(TUserInfo{false, L"bob", sid, L"C:\\Users\\bob", true});
  const std::wstring exts = std::wstring(keys::kFileExts) + L"\\";
  // These two rows must survive both a scan without administrator rights and the safe level. The
  // key of the second starts with the SID, and its last argument adds the user column.
  const Rows users = {Row(L"HKCU", exts + L".mine", L"", L".mine", L"key", L"safe", kOpenWith, L".mine"),
                      Row(L"HKU", sid + L"\\" + exts + L".bobs", L"", L"gone", L"key", L"safe", kOpenWith, L"gone", L"bob")};
  // The class key's row goes in front because the comparison is sensitive to order.
  Rows all = {Row(L"HKCR", L".abc", L"", L"abcfile", L"key", L"unsafe", kNoConnection, L"abcfile")};
  all.insert(all.end(), users.begin(), users.end());
  EXPECT_EQ(Scan({_FileType}), all);
  EXPECT_EQ(Scan({_FileType}, slNormal, false), users);   // the class keys need administrator rights
  EXPECT_EQ(Scan({_FileType}, slSafe), users);            // the unsafe entry is dropped
}

// The finding is made on shell\open\command, but the row names the application key above it, so
// the whole application is removed. The parameter is the application's name, gone.exe, and not the
// missing path. An application without an open command is no finding.
TEST_F(ComScan, Applications) {
  const std::vector<TCheckCase> cases = {
      {"open command names a missing program",
       LR"([HKEY_CLASSES_ROOT\Applications\gone.exe\shell\open\command]
@="\"C:\\Gone\\gone.exe\" \"%1\"")",
       {},
       {Row(L"HKCR", L"Applications\\gone.exe", L"", L"\"C:\\Gone\\gone.exe\" \"%1\"", L"key", L"safe", kEmptyKeys,
            L"gone.exe")}},
      {"program present; an application without an open command",
       LR"([HKEY_CLASSES_ROOT\Applications\notepad.exe\shell\open\command]
@="C:\\Windows\\notepad.exe %1"
[HKEY_CLASSES_ROOT\Applications\bare.exe]
"NoOpenWith"="")",
       {kNotepad},
       {}},
  };
  RunCases(_APP, [](TRegScanner& s) { CheckApplications(s); }, cases);
}

// Verbs under shell are tested by their command. Handlers under shellex are followed to a class,
// whose id is either the name of the handler key or its default value, and then to that class's
// InProcServer32 in the native or the 32-bit view. The row names the menu entry to remove, never
// the class, while the data column shows the missing server.
TEST_F(ComScan, ContextMenus) {
  // The registry texts are raw literals and repeat this id, so a change here has to be made there
  // too.
  const std::wstring handler = L"{11111111-2222-3333-4444-555555555555}";
  // Verb rows expect "Shell" with a capital although the text stores "shell", so that part of the
  // key comes from the check and not from the registry. A verb without a command, a handler that
  // names no class id and a class without a server are all passed over.
  const std::vector<TCheckCase> cases = {
      {"verb for a missing program",
       LR"([HKEY_CLASSES_ROOT\*\shell\scan\command]
@="\"C:\\Gone\\scanner.exe\" \"%1\"")",
       {},
       {Row(L"HKCR", L"*\\Shell\\scan", L"", L"\"C:\\Gone\\scanner.exe\" \"%1\"", L"key", L"safe", kMissing,
            L"C:\\Gone\\scanner.exe")}},
      {"verb for a present program; a verb without a command",
       LR"([HKEY_CLASSES_ROOT\Directory\shell\edit\command]
@="C:\\Windows\\notepad.exe %1"
[HKEY_CLASSES_ROOT\Directory\shell\find]
"SuppressionPolicy"=dword:00000080)",
       {kNotepad},
       {}},
      {"handler named by its class id, server missing",
       LR"([HKEY_CLASSES_ROOT\Folder\shellex\ContextMenuHandlers\{11111111-2222-3333-4444-555555555555}]
[HKEY_CLASSES_ROOT\CLSID\{11111111-2222-3333-4444-555555555555}\InProcServer32]
@="C:\\Gone\\ext.dll"
"ThreadingModel"="Apartment")",
       {},
       {Row(L"HKCR", L"Folder\\shellex\\ContextMenuHandlers\\" + handler, L"", L"C:\\Gone\\ext.dll", L"key", L"safe",
            kMissing, L"C:\\Gone\\ext.dll")}},
      {"handler named by its default value, server missing",
       LR"([HKEY_CLASSES_ROOT\exefile\shellex\ContextMenuHandlers\Compress]
@="{11111111-2222-3333-4444-555555555555}"
[HKEY_CLASSES_ROOT\CLSID\{11111111-2222-3333-4444-555555555555}\InProcServer32]
@="C:\\Gone\\zip.dll")",
       {},
       {Row(L"HKCR", L"exefile\\shellex\\ContextMenuHandlers\\Compress", L"", L"C:\\Gone\\zip.dll", L"key", L"safe",
            kMissing, L"C:\\Gone\\zip.dll")}},
      {"handler whose server is registered only in the 32-bit view and present",
       LR"([HKEY_CLASSES_ROOT\Directory\Background\shellex\ContextMenuHandlers\Old]
@="{11111111-2222-3333-4444-555555555555}"
[HKEY_CLASSES_ROOT\Wow6432Node\CLSID\{11111111-2222-3333-4444-555555555555}\InProcServer32]
@="C:\\Windows\\system32\\shell32.dll")",
       {kShell32},
       {}},
      {"handler whose 32-bit server is missing",
       LR"([HKEY_CLASSES_ROOT\Drive\shellex\ContextMenuHandlers\Old]
@="{11111111-2222-3333-4444-555555555555}"
[HKEY_CLASSES_ROOT\Directory\shellex\ContextMenuHandlers\Old]
@="{11111111-2222-3333-4444-555555555555}"
[HKEY_CLASSES_ROOT\Wow6432Node\CLSID\{11111111-2222-3333-4444-555555555555}\InProcServer32]
@="C:\\Gone\\old32.dll")",
       {},
       // The Drive entry is found but excluded by the built-in patterns.
       {Row(L"HKCR", L"Directory\\shellex\\ContextMenuHandlers\\Old", L"", L"C:\\Gone\\old32.dll", L"key", L"safe",
            kMissing, L"C:\\Gone\\old32.dll")}},
      {"handler that names no class id; a class without a server",
       LR"([HKEY_CLASSES_ROOT\*\shellex\ContextMenuHandlers\Plain]
@="not a class id"
[HKEY_CLASSES_ROOT\*\shellex\ContextMenuHandlers\{22222222-2222-3333-4444-555555555555}])",
       {},
       {}},
  };
  // Each case runs over the full class list, so it may place its entries under any listed class.
  // If a class were dropped from the list, a case expecting a row for it would fail, but one
  // expecting none would still pass.
  RunCases(_ContextMenu, [](TRegScanner& s) {
    for (auto cls : keys::kContextMenuClasses) CheckContextMenu(s, cls);
  }, cases);
}

// Runs the category's own block, with its own choice of classes, in place of the loop used above.
// All three programs are missing, so the single expected row depends on the exclusion and on
// acmfile not being reported.
TEST_F(ComScan, ContextMenuCategory) {
  ClassesScope scope(LR"(
[HKEY_CLASSES_ROOT\lnkfile\shell\gone\command]
@="C:\\Gone\\l.exe"
[HKEY_CLASSES_ROOT\acmfile\shell\gone\command]
@="C:\\Gone\\a.exe"
[HKEY_CLASSES_ROOT\CLSID\{20D04FE0-3AEA-1069-A2D8-08002B30309D}\shell\manage\command]
@="C:\\Gone\\mmc.exe"
)");
  // lnkfile is excluded by the built-in patterns and acmfile is only counted.
  EXPECT_EQ(Scan({_ContextMenu}),
            (Rows{Row(L"HKCR", L"CLSID\\{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\Shell\\manage", L"", L"C:\\Gone\\mmc.exe",
                      L"key", L"safe", kMissing, L"C:\\Gone\\mmc.exe")}));
  // The finding from the scan above disappears without administrator rights.
  EXPECT_TRUE(Scan({_ContextMenu, _APP}, slNormal, false).empty());
}

}  // namespace
}  // namespace hw::test
