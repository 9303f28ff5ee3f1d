// History lists: every entry is reported, item-id lists through the shell port.
#include "SysScan.h"
#include "scanner/ShellItemPort.h"
#include "shell/Codec.h"

namespace hw::test {
namespace {

const RegHandle HKCU = HKEY_CURRENT_USER_;
// A macro and not a constant, so that the compiler can join it with the literals beside it. It
// ends in a backslash, so the subkey name follows directly.
#define EXPLORER L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
// Fills in what the history entries of the current user have in common, leaving the key, value
// name, params and data to the caller. Entries of another profile spell out Want, because they add
// the user's name at the end.
#define MRU(key, value, params, data) \
  Want { L"MRULists", L"User MRU Lists", HKCU, key, value, params, data, ttRegValue, true }

class MruScan : public SysScan {
 protected:
  // The base fixture is set up first and torn down last. The fake is installed outside the scan
  // call, so TearDown takes it out again before the next test can meet it.
  void SetUp() override {
    SysScan::SetUp();
    shell = std::make_shared<FakeShellItems>();
    // One item of 4 bytes, then the terminating zero size.
    shell->Add({0x04, 0x00, 0xAB, 0xCD, 0x00, 0x00}, L"C:\\Docs\\report.txt");
    SetShellItems(shell);
  }
  void TearDown() override {
    SetShellItems(nullptr);
    SysScan::TearDown();
  }
  // Kept here after it is installed, so that a test can reset and read its call count.
  std::shared_ptr<FakeShellItems> shell;
};

TEST_F(MruScan, Lists) {
  // Data shows the stored bytes or text, params the readable name if there is one. In the
  // malformed list the first size is 0x40, 64 bytes, but the value has 6. In the RecentDocs entry
  // the name ends at the first zero character, giving a.txt, and the bytes after it count for the
  // data alone. The counter starts with characters 9 and 1, which are control codes, so its params
  // stay empty. The deeper OpenSaveMRU key is reached by the file walk alone, hence its different
  // reason.
  RunTable(_MRU, {
    {"run history: every value, the order list too",
     LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\RunMRU]
"a"="notepad\\1"
"MRUList"="a")R", {},
     {MRU(EXPLORER L"RunMRU", L"a", L"", L"notepad\\1"), MRU(EXPLORER L"RunMRU", L"MRUList", L"", L"a")}},
    {"item-id lists: the shell's path, never the MRUListEx value",
     LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\ComDlg32\OpenSavePidlMRU\txt]
"0"=hex:04,00,ab,cd,00,00
"1"=hex:40,00,ab,cd,00,00
"MRUListEx"=hex:00,00,00,00,01,00,00,00,ff,ff,ff,ff)R", {},
     {MRU(EXPLORER L"ComDlg32\\OpenSavePidlMRU\\txt", L"0", L"C:\\Docs\\report.txt", L"C:\\Docs\\report.txt"),
      // Malformed: not given to the shell, shown by its bytes.
      MRU(EXPLORER L"ComDlg32\\OpenSavePidlMRU\\txt", L"1", L"", L"40,00,AB,CD,00,00")}},
    {"binary entries: hex bytes, and the leading UTF-16 name when there is one",
     LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\RecentDocs\.txt]
"0"=hex:61,00,2e,00,74,00,78,00,74,00,00,00,14,00,1f,00,00,00
"1"=hex:62,00,00,00)R", {},
     {MRU(EXPLORER L"RecentDocs\\.txt", L"0", L"a.txt", L"61,00,2E,00,74,00,78,00,74,00,00,00,14,00,1F,00,00,00"),
      MRU(EXPLORER L"RecentDocs\\.txt", L"1", L"b", L"62,00,00,00")}},
    {"counters are not text",
     LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\StreamMRU]
"c"=hex:09,00,01,00,00,00)R", {},
     {MRU(EXPLORER L"StreamMRU", L"c", L"", L"09,00,01,00,00,00")}},
    // The walk's own finding on the same value is not listed a second time.
    {"sub-key entries also get the file-reference walk",
     LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\ComDlg32\OpenSaveMRU\doc]
