#include <random>
#include <regex>

#include "ScanFixture.h"
#include "registry/OrvaRegistry.h"
#include "scanner/FileRefs.h"
#include "shell/Codec.h"
#include "shell/Regex.h"
#include "shell/Text.h"

namespace hw::test {
namespace {

class FileRefs : public ScanFixture {
 protected:
  void SetUp() override {
    ScanFixture::SetUp();
    sys->knownFolders[L"{905E63B6-C1BF-494E-B29C-65B732D3D21A}"] = L"C:\\Program Files";
    sys->knownFolders[L"{7C5A40EF-A0FB-4BFC-874A-C0F2E0B9FA8E}"] = L"C:\\Program Files (x86)";
    CreateEnvironmentStrings();
  }
};

struct RefCase {
  const wchar_t* text;
  bool expand;
  const wchar_t* expected;
  const wchar_t* existing = nullptr;   // a file that exists for this case
};

TEST_F(FileRefs, ExtractFileRefExamples) {
  const RefCase cases[] = {
      // A quoted program path followed by a switch.
      {L"\"C:\\Program Files\\App\\app.exe\" /min", true, L"C:\\Program Files\\App\\app.exe"},
      // rundll32 with a DLL and an entry point, the DLL missing and present.
      {L"C:\\Windows\\System32\\rundll32.exe C:\\Windows\\System32\\shell32.dll,Control_RunDLL", true,
       L"C:\\Windows\\System32\\shell32.dll"},
      {L"C:\\Windows\\System32\\rundll32.exe C:\\Windows\\System32\\shell32.dll,Control_RunDLL", true,
       L"C:\\Windows\\System32\\shell32.dll", L"C:\\Windows\\System32\\shell32.dll"},
      // A resource reference: expanded, or not checked at all.
      {L"@%SystemRoot%\\system32\\shell32.dll,-21787", true, L"C:\\Windows\\system32\\shell32.dll"},
      {L"@%SystemRoot%\\system32\\shell32.dll,-21787", false, L""},
      {L"\\??\\C:\\Windows\\system32\\drivers\\x.sys", true, L"C:\\Windows\\system32\\drivers\\x.sys"},
      {L"file:///C:/Docs/a.htm", true, L"C:\\Docs\\a.htm"},
      // Lists: two paths give nothing, one path with a trailing separator gives the path.
      {L"C:\\a\\x.dll;C:\\b\\y.dll", true, L""},
      {L"C:\\a\\x.dll;", true, L"C:\\a\\x.dll"},
      // Drives: Z: and network shares are never checked; an absent drive letter is.
      {L"Z:\\share\\a.exe", true, L""},
      {L"\\\\server\\share\\a.exe", true, L""},
      {L"Q:\\Tools\\a.exe", true, L"Q:\\Tools\\a.exe"},
      {L"D:\\setup.exe", true, L"D:\\setup.exe"},
      // Three or more quote characters: not a single path.
      {L"C:\\App\\a.exe \"one\" \"", true, L""},
      {L"'C:\\App\\b.exe' -x", true, L"C:\\App\\b.exe"},
      // Service-host command lines, NT device paths, odd endings.
      {L"%SystemRoot%\\system32\\svchost -k netsvcs", true, L""},
      {L"\\Device\\HarddiskVolume1\\Windows\\x.dll", true, L"C:\\Windows\\x.dll"},
      {L"C:\\Folder\\1", true, L""},
      {L"C:\\", true, L""},
      {L"C:\\Tools\\app.exe -silent", true, L"C:\\Tools\\app.exe"},
      {L"C:\\Tools\\app.exe /S", true, L"C:\\Tools\\app.exe"},
      {L"C:\\Tools\\x.exe\\y.dll", true, L""},
      {L"C:\\Data\\icon.ico,3", true, L"C:\\Data\\icon.ico"},
      {L"C:\\Data\\a\r\nb", true, L""},
      {L"hello world", true, L""},
      {L"C:\\\\Double\\\\app.exe", true, L"C:\\Double\\app.exe"},
  };
  for (const RefCase& c : cases) {
    auto fake = std::make_shared<FakeSystem>();
    fake->SetDrive(L'D', 5);
    if (c.existing) fake->AddFile(c.existing);
    SetSystem(fake);
    EXPECT_EQ(ExtractFileRef(c.text, c.expand), c.expected) << Narrow(c.text);
  }
}

TEST_F(FileRefs, ExistenceFallbacks) {
  sys->AddFile(L"C:\\Program Files (x86)\\App\\a.exe");
  sys->AddFile(L"C:\\Program Files\\Other\\b.exe");
  sys->AddFile(L"C:\\Windows\\notepad.exe");
  sys->SetFileError(L"C:\\Secret\\c.exe", 5);
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"C:\\Program Files\\App\\a.exe", true},
      {L"C:\\Program Files (x86)\\Other\\b.exe", true},
      {L"C:\\Windows\\notepad", true},          // ".exe" appended
      {L"C:\\Secret\\c.exe", true},             // access denied counts as existing
      {L"C:\\Program Files\\App\\zz.exe", false},
      {L"C:\\Windows\\notepad.txt", false},
  };
  for (auto [path, exists] : cases) EXPECT_EQ(FileExistsEx(path), exists) << Narrow(path);
  EXPECT_FALSE(FileExistsWow(L"C:\\Secret\\c.exe"));   // a plain test: denied is missing
  EXPECT_TRUE(FileExistsWow(L"C:\\Windows\\notepad"));
}

