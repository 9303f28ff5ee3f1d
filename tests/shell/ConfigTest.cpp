/*
 * Drives TConfig through real files in a temporary folder: a test plants a Config.ini, a registry
 * value or a flag, loads, compares the fields, and often saves and reads the file back from disk.
 * Saving goes through the in-memory ini as well as the fields, which is why keys that TConfig does
 * not know can survive. The later tests call the free functions around it, for program addresses,
 * the installation id and the exclusion file. Where a test loads twice, both configs work on the
 * same category list.
 */
#include "ConfigFixture.h"

#include "shell/Exclusions.h"
#include "shell/InstallerValues.h"
#include "registry/RegPaths.h"
#include "shell/Text.h"

using namespace hw;
using hwtest::kNow;

namespace {

class ConfigTest : public hwtest::ConfigFixture {};

TEST_F(ConfigTest, FirstRunTakesTheDefaults) {
  const auto c = Load();
  EXPECT_TRUE(dir.Exists(L"appdata\\Hivewarden"));
  // DataPath ends in a backslash, so file names can be appended to it directly.
  EXPECT_EQ(c->DataPath, dir / L"appdata" + L"\\Hivewarden\\");
  EXPECT_EQ(c->ConfigFile, c->DataPath + L"Config.ini");
  EXPECT_EQ(c->ExclusionFile(), c->DataPath + L"Exclusion.dat");
  EXPECT_EQ(c->BackupDir, c->DataPath + L"Backup\\");
  EXPECT_EQ(c->CheckNewMode, ckDAY);
  EXPECT_EQ(c->Skin, L"Light");
  EXPECT_EQ(c->ClearMode, cmSafe);
  EXPECT_EQ(c->ClearBackup, dbMonthly);
  EXPECT_TRUE(c->autoCreateRestore);
  EXPECT_TRUE(c->ClearCreateRestore);
  EXPECT_FALSE(c->AllUsers);
  EXPECT_EQ(c->StartTime, kNow);
  EXPECT_EQ(c->LastCheckTime, 0);
  // 45348.5 with the fixed clock: a first run starts ten days back, not at zero.
  EXPECT_EQ(c->CheckNewVerTime, kNow - 10);
  EXPECT_EQ(c->ScanLevel, kScanLevelDeep);
  EXPECT_TRUE(c->NeverClean());
  EXPECT_TRUE(IsGuidText(c->SetupGUID)) << Narrow(c->SetupGUID);
  // The second and third version numbers are joined without a dot: 11, 3, 3, 735 gives 11.33.735.
  EXPECT_EQ(c->VerStr(), L"11.33.735");
  EXPECT_TRUE(cats.Items[0].Checked);
  EXPECT_FALSE(cats.Items[1].Checked);   // not recommended
  EXPECT_TRUE(cats.Items[2].Checked);
}

TEST_F(ConfigTest, AConfigBesideTheProgramMakesItPortable) {
  // Both places hold a config, with different styles, so the style that is loaded tells which file
  // won.
  dir.WriteText(L"prog\\config.ini", L"[General]\r\nStyle=Dark\r\n", TextEncoding::Utf16Le);
  WriteConfig(L"[General]\r\nStyle=Light\r\n");
  auto c = Load();
  EXPECT_EQ(c->ConfigFile, env.ProgramFolder + L"\\config.ini");
  EXPECT_TRUE(c->IsDark());
  c->Lang = L"Deutsch";
  c->SaveConfig();
  TMemIniFile portable;
  portable.LoadFromBytes(dir.Read(L"prog\\config.ini"));
  EXPECT_EQ(portable.ReadString(L"General", L"defaultlanguage", L""), L"Deutsch");
  // The marker default tells an absent key from an empty one: the save must not have touched the
  // copy in the data folder.
  EXPECT_EQ(ReadConfig().ReadString(L"General", L"defaultlanguage", L"<none>"), L"<none>");
}

// The portable archive ships an empty config.ini beside the programs.
TEST_F(ConfigTest, TheEmptyConfigOfThePortableArchiveKeepsSettingsBesideTheProgram) {
  // The mere presence of the file decides, not its content: zero bytes are enough to keep the
  // settings here.
  dir.WriteText(L"prog\\config.ini", L"", TextEncoding::Utf8);
  auto c = Load();
  EXPECT_EQ(c->ConfigFile, env.ProgramFolder + L"\\config.ini");
  EXPECT_EQ(c->Skin, L"Light");
  c->Lang = L"Deutsch";
  c->SaveConfig();
  TMemIniFile portable;
  portable.LoadFromBytes(dir.Read(L"prog\\config.ini"));
  EXPECT_EQ(portable.ReadString(L"General", L"defaultlanguage", L""), L"Deutsch");
  EXPECT_FALSE(dir.Exists(kConfigName));
}

TEST_F(ConfigTest, WithoutGivenFolderAndVersionTheProgramFilesOwnAreTaken) {
  sys->programFile = env.ProgramFolder + L"\\hivewarden.exe";
  sys->AddFile(sys->programFile);
  sys->SetFileVersion(sys->programFile, {11, 4, 0, 2});
  // An empty folder and an all-zero version count as not given, so both are taken from the program
  // file that the fake system reports.
  env.ProgramFolder.clear();
  env.Version = {};
  const auto c = Load();
  EXPECT_EQ(c->Path, dir / L"prog" + L"\\");
  EXPECT_EQ(c->VerStr(), L"11.40.2");
}

TEST_F(ConfigTest, ADataFolderThatCannotBeMadeFallsBackToTheProgramFolder) {
  // A plain file that already has the folder's name makes creating the folder fail.
  dir.WriteText(L"appdata\\Hivewarden", L"a file in the way", TextEncoding::Utf8);
  const auto c = Load();
  EXPECT_EQ(c->DataPath, env.ProgramFolder + L"\\");
  EXPECT_EQ(c->ConfigFile, c->DataPath + L"Config.ini");
  EXPECT_EQ(c->BackupDir, c->DataPath + L"Backup\\");
}

TEST_F(ConfigTest, EveryFieldRoundTrips) {
  // The folder has to exist, since loading replaces a missing backup folder with the default one.
  dir.MakeFolder(L"mybackups");
  auto a = Load();
  a->UsersList = {L"alice", L"Bob"};
  // The user list is kept just while AllUsers is off, so it must be off for the names to come
  // back.
  a->AllUsers = false;
  // The second path has characters outside ASCII, one of them outside Latin-1, so a narrow
  // encoding of the exclusion file would lose it.
  a->ExList = {L"HKEY_CURRENT_USER\\Software\\A", L"HKEY_LOCAL_MACHINE\\SOFTWARE\\\u00C5\u4E2D\\Value"};
  a->BackupDir = dir / L"mybackups" + L"\\";
  // Compared exactly below, so the number has to be stored with enough digits to give the same
  // double again.
  a->LastCheckTime = 45000.123456789;
  // A whole day, because a time of day would be lost when it is stored as a date.
  a->CheckNewVerTime = 45100;   // stored as a date
  a->TotalErrors = 123456;
  // Off, because a fresh config has it on and a value lost in saving would otherwise go unnoticed.
  a->ClearCreateRestore = false;
  a->Lang = L"Deutsch";
  a->ClearMode = cmAll;
  a->CheckNewMode = ckMONTH;
  a->Skin = L"Dark";
  a->ClearBackup = dbNever;
  a->DefragInfo = {44000.5, 1234.75};
  a->SetupVer = L"11.3.3";
  a->Msgids = L",12,13";
  a->autoCreateRestore = false;
  // Flipped before the save and flipped back after it, so the marks in memory contradict the file
  // until the second Load() restores them from disk.
  for (auto& item : cats.Items) item.Checked = !item.Checked;
  const auto checked = cats.Items;
  ASSERT_TRUE(a->SaveConfig());

  for (auto& item : cats.Items) item.Checked = !item.Checked;
  const auto b = Load();
  EXPECT_EQ(b->UsersList, a->UsersList);
  EXPECT_EQ(b->AllUsers, a->AllUsers);
  EXPECT_EQ(b->ExList, a->ExList);
  EXPECT_EQ(b->BackupDir, a->BackupDir);
  EXPECT_EQ(b->LastCheckTime, a->LastCheckTime);
  EXPECT_EQ(b->CheckNewVerTime, a->CheckNewVerTime);
  EXPECT_EQ(b->TotalErrors, a->TotalErrors);
  EXPECT_EQ(b->ClearCreateRestore, a->ClearCreateRestore);
  EXPECT_EQ(b->Lang, a->Lang);
  EXPECT_EQ(b->ClearMode, a->ClearMode);
  EXPECT_EQ(b->CheckNewMode, a->CheckNewMode);
  EXPECT_EQ(b->Skin, a->Skin);
  EXPECT_EQ(b->ClearBackup, a->ClearBackup);
  EXPECT_EQ(b->DefragInfo.LastTime, a->DefragInfo.LastTime);
  EXPECT_EQ(b->DefragInfo.TotalSize, a->DefragInfo.TotalSize);
  // The id comes from the registry and not from the ini file; both loads see the same one because
  // the test keeps one registry.
  EXPECT_EQ(b->SetupGUID, a->SetupGUID);
  EXPECT_EQ(b->SetupVer, a->SetupVer);
  EXPECT_EQ(b->Msgids, a->Msgids);
  EXPECT_EQ(b->autoCreateRestore, a->autoCreateRestore);
  for (std::size_t i = 0; i < cats.Items.size(); ++i) EXPECT_EQ(cats.Items[i].Checked, checked[i].Checked) << i;
  EXPECT_FALSE(b->NeverClean());

  // AllUsers on: the user list is not kept.
  b->AllUsers = true;
  // The config still carries the two names it loaded, so it is the save that has to drop the
  // section.
  b->SaveConfig();
  const auto c = Load();
  EXPECT_TRUE(c->AllUsers);
  EXPECT_TRUE(c->UsersList.empty());
  EXPECT_FALSE(ReadConfig().SectionExists(L"UserList"));
}

TEST_F(ConfigTest, KeysOfOtherSubsystemsSurviveASave) {
  WriteConfig(L"[RestoreData]\r\nRegBackup_2024=17\r\n[Update]\r\nverinfo=https://x/\r\n[Type]\r\nRetired=0\r\n");
  auto c = Load();
  // Other code shares this in-memory ini. A save writes it out with the fields merged in, so a key
  // added here between load and save reaches the disk.
  c->MemCfgFile.WriteInteger(L"RestoreData", L"RegBackup_2025", 3);
  c->SaveConfig();
  const TMemIniFile ini = ReadConfig();
  EXPECT_EQ(ini.ReadInteger(L"RestoreData", L"RegBackup_2024", 0), 17);
  EXPECT_EQ(ini.ReadInteger(L"RestoreData", L"RegBackup_2025", 0), 3);
  EXPECT_EQ(ini.ReadString(L"Update", L"verinfo", L""), L"https://x/");
  // The category list has no such entry, yet its key stays in the section into which the save
  // writes the known categories.
  EXPECT_TRUE(ini.ValueExists(L"Type", L"Retired"));
  EXPECT_TRUE(ini.ValueExists(L"Type", L"Fonts"));
}

TEST_F(ConfigTest, ACorruptOrUnknownFileLoadsDefaultsAndIsKeptUntilReplaced) {
  Bytes noise(3000);
  std::uint32_t x = 99;
  // A generator with a fixed seed, wrapping at 32 bits, so every run gets the same noise. The top
  // byte is used because the low bits of such a generator repeat quickly.
  for (auto& b : noise) { x = x * 1664525 + 1013904223; b = static_cast<std::uint8_t>(x >> 24); }
  // In the second file Style stands outside any section and so must not count as the one in
  // General. The third has the UTF-16 byte order mark and then breaks off in the middle of a
  // character, at seven bytes.
  const std::pair<const char*, Bytes> files[] = {
      {"binary", noise},
      {"unknown text", EncodeText(L"<xml>not an ini</xml>\r\nStyle=Dark\r\n", TextEncoding::Utf8)},
      {"truncated utf-16", Bytes{0xFF, 0xFE, '[', 0, 'G', 0, 'e'}},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    dir.Write(kConfigName, bytes);
    auto c = Load();
    EXPECT_EQ(c->Skin, L"Light");
    EXPECT_EQ(c->ClearBackup, dbMonthly);
    EXPECT_EQ(dir.Read(kConfigName), bytes);   // loading never touches the file
    c->Skin = L"Dark";
    c->SaveConfig();
    // The save puts a readable file in place of the damaged one.
    EXPECT_EQ(ReadConfig().ReadString(L"General", L"Style", L""), L"Dark");
  }
}

// Renames fail: a crash or a full disk between writing and replacing.
class NoRenameFileSystem : public StdFileSystem {
 public:
  // Just the final swap fails. Writing the temporary file still works, so the save gets as far as
  // it can before it has to give up.
  bool ReplaceFile(std::wstring_view, std::wstring_view, std::uint32_t* lastError) override {
    if (lastError) *lastError = 112;
    return false;
  }
};

TEST_F(ConfigTest, AnInterruptedSaveLeavesThePreviousFilesWhole) {
  auto c = Load();
  c->Skin = L"Dark";
  c->ExList = {L"HKEY_CURRENT_USER\\Software\\Keep"};
  // This save must succeed, as it produces the two files whose bytes are compared after the failed
  // one.
  ASSERT_TRUE(c->SaveConfig());
  const Bytes configBefore = dir.Read(kConfigName);
  const Bytes exclusionBefore = dir.Read(kExclusionName);

  // Swapped after loading, so the config loads normally and meets the failure while saving.
  SetFileSystem(std::make_shared<NoRenameFileSystem>());
  c->Skin = L"Light";
  c->ExList = {L"HKEY_CURRENT_USER\\Software\\Other"};
  EXPECT_FALSE(c->SaveConfig());
  // The real file system has to be back before the folder is listed and the config is loaded
  // again.
  SetFileSystem(std::make_shared<StdFileSystem>());

  EXPECT_EQ(dir.Read(kConfigName), configBefore);
  EXPECT_EQ(dir.Read(kExclusionName), exclusionBefore);
  // A failed save also has to clear away its temporary files.
  EXPECT_EQ(FileSystem().List(c->DataPath, L"*.tmp*").size(), 0u);
  const auto again = Load();
  EXPECT_TRUE(again->IsDark());
  EXPECT_EQ(again->ExList, std::vector<std::wstring>{L"HKEY_CURRENT_USER\\Software\\Keep"});
}

TEST_F(ConfigTest, LastCheckReadsAsNumberThenDateElseTakesTheStartTime) {
  struct Row { const char* name; const wchar_t* line; TDateTime expected; bool keyKept; bool neverClean; };
  // A number is tried first, then a date: 2024-03-01 06:00 is day 45352 plus a quarter. Text that
  // is neither gives the start time and the key is dropped. "missing" and "zero" both give 0 but
  // differ in NeverClean, so the presence of the key decides and not the value.
  const Row rows[] = {
      {"missing", L"", 0, false, true},
      {"day count", L"LastCheck=45000.25\r\n", 45000.25, true, false},
      {"zero", L"LastCheck=0\r\n", 0, true, false},
      {"date text", L"LastCheck=2024-03-01 06:00:00\r\n", 45352.25, true, false},
      {"garbage", L"LastCheck=last tuesday\r\n", 45000.5, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteConfig(std::wstring(L"[General]\r\nStartTime=2023-03-15 12:00:00\r\n") + r.line);
    const auto c = Load();
    // Noon on 2023-03-15, which is day 45000 plus a half; the garbage row expects the same number.
    EXPECT_EQ(c->StartTime, 45000.5);
    EXPECT_DOUBLE_EQ(c->LastCheckTime, r.expected);
    EXPECT_EQ(c->MemCfgFile.ValueExists(L"General", L"LastCheck"), r.keyKept);
    EXPECT_EQ(c->NeverClean(), r.neverClean);
  }
}

TEST_F(ConfigTest, TheFirstSaveWithoutACleanWritesLastCheckZero) {
  auto c = Load();
  ASSERT_TRUE(c->NeverClean());
  c->SaveConfig();
  EXPECT_EQ(ReadConfig().ReadString(L"General", L"LastCheck", L"<none>"), L"0");
  // StartTime is never written, and LastCheck equal to it is not written either.
  EXPECT_FALSE(ReadConfig().ValueExists(L"General", L"StartTime"));
}

TEST_F(ConfigTest, UnreadableValuesTakeTheirDefaults) {
  struct Row { const char* name; const wchar_t* text; };
  // The first row has text that does not parse, the second has numbers that parse but name no
  // setting. Both must end in the default and not in the nearest valid value. Should 9, -1 or 3
  // ever become valid for its key, the second row has to change.
  const Row rows[] = {
      {"words", L"[General]\r\nCheckNewVer=often\r\nCleanMode=x\r\nClearBackup=\r\nStartTime=soon\r\n"
                L"CheckUpdateTime=never\r\nautoCreateRestore=yes\r\n[Defrag]\r\nLastTime=a\r\nWeight=b\r\n"},
      {"out of range", L"[General]\r\nCheckNewVer=9\r\nCleanMode=-1\r\nClearBackup=3\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteConfig(r.text);
    const auto c = Load();
    EXPECT_EQ(c->CheckNewMode, ckDAY);
    EXPECT_EQ(c->ClearMode, cmSafe);
    EXPECT_EQ(c->ClearBackup, dbMonthly);
    EXPECT_EQ(c->StartTime, kNow);
    EXPECT_EQ(c->CheckNewVerTime, kNow - 10);
    EXPECT_TRUE(c->autoCreateRestore);
    EXPECT_EQ(c->DefragInfo.LastTime, 0);
    EXPECT_EQ(c->DefragInfo.TotalSize, 0);
  }
}

TEST_F(ConfigTest, AMissingBackupFolderFallsBackAndTheDefaultIsSaved) {
  dir.MakeFolder(L"there");
  // An empty expected text stands for the default folder. The first row is written without a
  // closing backslash and must come back with one.
  const struct { const char* name; std::wstring value; std::wstring expected; } rows[] = {
      {"exists", dir / L"there", dir / L"there" + L"\\"},
      {"missing", dir / L"gone", L""},
      {"empty", L"", L""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    WriteConfig(L"[General]\r\nBackupPath=" + r.value + L"\r\n");
    auto c = Load();
    // Worked out after loading, because the default depends on DataPath.
    const std::wstring expected = r.expected.empty() ? c->DataPath + L"Backup\\" : r.expected;
    EXPECT_EQ(c->BackupDir, expected);
    c->SaveConfig();
    // The file now names the folder in use, so a path that is gone does not linger in it.
    EXPECT_EQ(ReadConfig().ReadString(L"General", L"BackupPath", L""), expected);
  }
}

TEST_F(ConfigTest, OnlyDarkGivesTheDarkTheme) {
  // The comparison is exact: lower-case "dark" gives the light theme, as do an unknown and an
  // empty style.
  const struct { const wchar_t* style; bool dark; } rows[] = {
      {L"Dark", true}, {L"Light", false}, {L"dark", false}, {L"Blue", false}, {L"", false}};
  for (const auto& r : rows) {
    WriteConfig(std::wstring(L"[General]\r\nStyle=") + r.style + L"\r\n");
    const auto c = Load();
    EXPECT_EQ(c->IsDark(), r.dark) << Narrow(r.style);
    EXPECT_EQ(c->ColorGreen(), r.dark ? 6078812u : 35094u);
  }
}

TEST_F(ConfigTest, WithoutAdministratorRightsOtherUsersAreNeverScanned) {
  WriteConfig(L"[Users]\r\nAllUsers=1\r\n[UserList]\r\nalice=1\r\n");
  // The rights must be set before Load(), which is where they take effect: both the flag and the
  // names in the file are ignored.
  SetAdmin(false);
  {
    auto c = Load();
    EXPECT_FALSE(c->AllUsers);
    EXPECT_TRUE(c->UsersList.empty());
    c->SaveConfig();
    const TMemIniFile ini = ReadConfig();
    // The restriction is saved too: after this the file itself says 0 and has lost its names.
    EXPECT_EQ(ini.ReadString(L"Users", L"AllUsers", L""), L"0");
    EXPECT_TRUE(ini.ReadSection(L"UserList").empty());
  }
  // Written anew because the save above removed the list. With rights and AllUsers off, the names
  // load in file order with their case unchanged.
  WriteConfig(L"[Users]\r\nAllUsers=0\r\n[UserList]\r\nalice=1\r\nBOB=1\r\n");
  SetAdmin(true);
  const auto c = Load();
  EXPECT_EQ(c->UsersList, (std::vector<std::wstring>{L"alice", L"BOB"}));
}

TEST_F(ConfigTest, RegionalFlagFromEitherProgramKey) {
  // -1 means the value is not created. Exactly 1 counts, in either key: a native 0 does not hide a
  // 1 in the other key, and 2 is not taken as true.
  const struct { const char* name; int native; int wow; bool expected; } rows[] = {
      {"native 1", 1, -1, true},  {"wow 1", -1, 1, true}, {"native 0, wow 1", 0, 1, true},
      {"native 2", 2, -1, false}, {"none", -1, -1, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // A new registry for each row, or a value set by an earlier row would still be there. It has
    // to be stored in reg and also installed.
    reg = std::make_shared<MemoryRegistry>();
    SetRegistry(reg);
    if (r.native >= 0) SetHklmDword(kProgramKey, L"IsJP", r.native);
    if (r.wow >= 0) SetHklmDword(kProgramKeyWow, L"IsJP", r.wow);
    EXPECT_EQ(Load()->isJP, r.expected);
  }
}

TEST_F(ConfigTest, AddressOverridesNeedAnAcceptedPrefix) {
  // A null expected text stands for the built-in address. The prefix is matched without regard to
  // case, but the address is returned as it was written.
  const struct { const wchar_t* value; const wchar_t* expected; } rows[] = {
      {L"https://mirror.test/", L"https://mirror.test/"},
      {L"HTTP://Mirror.test/", L"HTTP://Mirror.test/"},
      {L"MailTo:help@test", L"MailTo:help@test"},
      {L"ftp://mirror.test/", nullptr},
      {L"www.mirror.test", nullptr},
      {L"", nullptr},
  };
  for (const auto& r : rows) {
    SetHklmValue(kProgramKey, L"HomeURL", r.value);
    EXPECT_EQ(ProgramAddress(L"HomeURL"), r.expected ? r.expected : BuiltInAddress(L"HomeURL")) << Narrow(r.value);
  }
  EXPECT_FALSE(BuiltInAddress(L"Privacy Policy").empty());
  // A name with neither an override nor a built-in address gives an empty text.
  EXPECT_EQ(ProgramAddress(L"NoSuchValue"), L"");
}

TEST_F(ConfigTest, TheInstallationIdIsMadeOnceAndKept) {
  const std::wstring first = GetOrCreateSetupGuid();
  // The fake system counts its ids up from one and is new in each test, so this call has to be the
  // first to ask for one.
  EXPECT_EQ(first, L"{00000000-0000-4000-8000-000000000001}");   // the system's generator
  EXPECT_TRUE(IsGuidText(first));
  // Asking the generator again would give a different id, so an equal one must come from the
  // registry.
  EXPECT_EQ(GetOrCreateSetupGuid(), first);
  EXPECT_EQ(Load()->SetupGUID, first);
  TOrvaRegistry r;
  r.SetRootKey(HKEY_CURRENT_USER_);
  ASSERT_TRUE(r.OpenKey(kSetupGuidKey, false));
  EXPECT_EQ(r.ReadString(L"guid"), first);
  // Changing the stored id shows that a load reads the registry and does not reuse an id
  // remembered from before.
  r.WriteString(L"guid", L"{00000000-1111-2222-3333-444444444444}");
  EXPECT_EQ(Load()->SetupGUID, L"{00000000-1111-2222-3333-444444444444}");
  EXPECT_NE(NewGuidText(), NewGuidText());
  sys->noGuids = true;   // without the system's generator: still a fresh GUID each time
  const std::wstring own = NewGuidText();
  EXPECT_TRUE(IsGuidText(own));
  EXPECT_NE(own, NewGuidText());
}

TEST_F(ConfigTest, NewsIdsDropTheOldestPastTheLimit) {
  // No category list and no load: the id list can be worked on without them.
  TConfig c(env);
  c.Msgids.clear();
  c.AddMsgId(L"7");
  EXPECT_EQ(c.Msgids, L",7");
  // 250 characters, a comma and four digits make 255, the longest list that is kept whole.
  c.Msgids = std::wstring(250, L'1');
  c.AddMsgId(L"2345");   // 255 characters: kept
  EXPECT_EQ(c.Msgids.size(), 255u);
  // 3 + 250 + 1 + 2 characters make 256, one too many, so "11," is cut from the front and 253
  // remain.
  c.Msgids = L"11," + std::wstring(250, L'9');
  c.AddMsgId(L"42");   // 256: up to and including the first comma goes
  EXPECT_EQ(c.Msgids, std::wstring(250, L'9') + L",42");
}

TEST_F(ConfigTest, ExclusionFileKeepsOneKeyPerPath) {
  const std::wstring file = dir / L"Exclusion.dat";
  // The first two paths differ just in case and count as one; the first spelling and the order are
  // kept.
  ASSERT_TRUE(WriteExclusionFile(file, {L"HKEY_USERS\\X", L"hkey_users\\x", L"HKEY_CURRENT_USER\\Y\\*"}));
  EXPECT_EQ(ReadExclusionFile(file), (std::vector<std::wstring>{L"HKEY_USERS\\X", L"HKEY_CURRENT_USER\\Y\\*"}));
  dir.WriteText(L"Exclusion.dat", L"[Exclusion]\r\nHKEY_CLASSES_ROOT\\.abc=\r\n", TextEncoding::Ansi);
  EXPECT_EQ(ReadExclusionFile(file), std::vector<std::wstring>{L"HKEY_CLASSES_ROOT\\.abc"});
  // An empty list deletes the file, and a missing file reads as an empty list, so the two states
  // agree.
  ASSERT_TRUE(WriteExclusionFile(file, {}));
  EXPECT_FALSE(dir.Exists(L"Exclusion.dat"));
  EXPECT_TRUE(ReadExclusionFile(file).empty());
}

}  // namespace
