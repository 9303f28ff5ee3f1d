// Category 0's checks and the approved shell extensions of category 7.
#include "ComScanFixture.h"
#include "scanner/checks/CheckKeys.h"
#include "scanner/checks/Checks.h"
#include "scanner/ScannerFacade.h"
#include "scanner/RegScanner.h"

namespace hw::test {
namespace {

// The Part's texts, written out once here so that a changed constant shows.
constexpr TReason kEmptyKeyLower{L"EmptyKey", L"Empty key"};
// Shares its id with kEmptyKeyLower and differs just in the capital K of the text. Rows carry both
// id and text, so a check that reports the wrong one of the two fails its case: an empty server
// key wants the lower-case text, an empty TypeLib or top-level key wants this one.
constexpr TReason kEmptyKey{L"EmptyKey", L"Empty Key"};
constexpr TReason kEmptyHelp{L"EmptyHelpdirctory", L"Empty Help dirctory."};
constexpr TReason kHelpMissing{L"HFileNotExist", L"Help File(Folder) does not exist."};
constexpr TReason kInvalidAppId{L"InvalidAppID", L"The App ID referenced does not exist."};
constexpr TReason kProgId{L"progid", L"Specified program identifier does not exist:"};
constexpr TReason kComSource{L"ComSourceNotExist", L"COM Source does not exist."};
// The two %s stay unfilled in a row. What would fill them is compared separately in the last
// column, as in "D,CD\DVD-ROM" for drive D.
constexpr TReason kComSource1{L"ComSourceNotExist1",
                              L"COM Source does not exist, but drive %s is %s. We recommend you ignore this error."};
constexpr TReason kReferActivex{L"ReferActivex", L"Refers to an invalid Activex/COM entry."};
constexpr TReason kEmptyClsid{L"EmptyCLSID", L"Empty CLSID."};
constexpr TReason kInvalidShellExt{L"InvalidShellExtensions", L"Invalid shell extensions"};
// References to the fixture's constants, since the file type tests compare against the same two
// texts.
const TReason& kMissing = text::FileNotExist;
const TReason& kMissing1 = text::FileNotExist1;

// Exists just in the cases that list it in their files, because RunCases builds a new fake file
// system for each case.
const std::wstring kGoodDll = L"C:\\Windows\\system32\\good.dll";

// The cases also pin the order of the steps. In {C4} the text lists InprocServer32 first, yet
// LocalServer32 is the one reported, and that finding ends the class, so its unlisted AppID gives
// no second row. A missing CodeBase does not end it: {C7} yields the CodeBase row and then the
// AppID row.
TEST_F(ComScan, ClassServers) {
  // The data column holds the path after its arguments are cut: "C:\Gone\srv.exe /automation" is
  // expected as "C:\Gone\srv.exe". The value column stays empty for a server even when the path
  // came from ServerExecutable, as in {C5}; CodeBase and AppID are reported under their own names.
  // Removal is "key" when the tested value stands alone in a server key and "value" when
  // ThreadingModel or another value sits beside it.
  const std::vector<TCheckCase> cases = {
      {"missing DLL, the only value: the whole server key goes",
       LR"([HKEY_CLASSES_ROOT\CLSID\{C1}\InprocServer32]
@="C:\\Gone\\a.dll")",
       {},
       {Row(L"HKCR", L"CLSID\\{C1}\\InprocServer32", L"", L"C:\\Gone\\a.dll", L"key", L"safe", kMissing,
            L"C:\\Gone\\a.dll")}},
      {"missing DLL beside a threading model: only the default value goes",
       LR"([HKEY_CLASSES_ROOT\CLSID\{C2}\InprocServer32]
@="C:\\Gone\\a.dll"
"ThreadingModel"="Apartment")",
       {},
       {Row(L"HKCR", L"CLSID\\{C2}\\InprocServer32", L"", L"C:\\Gone\\a.dll", L"value", L"safe", kMissing,
            L"C:\\Gone\\a.dll")}},
      {"DLL present",
       LR"([HKEY_CLASSES_ROOT\CLSID\{C3}\InprocServer32]
@="C:\\Windows\\system32\\good.dll"
"ThreadingModel"="Both")",
       {kGoodDll},
       {}},
      {"local and in-process server both missing: reported once, the first",
       LR"([HKEY_CLASSES_ROOT\CLSID\{C4}\InprocServer32]
@="C:\\Gone\\a.dll"
[HKEY_CLASSES_ROOT\CLSID\{C4}\LocalServer32]
@="C:\\Gone\\srv.exe /automation"
[HKEY_CLASSES_ROOT\CLSID\{C4}]
"AppID"="{NOT-LISTED}")",
       {},
       {Row(L"HKCR", L"CLSID\\{C4}\\LocalServer32", L"", L"C:\\Gone\\srv.exe", L"key", L"safe", kMissing,
            L"C:\\Gone\\srv.exe")}},
      {"ServerExecutable names a missing program",
       LR"([HKEY_CLASSES_ROOT\CLSID\{C5}\LocalServer32]
"ServerExecutable"="C:\\Gone\\srv2.exe")",
       {},
       {Row(L"HKCR", L"CLSID\\{C5}\\LocalServer32", L"", L"C:\\Gone\\srv2.exe", L"key", L"safe", kMissing,
            L"C:\\Gone\\srv2.exe")}},
      {"server key without values: one empty-key entry",
       LR"([HKEY_CLASSES_ROOT\CLSID\{C6}\InprocServer32])",
       {},
       {Row(L"HKCR", L"CLSID\\{C6}\\InprocServer32", L"", L"", L"key", L"safe", kEmptyKeyLower, L"")}},
      {"a missing CodeBase is reported and the class is still checked on",
       LR"([HKEY_CLASSES_ROOT\CLSID\{C7}]
"AppID"="{GONE}"
[HKEY_CLASSES_ROOT\CLSID\{C7}\InprocServer32]
@="C:\\Windows\\system32\\good.dll"
"CodeBase"="C:\\Gone\\ctl.ocx")",
       {kGoodDll},
       {Row(L"HKCR", L"CLSID\\{C7}\\InprocServer32", L"CodeBase", L"C:\\Gone\\ctl.ocx", L"value", L"safe", kMissing,
            L"C:\\Gone\\ctl.ocx"),
        Row(L"HKCR", L"CLSID\\{C7}", L"AppID", L"{GONE}", L"value", L"safe", kInvalidAppId, L"{GONE}")}},
      {"AppID listed in other letter case",
       LR"([HKEY_CLASSES_ROOT\AppID\{ab-cd}]
[HKEY_CLASSES_ROOT\CLSID\{C8}]
"AppID"="{AB-CD}")",
       {},
       {}},
      {"empty TypeLib key of a class",
       LR"([HKEY_CLASSES_ROOT\CLSID\{C9}]
@="Some class"
[HKEY_CLASSES_ROOT\CLSID\{C9}\TypeLib])",
       {},
       {Row(L"HKCR", L"CLSID\\{C9}\\TypeLib", L"", L"", L"key", L"safe", kEmptyKey, L"")}},
      {"ProgID not registered and no TypeLib: the class, not safe",
       LR"([HKEY_CLASSES_ROOT\CLSID\{C10}\ProgID]
@="Gone.Prog.1")",
       {},
       {Row(L"HKCR", L"CLSID\\{C10}", L"", L"Gone.Prog.1", L"key", L"unsafe", kProgId, L"Gone.Prog.1")}},
      {"ProgID not registered but a TypeLib vouches for the class",
       LR"([HKEY_CLASSES_ROOT\CLSID\{C11}\ProgID]
@="Gone.Prog.1"
[HKEY_CLASSES_ROOT\CLSID\{C11}\TypeLib]
@="{L1}")",
       {},
       {}},
      {"ProgID registered",
       LR"([HKEY_CLASSES_ROOT\Acme.Prog.1]
@="Acme"
[HKEY_CLASSES_ROOT\CLSID\{C12}\ProgID]
@="Acme.Prog.1")",
       {},
       {}},
      // A server on a drive that is unplugged now, or on a CD, is never safe to remove.
      {"server on an absent drive: the drive hint, not safe",
       LR"([HKEY_CLASSES_ROOT\CLSID\{C13}\InprocServer32]
@="Q:\\x.dll")",
       {},
       {Row(L"HKCR", L"CLSID\\{C13}\\InprocServer32", L"", L"Q:\\x.dll", L"key", L"unsafe", kMissing1,
            L"Q,Removable Disk")}},
      {"server on a CD drive: the drive hint, not safe",
       LR"([HKEY_CLASSES_ROOT\CLSID\{C14}\InprocServer32]
@="D:\\x.dll")",
       {},
       {Row(L"HKCR", L"CLSID\\{C14}\\InprocServer32", L"", L"D:\\x.dll", L"key", L"unsafe", kMissing1,
            L"D,CD\\DVD-ROM")}},
  };
  // Calls the check directly at the normal level. The category block itself reaches the class
  // servers at the deep level, as ActiveXLevels shows, so going through Scan here would need
  // another level. The two strings are the AppID list and the class list to search.
  RunCases(_ACTIVEX, [](TRegScanner& s) { CheckClassServers(s, L"AppID", L"CLSID"); }, cases);
}