// A 64-bit process sees the native System32; what 32-bit programs wrote
// about System32 means SysWOW64, and their Sysnative means System32.
TEST_F(FileRefs, ThirtyTwoBitSystemFolderFromA64BitProcess) {
  sys->AddFile(L"C:\\Windows\\SysWOW64\\only32.dll");
  sys->AddFile(L"C:\\Windows\\SysWOW64\\spool\\drivers\\p.dll");
  sys->AddFile(L"C:\\Windows\\SysWOW64\\drivers\\etc\\hosts");
  sys->AddFile(L"C:\\Windows\\SysWOW64\\catroot2x\\c.dll");
  sys->AddFile(L"C:\\Windows\\System32\\native.dll");
  struct Case {
    const wchar_t* path;
    bool in64BitProcess, in32BitProcess;
  };
  const Case cases[] = {
      {L"C:\\Windows\\System32\\only32.dll", true, false},
      {L"c:\\windows\\system32\\ONLY32.DLL", true, false},
      {L"C:\\Windows\\Sysnative\\native.dll", true, false},
      {L"C:\\Windows\\System32\\native.dll", true, true},
      // Folders Windows does not redirect stay where they are.
      {L"C:\\Windows\\System32\\spool\\drivers\\p.dll", false, false},
      {L"C:\\Windows\\System32\\drivers\\etc\\hosts", false, false},
      {L"C:\\Windows\\System32\\catroot2x\\c.dll", true, false},   // only whole folder names count
      {L"C:\\Windows\\System32\\gone.dll", false, false},
  };
  for (bool is64 : {true, false}) {
    SystemFlags f = Flags();
    f.is64BitProcess = is64;
    SetFlags(f);
    for (const Case& c : cases)
      EXPECT_EQ(FileExistsEx(c.path), is64 ? c.in64BitProcess : c.in32BitProcess) << Narrow(c.path) << " " << is64;
  }
}

TEST_F(FileRefs, DriveClassification) {
  sys->SetDrive(L'N', 4);   // network
  const std::pair<const wchar_t*, std::wstring_view> cases[] = {
      {L"C:", kDriveHard},        {L"C:\\", kDriveHard},     {L"e:\\", kDriveHard},
      {L"D:\\", kDriveCd},        {L"Q:", kDriveRemovable},  {L"N:\\", kDriveUnknown},
      {L"C:\\x", kDriveUnknown},  {L"1:\\", kDriveUnknown},  {L"", kDriveUnknown},
      {L"C", kDriveUnknown},
  };
  for (auto [drive, text] : cases) EXPECT_EQ(DriveTypeText(drive), text) << Narrow(drive);
  // Inside the extraction, only C to Z count: an absent A: or B: gives nothing.
  EXPECT_EQ(ExtractFileRef(L"B:\\a\\b.exe", true), L"");
  EXPECT_EQ(DriveTypeText(L"B:\\"), kDriveRemovable);
}

TEST_F(FileRefs, EnvironmentTable) {
  TEnvironmentStrings& env = *EnvironmentStrings();
  // The Program Files names lose " (x86)" when stored, and wow picks the twin.
  EXPECT_EQ(env.ExpandPath(L"%ProgramFiles%\\App\\a.exe", false), L"C:\\Program Files\\App\\a.exe");
  EXPECT_EQ(env.ExpandPath(L"%ProgramFiles%\\App\\a.exe", true), L"C:\\Program Files (x86)\\App\\a.exe");
  EXPECT_EQ(env.ExpandPath(L"%ProgramFiles(x86)%\\A", false), L"C:\\Program Files (x86)\\A");
  // Only the first variable is expanded, every occurrence of it, ignoring case.
  EXPECT_EQ(env.ExpandPath(L"%windir%\\a;%WINDIR%\\b;%TEMP%", false), L"C:\\Windows\\a;C:\\Windows\\b;%TEMP%");
  EXPECT_EQ(env.ExpandPath(L"%Unknown%\\x", false), L"%Unknown%\\x");
  EXPECT_EQ(env.Lookup(L"local_appdata_low"), L"C:\\Users\\User\\AppData\\LocalLow");
  ClearEnvironmentStrings();
  EXPECT_EQ(ExpandPath(L"%windir%\\x"), L"%windir%\\x");
}