"a"="C:\\Docs\\gone.doc"
[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\ComDlg32\OpenSaveMRU\doc\deeper]
"b"="C:\\Docs\\old.doc")R", {},
     {MRU(EXPLORER L"ComDlg32\\OpenSaveMRU\\doc", L"a", L"", L"C:\\Docs\\gone.doc"),
      Want{L"FileNotExist", kFileNotExistText, HKCU, EXPLORER L"ComDlg32\\OpenSaveMRU\\doc\\deeper", L"b",
           L"C:\\Docs\\old.doc", L"C:\\Docs\\old.doc", ttRegValue, true}}},
    {"ShellNoRoam cache: only names with a drive C to Z",
     LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\ShellNoRoam\MUICache]
"C:\\Apps\\app.exe"="C:\\Apps\\app.exe"
"@shell32.dll,-1"="Shell"
"B:\\x.exe"="X")R", {},
     {Want{L"MRULists", L"User MRU Lists", HKCU, L"Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache",
           L"C:\\Apps\\app.exe", L"C:\\Apps\\app.exe", L"C:\\Apps\\app.exe", ttRegValue, true}}},
    {"UserAssist is not visited below the deep level",
     LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\UserAssist\{GUID}\Count]
"HRZR_PGYFRFFVBA"=hex:00,00)R", {}, {}},
  });
}

TEST_F(MruScan, BinaryEntrySizes) {
  struct Size {
    std::size_t bytes;
    const wchar_t* name;   // nullptr: all the x's
  };
  // The data shows at most 64 bytes; a name is read below 1024 bytes only.
  const Size sizes[] = {{2, L""}, {4, L"x"}, {64, nullptr}, {66, nullptr}, {1022, nullptr}, {1024, L""}, {4096, L""}};
  for (const Size& sz : sizes) {
    // Starts each size from a clean registry, so exactly one entry is expected.
    Fresh();
    std::vector<std::uint8_t> data(sz.bytes, 0);
    // Writes x as UTF-16 and stops two bytes early, which leaves a zero terminator. With 66 bytes
    // the last x goes to offset 62, so the name has (66 - 2) / 2 = 32 letters; with 2 bytes there
    // is just the terminator.
    for (std::size_t i = 0; i + 2 < sz.bytes; i += 2) data[i] = 'x';
    SetRaw(HKCU, EXPLORER L"StreamMRU", L"0", regtype::Binary, data);
    const auto got = Scan({_MRU});
    ASSERT_EQ(got.size(), 1u) << sz.bytes;
    const std::wstring name = sz.name ? sz.name : std::wstring((sz.bytes - 2) / 2, L'x');
    EXPECT_EQ(got[0].StranPars, name) << sz.bytes;
    const std::wstring& shown = got[0].RegData.Data;
    EXPECT_EQ(shown.ends_with(L"..."), sz.bytes > 64) << sz.bytes;
    EXPECT_EQ(shown.substr(0, 6), sz.bytes > 2 ? L"78,00," : L"00,00") << sz.bytes;
    // A byte takes two digits and a comma, without a comma after the last. So 2 bytes give 5
    // characters, 64 give 191, and anything longer gives 191 plus three dots, 194.
    EXPECT_EQ(shown.size(), std::min<std::size_t>(sz.bytes, 64) * 3 - 1 + (sz.bytes > 64 ? 3 : 0)) << sz.bytes;
  }
  // Item-id lists of 1024 bytes or more are not given to the shell.
  Fresh();
  std::vector<std::uint8_t> big(1024, 0);
  big[0] = 0x00;
  big[1] = 0x04;   // one item filling the block would not even be terminated
  SetRaw(HKCU, EXPLORER L"ComDlg32\\OpenSavePidlMRU\\*", L"0", regtype::Binary, big);
  // Reset so that the check at the end counts this scan alone. Empty params could also come from a
  // shell that knows no such list; a count of 0 shows that it was not asked.
  shell->calls = 0;
  const auto got = Scan({_MRU});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].RegData.Data.ends_with(L"...")) << Narrow(got[0].RegData.Data);
  EXPECT_EQ(got[0].StranPars, L"");
  EXPECT_EQ(shell->calls, 0);
}