// An AppID counts as known when either the 32-bit or the native list has it, whatever its letter
// case: {W3} refers to {a2} and is satisfied by the native {A2}. Just {W4}, whose id is in neither
// list, gives a row.
TEST_F(ComScan, ClassServersOfThe32BitView) {
  // The registry text spells the branch Wow6432Node while the rows expect WOW6432Node. Reported
  // keys are thus built from the path the caller passes in, not from the stored name, and lookups
  // must ignore case.
  const std::vector<TCheckCase> cases = {
      {"missing server of a 32-bit class",
       LR"([HKEY_CLASSES_ROOT\Wow6432Node\CLSID\{W1}\InprocServer32]
@="C:\\Gone\\w.dll")",
       {},
       {Row(L"HKCR", L"WOW6432Node\\CLSID\\{W1}\\InprocServer32", L"", L"C:\\Gone\\w.dll", L"key", L"safe", kMissing,
            L"C:\\Gone\\w.dll")}},
      {"AppID of the 32-bit list",
       LR"([HKEY_CLASSES_ROOT\Wow6432Node\AppID\{A1}]
[HKEY_CLASSES_ROOT\Wow6432Node\CLSID\{W2}]
"AppID"="{A1}")",
       {},
       {}},
      {"AppID of the shared native list",
       LR"([HKEY_CLASSES_ROOT\AppID\{A2}]
[HKEY_CLASSES_ROOT\Wow6432Node\CLSID\{W3}]
"AppID"="{a2}")",
       {},
       {}},
      {"AppID listed nowhere",
       LR"([HKEY_CLASSES_ROOT\Wow6432Node\CLSID\{W4}]
"AppID"="{A3}")",
       {},
       {Row(L"HKCR", L"WOW6432Node\\CLSID\\{W4}", L"AppID", L"{A3}", L"value", L"safe", kInvalidAppId, L"{A3}")}},
  };
  // The native AppID list is not passed in, so the {W3} case holds only if the check consults that
  // list on its own for a 32-bit class.
  RunCases(_ACTIVEX, [](TRegScanner& s) { CheckClassServers(s, L"WOW6432Node\\AppID", L"WOW6432Node\\CLSID"); },
           cases);
}