TEST_F(FileRefs, HelperTable) {
  EXPECT_EQ(UnquotePath(L"  \"C:\\a b\\c.exe\" -x "), L"C:\\a b\\c.exe");
  EXPECT_EQ(UnquotePath(L"'C:\\a'"), L"C:\\a");
  EXPECT_EQ(UnquotePath(L"C:\\a\" b\" c\""), L"");
  EXPECT_EQ(TrimCharAtEnds(L" ;C:\\a; ", L';'), L"C:\\a");
  EXPECT_EQ(TrimCharAtEnds(L";", L';'), L"");
  EXPECT_TRUE(StartsWithDrive(L"c:\\x"));
  EXPECT_FALSE(StartsWithDrive(L"c:/x"));
  EXPECT_EQ(DosPathFromDevicePath(L"\\Device\\HarddiskVolume9\\x.dll"), L"\\Device\\HarddiskVolume9\\x.dll");
}

// The hand-written matchers behind ExtractPathByPattern, LooksLikeDrivePath
// and HasNoBadPathChars against the same rules written as regular
// expressions. The path patterns read as ordinary greedy expressions (a lazy
// "\w*" would stop at "C:\a\b."), so the oracle is the standard library's
// greedy engine, not the program's lazy one.
bool GreedyGroup(const wchar_t* pattern, const std::wstring& text, std::wstring& group) {
  std::wsmatch m;
  if (!std::regex_search(text, m, std::wregex(pattern))) return false;
  group = m[1].str();
  return true;
}

std::wstring PatternOracle(const std::wstring& text) {
  const std::wstring lower = ToLower(text);
  auto ext = [](const std::wstring& s) {
    const std::size_t p = s.find_last_of(L".\\:");
    return (p == std::wstring::npos || s[p] != L'.') ? std::wstring() : s.substr(p);
  };
  auto hasAny = [](const std::wstring& s, const wchar_t* set) { return s.find_first_of(set) != std::wstring::npos; };
  std::wstring g;
  if (GreedyGroup(L"([A-Za-z]:\\\\[^/:\\*\\?<>\\|]+\\.\\w{3})$", text, g)) {
    const std::wstring e = ToLower(ext(text));
    const bool usable = e == L".dll" || e == L".exe" ||
                        !(lower.find(L".dll") != std::wstring::npos || lower.find(L".exe") != std::wstring::npos);
    if (usable && !hasAny(g, L"/*?<>|^\"")) return g;
  }
  const std::wstring t = Trim(text);
  const std::wstring e = ext(t);
  const std::wstring tl = ToLower(t);
  if ((e.empty() || !hasAny(e, L"/*?<>|-%^;,\\\" ")) && !hasAny(t, L"/*?<>|^\"") &&
      !(tl.find(L".exe") != std::wstring::npos && tl.find(L".dll") != std::wstring::npos) && e.size() == 4)
    return t;
  GreedyGroup(L"([A-Za-z]:\\\\[^/:\\*\\?<>\\|]+\\.\\w*)[ |\\/\\,\\;\\\\]?", text, g);
  return g;
}

TEST(FilePatterns, MatchTheExpressionRules) {
  std::vector<std::wstring> corpus = {
      L"C:\\a\\b.exe",          L"x C:\\a\\b.exe",        L"C:\\a\\b.exe /s",     L"C:\\a.b\\c",
      L"C:\\a\\b.dll,1",        L"C:\\a\\b.txt",          L"C:\\a\\b.exe.txt",    L"D:\\x\\y.exe E:\\z.dll",
      L"C:\\a|b\\c.exe",        L"C:\\",                  L"C:\\.exe",            L"C:\\a\\b.e",
      L"  C:\\a\\b.ini  ",      L"a:\\b:\\c.dll",         L"C:\\a b\\c d.exe -x", L"C:\\a\\b.exe\\c.dll",
  };
  std::mt19937 rng(7);
  const std::wstring alphabet = L"Cd:\\\\.aexdl /,;|*\"-_1";
  for (int i = 0; i < 3000; ++i) {
    std::wstring s;
    const int n = static_cast<int>(rng() % 18);
    for (int k = 0; k < n; ++k) s += alphabet[rng() % alphabet.size()];
    corpus.push_back(s);
  }
  for (const auto& text : corpus) {
    EXPECT_EQ(ExtractPathByPattern(text), PatternOracle(text)) << Narrow(text);
    const std::wstring t = Trim(text);
    EXPECT_EQ(LooksLikeDrivePath(text), !t.empty() && RegexMatches(L"[A-Za-z]:\\\\[^/:\\*\\?<>\\|]", t))
        << Narrow(text);
    EXPECT_EQ(HasNoBadPathChars(text), !t.empty() && !RegexMatches(L"[\\/\\*\\?\"<>\\|\\^]", t)) << Narrow(text);
  }
}