TEST_F(MruScan, UserAssistOnDeepOnlyItsCountKeys) {
  Fresh();
  // A value sits at each of the four levels, and the one in Count is the single entry expected.
  // The file named in Inner does not turn up as a missing-file finding either.
  Load(LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\UserAssist]
"Version"=dword:00000003
[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\UserAssist\{GUID}]
"Flag"=dword:00000001
[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\UserAssist\{GUID}\Count]
"HRZR_PGYFRFFVBA"=hex:00,00
[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\UserAssist\{GUID}\Count\Inner]
"x"="C:\\gone.exe")R");
  EXPECT_TRUE(Scan({_MRU}, slNormal).empty());
  const auto deep = Scan({_MRU}, slDeep);
  ASSERT_EQ(deep.size(), 1u);
  Compare(MRU(EXPLORER L"UserAssist\\{GUID}\\Count", L"HRZR_PGYFRFFVBA", L"", L"00,00"), deep[0], _MRU, "deep");
  // Every history entry is safe, so the safe level keeps them all.
  EXPECT_EQ(Scan({_MRU}, slSafe).size(), 0u);
  Load(LR"R([HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\TypedPaths]
"url1"="C:\\Docs")R");
  EXPECT_EQ(Scan({_MRU}, slSafe).size(), 1u);
}

TEST_F(MruScan, TypedUrlsOfEveryProfile) {
  Fresh();
  // The SID has to be the one used in the HKEY_USERS branch loaded below, since it links those
  // keys to the name bob in the results.
  UserList().push_back(TUserInfo{false, L"bob", L"S-1-5-21-9", L"C:\\Users\\bob", true});
  Load(LR"R([HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\TypedURLs]
"url1"="http://example.org/"
[HKEY_USERS\S-1-5-21-9\Software\Microsoft\Internet Explorer\TypedURLs]
"url1"="http://bob.example/"
[HKEY_USERS\S-1-5-21-9\Software\Microsoft\Windows\CurrentVersion\Explorer\RunMRU]
"a"="cmd\\1")R");
  const auto urls = Scan({_IEUrl});
  // The checks go by position, so the current user's entry has to come before the other profile's.
  ASSERT_EQ(urls.size(), 2u);
  Compare(Want{L"IEUrlHistory", L"IE Url History", HKCU, L"Software\\Microsoft\\Internet Explorer\\TypedURLs", L"url1",
               L"", L"http://example.org/", ttRegValue, true},
          urls[0], _IEUrl, "current user");
  // For another profile the root becomes HKEY_USERS, the key starts with the SID and the user's
  // name is filled in.
  Compare(Want{L"IEUrlHistory", L"IE Url History", HKEY_USERS_,
               L"S-1-5-21-9\\Software\\Microsoft\\Internet Explorer\\TypedURLs", L"url1", L"", L"http://bob.example/",
               ttRegValue, true, L"bob"},
          urls[1], _IEUrl, "other user");
  // Same registry, other category: the typed addresses belong to _IEUrl and stay out, which leaves
  // bob's RunMRU entry.
  const auto mru = Scan({_MRU});
  ASSERT_EQ(mru.size(), 1u);
  Compare(Want{L"MRULists", L"User MRU Lists", HKEY_USERS_, L"S-1-5-21-9\\" EXPLORER L"RunMRU", L"a", L"", L"cmd\\1",
               ttRegValue, true, L"bob"},
          mru[0], _MRU, "other user");
}

TEST(ItemIdLists, OnlyWellFormedListsReachTheShell) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool ok;
  };
  // A size is two bytes, low byte first, and counts itself. For 04,00,1,2,00,00 the check moves on
  // by 4, reads a zero size and stops. With 05 it lands on offset 5, where a single byte is left,
  // too few for another size. FF,FF asks for 65535 bytes out of 4.
  const Case cases[] = {
      {{0x00, 0x00}, true},                           // the empty list
      {{0x04, 0x00, 1, 2, 0x00, 0x00}, true},
      {{0x04, 0x00, 1, 2, 0x00, 0x00, 9, 9}, true},   // bytes after the end are not read
      {{0x04, 0x00, 1, 2}, false},                    // no terminator
      {{0x05, 0x00, 1, 2, 0x00, 0x00}, false},        // size runs past the terminator into nothing
      {{0x01, 0x00, 0x00, 0x00}, false},              // a size below 2 would never advance
      {{0xFF, 0xFF, 0x00, 0x00}, false},
      {{0x00}, false},
      {{}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWellFormedIdList(c.bytes), c.ok) << c.bytes.size();
}

}  // namespace
}  // namespace hw::test