// A library sits at TypeLib\{id}\version\language\platform, with HELPDIR and FLAGS beside the
// language keys. Those two must not be taken for languages: the HELPDIR of {L2} gives one row, and
// the "0" in the FLAGS of {L3} is not tested as a file name. The version filter looks at the first
// and last character, so 1.0 and 2.1 pass, a.1 fails at its start and 1.x at its end.
TEST_F(ComScan, TypeLibs) {
  // Each finding here removes a whole key, never a single value. Folders go into the files list in
  // the same way as files, which is how C:\Help exists for {L3}.
  const std::vector<TCheckCase> cases = {
      {"HELPDIR without values",
       LR"([HKEY_CLASSES_ROOT\TypeLib\{L1}\1.0\HELPDIR])",
       {},
       {Row(L"HKCR", L"TypeLib\\{L1}\\1.0\\HELPDIR", L"", L"", L"key", L"safe", kEmptyHelp, L"")}},
      {"HELPDIR names a missing folder: reported once, not again as a COM source",
       LR"([HKEY_CLASSES_ROOT\TypeLib\{L2}\1.0\HELPDIR]
@="C:\\Gone\\help")",
       {},
       {Row(L"HKCR", L"TypeLib\\{L2}\\1.0\\HELPDIR", L"", L"C:\\Gone\\help", L"key", L"safe", kHelpMissing,
            L"C:\\Gone\\help")}},
      {"HELPDIR and library present",
       LR"([HKEY_CLASSES_ROOT\TypeLib\{L3}\1.0]
@="Acme 1.0 Type Library"
[HKEY_CLASSES_ROOT\TypeLib\{L3}\1.0\HELPDIR]
@="C:\\Help"
[HKEY_CLASSES_ROOT\TypeLib\{L3}\1.0\FLAGS]
@="0"
[HKEY_CLASSES_ROOT\TypeLib\{L3}\1.0\0\win64]
@="C:\\Windows\\system32\\good.dll")",
       {L"C:\\Help", kGoodDll},
       {}},
      {"library file missing",
       LR"([HKEY_CLASSES_ROOT\TypeLib\{L4}\1.0\0\win32]
@="C:\\Gone\\lib.tlb")",
       {},
       {Row(L"HKCR", L"TypeLib\\{L4}\\1.0\\0\\win32", L"", L"C:\\Gone\\lib.tlb", L"key", L"safe", kComSource, L"C:\\Gone\\lib.tlb")}},
      {"library on a CD drive: not safe, with the drive hint",
       LR"([HKEY_CLASSES_ROOT\TypeLib\{L5}\2.1\0\win32]
@="D:\\lib.tlb")",
       {},
       {Row(L"HKCR", L"TypeLib\\{L5}\\2.1\\0\\win32", L"", L"D:\\lib.tlb", L"key", L"unsafe", kComSource1,
            L"D,CD\\DVD-ROM")}},
      {"library on an absent drive: not safe, unlike a class server",
       LR"([HKEY_CLASSES_ROOT\TypeLib\{L6}\1.0\409\win32]
@="Q:\\lib.tlb")",
       {},
       {Row(L"HKCR", L"TypeLib\\{L6}\\1.0\\409\\win32", L"", L"Q:\\lib.tlb", L"key", L"unsafe", kComSource1,
            L"Q,Removable Disk")}},
      {"versions that do not start and end with a digit are not searched",
       LR"([HKEY_CLASSES_ROOT\TypeLib\{L7}\a.1\0\win32]
@="C:\\Gone\\a.tlb"
[HKEY_CLASSES_ROOT\TypeLib\{L7}\1.x\0\win32]
@="C:\\Gone\\b.tlb")",
       {},
       {}},
  };
  RunCases(_ACTIVEX, [](TRegScanner& s) { CheckTypeLibs(s); }, cases);
}