TEST_F(FileRefs, EachPathAskedOncePerScan) {
  TFileTestCache cache;
  const std::size_t before = sys->FileQueries();
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(FileExistsEx(L"C:\\Gone\\a.dll"));
    EXPECT_FALSE(FileExistsEx(L"c:\\gone\\A.DLL"));
  }
  EXPECT_EQ(sys->FileQueries() - before, 1u);
  sys->AddFile(L"C:\\Gone\\a.dll");   // answers hold for the scan's duration
  EXPECT_FALSE(FileExistsEx(L"C:\\Gone\\a.dll"));
}

TEST_F(FileRefs, CachedAnswersKeepThePlainTestApartFromTheVariants) {
  // "tool" exists only as "tool.exe": FileExistsEx finds it through the
  // program extensions, the plain test of the same path does not, in
  // either order and however often each is asked.
  sys->AddFile(L"C:\\Apps\\tool.exe");
  TFileTestCache cache;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(FileExistsEx(L"C:\\Apps\\tool"));
    EXPECT_TRUE(FileExistsEx(L"c:\\APPS\\TOOL"));
    EXPECT_FALSE(PathExistsOrDenied(L"C:\\Apps\\tool"));
  }
  EXPECT_FALSE(PathExistsOrDenied(L"C:\\Apps\\other"));
  EXPECT_FALSE(FileExistsEx(L"C:\\Apps\\other"));
  EXPECT_TRUE(PathExistsOrDenied(L"C:\\Apps\\tool.exe"));
  EXPECT_TRUE(FileExistsEx(L"C:\\Apps\\tool.exe"));
}

TEST_F(FileRefs, ValuesThatCannotNameAFileAreToldFromTheirBytes) {
  // Whatever the pre-check turns away, the extraction of the value's text
  // finds nothing in either; what it lets through is a candidate.
  struct Case {
    std::uint32_t type;
    Bytes bytes;
    bool candidate;
  };
  auto text = [](std::wstring_view t) { return ToUtf16Le(t, true); };
  const Case cases[] = {
      {regtype::Sz, text(L"C:\\Program Files\\Gone\\a.exe"), true},
      {regtype::Sz, text(L"\"C:\\Gone\\b.exe\" /min"), true},
      {regtype::ExpandSz, text(L"%ProgramFiles%\\Gone\\c.dll"), true},
      {regtype::Sz, text(L"\\Device\\HarddiskVolume9\\Gone\\d.sys"), true},
      {regtype::Sz, text(L"Apartment"), false},
      {regtype::Sz, text(L"10,10,640,480"), false},
      {regtype::Sz, text(L"Vendor.Type12"), false},
      {regtype::Sz, {}, false},
      // The text ends at its first NUL: what follows it is never looked at.
      {regtype::Sz, text(std::wstring(L"abcd\0C:\\Gone\\e.exe", 18)), false},
      // A unit whose low byte is a colon or a NUL is neither.
      {regtype::Sz, Bytes{0x00, 0x3A, 0x00, 0x5C, 0x00, 0x25, 0x00, 0x00}, false},
      {regtype::Sz, Bytes{0x3D, 0xD8, 0x00, 0xDE, 'C', 0, ':', 0, '\\', 0, 'f', 0}, true},
      // Odd length: the last byte is no unit.
      {regtype::Sz, Bytes{'a', 0, 'b', 0, ':'}, false},
      // Other types render as numbers or bytes, whatever they hold.
      {regtype::Dword, Bytes{':', 0, '\\', 0}, false},
      {regtype::Qword, Bytes{':', 0, '\\', 0, '%', 0, 0, 0}, false},
      {regtype::Binary, text(L"C:\\Gone\\g.exe"), false},
      {regtype::MultiSz, text(L"C:\\Gone\\h.exe"), false},
      {regtype::Link, text(L"C:\\Gone\\i.exe"), false},
      {regtype::None, text(L"C:\\Gone\\j.exe"), false},
  };
  TFileTestCache cache;
  for (const Case& c : cases) {
    const std::wstring rendered = RenderValueText(c.type, c.bytes.data(), c.bytes.size(), false);
    EXPECT_EQ(MayNameFile(c.type, c.bytes.data(), c.bytes.size()), c.candidate) << Narrow(rendered);
    if (!c.candidate) {
      EXPECT_EQ(ExtractFileRef(rendered, true), L"") << Narrow(rendered);
      EXPECT_EQ(ExtractFileRef(rendered, false), L"") << Narrow(rendered);
    }
  }
}

}  // namespace
}  // namespace hw::test