// An interface refers to other entries through its proxy stub class, type library and base
// interface. A reference is good if its target is registered in any letter case, {p1} finding
// {P1}, and a class may be registered in the 32-bit view alone. A broken reference costs the
// interface just that value, not its key.
TEST_F(ComScan, Interfaces) {
  // Expected in both the data and the parameters column. In the {I2} case the registry holds the
  // id without braces, so the row proves that the completed form is reported and not the raw
  // value.
  const std::wstring unknown = L"{99999999-0000-0000-0000-000000000001}";
  const std::vector<TCheckCase> cases = {
      {"proxy stub class not registered",
       LR"([HKEY_CLASSES_ROOT\Interface\{I1}\ProxyStubClsid32]
@="{99999999-0000-0000-0000-000000000001}")",
       {},
       {Row(L"HKCR", L"Interface\\{I1}\\ProxyStubClsid32", L"", unknown, L"value", L"safe", kReferActivex, unknown)}},
      {"type library id without braces gets them",
       LR"([HKEY_CLASSES_ROOT\Interface\{I2}\TypeLib]
@="99999999-0000-0000-0000-000000000001")",
       {},
       {Row(L"HKCR", L"Interface\\{I2}\\TypeLib", L"", unknown, L"value", L"safe", kReferActivex, unknown)}},
      {"registered class, type library, base interface",
       LR"([HKEY_CLASSES_ROOT\CLSID\{P1}]
[HKEY_CLASSES_ROOT\TypeLib\{T1}]
[HKEY_CLASSES_ROOT\Interface\{B1}]
[HKEY_CLASSES_ROOT\Interface\{I3}\ProxyStubClsid32]
@="{p1}"
[HKEY_CLASSES_ROOT\Interface\{I3}\TypeLib]
@="{T1}"
[HKEY_CLASSES_ROOT\Interface\{I3}\BaseInterface]
@="{B1}")",
       {},
       {}},
      {"class registered only in the 32-bit view",
       LR"([HKEY_CLASSES_ROOT\Wow6432Node\CLSID\{P2}]
[HKEY_CLASSES_ROOT\Interface\{I4}\ProxyStubClsid]
@="{P2}")",
       {},
       {}},
      {"the IUnknown name is never reported",
       LR"([HKEY_CLASSES_ROOT\Interface\{I5}\ProxyStubClsid32]
@="IUnknown"
[HKEY_CLASSES_ROOT\Interface\{I5}\BaseInterface]
@="{IUnknown}")",
       {},
       {}},
  };
  RunCases(_ACTIVEX, [](TRegScanner& s) { CheckInterfaces(s); }, cases);
}

// Removing a key takes its whole subtree along, so an empty parent must hide its empty children.
// EmptyProg exists just because its CLSID sub-key does, and the parent alone is reported. Prog2
// has a default value, so there the CLSID key is the finding.
TEST_F(ComScan, ClassRoot) {
  // For a program below a class the data column keeps the full command line, quotes and "%1"
  // included, while the parameters hold just the extracted path. Removal is "value" here, in
  // contrast to the file type checks, which remove the key for the same kind of command. In the
  // last case each path is missing on purpose, so walking any of those branches would add a row.
  const std::vector<TCheckCase> cases = {
      {"empty top-level key: one entry, its empty CLSID goes with it",
       LR"([HKEY_CLASSES_ROOT\EmptyProg\CLSID])",
       {},
       {Row(L"HKCR", L"EmptyProg", L"", L"", L"key", L"safe", kEmptyKey, L"")}},
      {"empty CLSID key of a class",
       LR"([HKEY_CLASSES_ROOT\Prog2]
@="Prog"
[HKEY_CLASSES_ROOT\Prog2\CLSID])",
       {},
       {Row(L"HKCR", L"Prog2\\CLSID", L"", L"", L"key", L"safe", kEmptyClsid, L"")}},
      {"CLSID key with its class id",
       LR"([HKEY_CLASSES_ROOT\Prog3\CLSID]
@="{X}")",
       {},
       {}},
      {"a value anywhere below a class names a missing program",
       LR"([HKEY_CLASSES_ROOT\Prog4\shell\open\command]
@="\"C:\\Gone\\p.exe\" \"%1\"")",
       {},
       {Row(L"HKCR", L"Prog4\\shell\\open\\command", L"", L"\"C:\\Gone\\p.exe\" \"%1\"", L"value", L"safe", kMissing,
            L"C:\\Gone\\p.exe")}},
      {"a missing program on a CD drive",
       LR"([HKEY_CLASSES_ROOT\Prog5\DefaultIcon]
@="D:\\app\\p.ico")",
       {},
       {Row(L"HKCR", L"Prog5\\DefaultIcon", L"", L"D:\\app\\p.ico", L"value", L"unsafe", kMissing1,
            L"D,CD\\DVD-ROM")}},
      {"CLSID, TypeLib, Interface and Wow6432Node are not walked, excluded keys neither; the 32-bit class "
       "list is no empty class reference",
       LR"([HKEY_CLASSES_ROOT\Wow6432Node\CLSID]
[HKEY_CLASSES_ROOT\CLSID\{X}\InprocServer32]
@="C:\\Gone\\a.dll"
[HKEY_CLASSES_ROOT\TypeLib\{L}\1.0\0\win32]
@="C:\\Gone\\a.tlb"
[HKEY_CLASSES_ROOT\Interface\{I}]
@="C:\\Gone\\i.dll"
[HKEY_CLASSES_ROOT\Wow6432Node\Prog]
@="C:\\Gone\\w.exe"
[HKEY_CLASSES_ROOT\Local Settings\Software]
"v"="C:\\Gone\\ls.exe")",
       {},
       {}},
  };
  // The hive is a parameter and this table covers HKCR. Class keys of another profile, where the
  // walk starts below its SID, are tested through the whole category further down.
  RunCases(_ACTIVEX, [](TRegScanner& s) { CheckClassRoot(s, ClassesHive()); }, cases);
}

// Here the class id is the name of the value and the data is just a description. A row therefore
// has {DEAD} in the value column and "Dead Ext" in both the data and the parameters. One
// registration in either view is enough, and {n1} matches {N1}.
TEST_F(ComScan, ApprovedShellExtensions) {
  // The registry text writes this path out in full while the check and the row use the constant.
  // If the constant changed, the check would look elsewhere and the first case would fail for want
  // of its row.
  const std::wstring approved = std::wstring(keys::kApprovedShellExt);
  const std::vector<TCheckCase> cases = {
      {"class not registered in either view",
       LR"([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Shell Extensions\Approved]
"{DEAD}"="Dead Ext")",
       {},
       {Row(L"HKLM", approved, L"{DEAD}", L"Dead Ext", L"value", L"safe", kInvalidShellExt, L"Dead Ext")}},
      {"class registered natively or only in the 32-bit view",
       LR"([HKEY_CLASSES_ROOT\CLSID\{N1}]
[HKEY_CLASSES_ROOT\Wow6432Node\CLSID\{N2}]
[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Shell Extensions\Approved]
"{n1}"="Native"
"{N2}"="Thirty-two")",
       {},
       {}},
  };
  RunCases(_SharedDLL, [&](TRegScanner& s) { CheckApprovedShellExt(s, approved); }, cases);
}

// The category blocks: order, levels, administrator rule, other profiles.

constexpr const wchar_t* kLevels = LR"(
[HKEY_CLASSES_ROOT\CLSID\{S1}\InprocServer32]
@="C:\\Gone\\s1.dll"
[HKEY_CLASSES_ROOT\CLSID\{S2}\ProgID]
@="Gone.Prog"
[HKEY_CLASSES_ROOT\OnCd\shell\open\command]
@="D:\\setup.exe"
[HKEY_CLASSES_ROOT\Plain\shell\open\command]
@="C:\\Gone\\plain.exe"
)";

// Shortens each row to "reason key safety", so that the level tests can compare whole scans in
// order. A row starting "HKCR|CLSID\{S2}||Gone.Prog|key|unsafe|progid|" becomes "progid CLSID\{S2}
// unsafe". This relies on the fields before the reason id containing no bar of their own.
std::vector<std::wstring> ReasonsAndKeys(const Rows& rows) {
  std::vector<std::wstring> out;
  for (const auto& r : rows) {
    // root|key|value|data|removal|safety|reason ...
    std::vector<std::wstring> f;
    std::size_t start = 0;
    // Seven fields reach as far as the reason id, the last one needed. Row joins nine parts, so a
    // bar follows each of these seven and find succeeds. With fewer bars, npos + 1 would wrap to 0
    // and the loop would read the row from its start again.
    for (int i = 0; i < 7; ++i) {
      const std::size_t bar = r.find(L'|', start);
      // The second argument is a length, not an end position. Two bars in a row give an empty
      // field, which keeps the later indexes right when the value name is empty.
      f.push_back(r.substr(start, bar - start));
      start = bar + 1;
    }
    out.push_back(f[6] + L" " + f[1] + L" " + f[5]);
  }
  return out;
}

// The same four findings are scanned at three levels. Normal reports the two below ordinary class
// keys, deep puts the two from the class list in front of them, and safe leaves only the entry
// marked safe.
TEST_F(ComScan, ActiveXLevels) {
  // Must outlive each scan below. No files are added, so the empty file system from SetUp applies:
  // the C: paths are missing and D: is a CD drive.
  ClassesScope scope(kLevels);
  EXPECT_EQ(ReasonsAndKeys(Scan({_ACTIVEX}, slNormal)),
            (std::vector<std::wstring>{L"FileNotExist1 OnCd\\shell\\open\\command unsafe",
                                       L"FileNotExist Plain\\shell\\open\\command safe"}));
  EXPECT_EQ(ReasonsAndKeys(Scan({_ACTIVEX}, slDeep)),
            (std::vector<std::wstring>{L"FileNotExist CLSID\\{S1}\\InprocServer32 safe", L"progid CLSID\\{S2} unsafe",
                                       L"FileNotExist1 OnCd\\shell\\open\\command unsafe",
                                       L"FileNotExist Plain\\shell\\open\\command safe"}));
  // {S1} is marked safe in the deep scan and still does not appear here, so this level skips the
  // class list as well as dropping the unsafe OnCd entry.
  EXPECT_EQ(ReasonsAndKeys(Scan({_ACTIVEX}, slSafe)),
            (std::vector<std::wstring>{L"FileNotExist Plain\\shell\\open\\command safe"}));
  // Looks at the entries of the slSafe scan just above, because Scan clears the results before it
  // runs. After the next line the list is empty and this loop would test nothing.
  for (const auto& d : results) EXPECT_EQ(d.ScanSection, _ACTIVEX);
  EXPECT_TRUE(Scan({_ACTIVEX}, slDeep, false).empty());   // administrator only
}

// The walk covers Software\Classes and nothing beside it, so the missing program under
// Software\Acme gives no row. The %SystemRoot% path in bobenv gives none either, although no
// gone.dll exists. The value "x" keeps bobcls from being empty, which leaves its CLSID key as the
// finding.
TEST_F(ComScan, OtherProfileClassesWalkFromSoftwareClasses) {
  // The registry text below repeats this SID literally, so the two must be changed together.
  const std::wstring sid = L"S-1-5-21-1-2-3-1002";
  ClassesScope scope(LR"(
[HKEY_USERS\S-1-5-21-1-2-3-1002\Software\Classes\bobprog\shell\open\command]
@="C:\\Gone\\bob.exe"
[HKEY_USERS\S-1-5-21-1-2-3-1002\Software\Classes\bobenv]
"Icon"="%SystemRoot%\\gone.dll"
[HKEY_USERS\S-1-5-21-1-2-3-1002\Software\Classes\bobempty]
[HKEY_USERS\S-1-5-21-1-2-3-1002\Software\Classes\bobcls\CLSID]
[HKEY_USERS\S-1-5-21-1-2-3-1002\Software\Classes\bobcls]
"x"="1"
[HKEY_USERS\S-1-5-21-1-2-3-1002\Software\Acme]
"Exe"="C:\\Gone\\acme.exe"
)");
  // Has to be in place before the scan. Its SID matches the loaded branch, and its name is what
  // the rows expect in their user column.
  UserList().push_back(TUserInfo{false, L"bob", sid, L"C:\\Users\\bob", true});
  const std::wstring classes = sid + L"\\Software\\Classes\\";
  // The expected order is alphabetical by key name, not the order of the registry text, where
  // bobprog comes first.
  EXPECT_EQ(Scan({_ACTIVEX}),
            (Rows{Row(L"HKU", classes + L"bobcls\\CLSID", L"", L"", L"key", L"safe", kEmptyClsid, L"", L"bob"),
                  Row(L"HKU", classes + L"bobempty", L"", L"", L"key", L"safe", kEmptyKey, L"", L"bob"),
                  Row(L"HKU", classes + L"bobprog\\shell\\open\\command", L"", L"C:\\Gone\\bob.exe", L"value", L"safe",
                      kMissing, L"C:\\Gone\\bob.exe", L"bob")}));
}

// None of the four listed classes is registered, so without the exclusions there would be four
// rows. The two excluded ids are written out in the text, and the remaining two prove that both
// the native and the 32-bit list are read.
TEST_F(ComScan, SharedDllCategoryExcludesTwoExtensionsWhileItRuns) {
  ClassesScope scope(LR"(
[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Shell Extensions\Approved]
"{E6FB5E20-DE35-11CF-9C87-00AA005127ED}"="Excluded one"
"{0f8604a5-4ece-4de1-ba7d-cf10f8aa4f48}"="Excluded two"
"{GONE1}"="Gone one"
[HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Shell Extensions\Approved]
"{GONE2}"="Gone two"
)");
  // Set up by hand instead of through Scan, whose scanner is local and gone on return, because the
  // exclusion list has to be read after the run.
  TRegScanner s;
  Capture(s);
  s.SetIsAdmin(true);
  s.AddScanType(_SharedDLL);
  s.Execute();
  std::vector<std::wstring> found;
  // The value name tells the two findings apart; the reason id shows that they come from the shell
  // extension check.
  for (const auto& d : results) found.push_back(d.RegData.value + L"|" + d.StranSection);
  // The native list is expected before the 32-bit one.
  EXPECT_EQ(found, (std::vector<std::wstring>{L"{GONE1}|InvalidShellExtensions", L"{GONE2}|InvalidShellExtensions"}));
  // The two extra exclusions must be gone once the category ends, or they would stay in force for
  // whatever the same scanner runs next.
  EXPECT_EQ(s.Excluded(), BuiltInExclusions());
}

}  // namespace
}  // namespace hw::test
