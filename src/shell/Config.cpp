/*
 * Holds the settings in two layers: MemCfgFile mirrors the configuration file, and the public
 * fields are what the program works with. The constructor fills the store, loadconfig copies the
 * store into the fields, and SaveConfig copies the fields back and writes the files. Call
 * loadconfig before the first SaveConfig, or default fields overwrite the stored values. Keys that
 * SaveConfig does not set stay in the store as they were loaded.
 */
#include "shell/Config.h"

#include <mutex>

#include "shell/Exclusions.h"
#include "shell/InstallerValues.h"
#include "shell/Language.h"
#include "shell/SystemFlags.h"
#include "shell/Text.h"

namespace hw {
namespace {

constexpr wchar_t kGeneral[] = L"General";

// An enumeration read from the file: values outside its range take the default.
template <class E>
E ReadEnum(const TMemIniFile& ini, const wchar_t* key, E def, int last) {
  // A missing key yields def and passes the range test like any other value. CheckNewVer=7 is
  // above ckNEVER (3), so it reads as ckDAY.
  const int v = ini.ReadInteger(kGeneral, key, def);
  return v >= 0 && v <= last ? static_cast<E>(v) : def;
}

// Guards the pointer only, not the fields of the object. A reference from Config() stays good only
// while that object is installed or has another owner.
std::mutex gConfigLock;
std::shared_ptr<TConfig> gConfig;

}  // namespace

// Sets the folders, version and times only; the other fields keep their declared defaults until
// loadconfig runs. The category table is just remembered here, not touched.
TConfig::TConfig(const TConfigEnvironment& env, TCategoryFlags* categories) : fEnv(env), fCategories(categories) {
  const TConfigFolders folders = ResolveConfigFolders(env);
  Path = folders.Path;
  DataPath = folders.DataPath;
  ConfigFile = folders.ConfigFile;
  fExclusionFile = folders.ExclusionFile;
  BackupDir = DataPath + L"Backup\\";
  AppInfo = env.Version == TFixedFileVersion{} ? ProgramVersion() : env.Version;
  StartTime = Now();
  CheckNewVerTime = StartTime - 10;
  // A file that cannot be read or parsed leaves the store empty: every
  // setting takes its default, and the file itself stays untouched until a
  // complete new one replaces it at the next save.
  MemCfgFile.LoadFromFile(ConfigFile);
}

TDateTime TConfig::Now() const { return fEnv.Now ? fEnv.Now() : NowLocal(); }

void TConfig::loadconfig() {
  // Read once, so that the fallbacks for StartTime and CheckNewVerTime come from the same instant.
  const TDateTime now = Now();
  try {
    ReadFields(now);
  } catch (...) {
    // The fields read so far keep their values, the rest their defaults.
  }
  // Outside the try block, so the exclusions are read even when the settings broke off partway.
  ExList = ReadExclusionFile(fExclusionFile);
}

void TConfig::ReadFields(TDateTime now) {
  const TMemIniFile& ini = MemCfgFile;
  isJP = ReadIsJP();

  CheckNewMode = ReadEnum(ini, L"CheckNewVer", ckDAY, ckNEVER);
  ScanLevel = kScanLevelDeep;
  // Uses LanguageFile as it stands on entry; nothing in this method sets it, so it has to be set
  // before loadconfig.
  IsRTL = IsRightToLeftFile(LanguageFile);
  TotalErrors = ini.ReadInteger(L"Clean", L"TotalErr", 0);
  Skin = ini.ReadString(kGeneral, L"Style", L"Light");
  ClearMode = ReadEnum(ini, L"CleanMode", cmSafe, cmSafe);
  Lang = ini.ReadString(kGeneral, L"defaultlanguage", L"");
  SetupVer = ini.ReadString(kGeneral, L"SetupVer", L"");
  ClearBackup = ReadEnum(ini, L"ClearBackup", dbMonthly, dbNever);
  SetupGUID = GetOrCreateSetupGuid();
  // Holds the raw setting for a moment; BackupDirFor below replaces it with the default when it is
  // empty or names no existing folder.
  BackupDir = ini.ReadString(kGeneral, L"BackupPath", L"");
  autoCreateRestore = ini.ReadBool(kGeneral, L"autoCreateRestore", true);
  BackupDir = BackupDirFor(BackupDir, DataPath);
  Msgids = ini.ReadString(kGeneral, L"MsgIDs", L"");

  // A StartTime that does not read as a date-time counts as missing.
  StartTime = now;
  TDateTime t = 0;
  if (TryTextToDateTime(ini.ReadString(kGeneral, L"StartTime", L""), t)) StartTime = t;

  LastCheckTime = 0;
  std::wstring lastCheck;
  if (ini.TryReadString(kGeneral, L"LastCheck", lastCheck)) {
    // SaveConfig writes a number, but date text is accepted too. "2024-01-05" fails as a number
    // because parsing stops after 2024, and then succeeds as a date. If both fail, the time is set
    // equal to StartTime and the key is dropped, which makes NeverClean true.
    if (!TryTextToFloat(lastCheck, LastCheckTime) && !TryTextToDateTime(lastCheck, LastCheckTime)) {
      LastCheckTime = StartTime;
      MemCfgFile.DeleteKey(kGeneral, L"LastCheck");
    }
  }

  // A missing or unreadable time counts as ten days ago; TryTextToDateTime leaves t alone on
  // failure, so t is used only on success.
  CheckNewVerTime = now - 10;
  if (TryTextToDateTime(ini.ReadString(kGeneral, L"CheckUpdateTime", L""), t)) CheckNewVerTime = t;

  ClearCreateRestore = ini.ReadBool(kGeneral, L"CreateRestore", true);
  AllUsers = ini.ReadBool(L"Users", L"AllUsers", false);
  UsersList.clear();
  if (!AllUsers) UsersList = ini.ReadSection(L"UserList");
  if (!Flags().isAdmin) {
    // Other users' hives cannot be loaded without administrator rights.
    UsersList.clear();
    AllUsers = false;
  }

  DefragInfo = TRegDefragInfo{};
  double d = 0;
  if (ini.TryReadFloat(L"Defrag", L"LastTime", d)) DefragInfo.LastTime = d;
  if (ini.TryReadFloat(L"Defrag", L"Weight", d)) DefragInfo.TotalSize = d;

  if (fCategories)
    for (int i = 0; i < fCategories->Count(); ++i)
      fCategories->SetChecked(i, ini.ReadBool(L"Type", fCategories->Section(i), fCategories->Recommended(i)));
}

bool TConfig::SaveConfig() {
  TMemIniFile& ini = MemCfgFile;
  ini.WriteString(kGeneral, L"BackupPath", BackupDir);
  ini.WriteInteger(kGeneral, L"CheckNewVer", CheckNewMode);
  ini.WriteInteger(kGeneral, L"CleanMode", ClearMode);
  ini.WriteString(kGeneral, L"defaultlanguage", Lang);
  ini.WriteInteger(kGeneral, L"ClearBackup", ClearBackup);
  ini.WriteString(kGeneral, L"CheckUpdateTime", DateToText(CheckNewVerTime));
  // Equality is the mark ReadFields leaves for an unreadable LastCheck. Skipping the write keeps
  // the deleted key absent, so NeverClean stays true after a save.
  if (LastCheckTime != StartTime) ini.WriteFloat(kGeneral, L"LastCheck", LastCheckTime);
  ini.WriteString(kGeneral, L"Style", Skin);
  ini.WriteBool(kGeneral, L"CreateRestore", ClearCreateRestore);
  ini.WriteString(kGeneral, L"SetupGuid", SetupGUID);
  ini.WriteString(kGeneral, L"SetupVer", SetupVer);
  ini.WriteBool(kGeneral, L"SkipUAC", SkipUac);
  ini.WriteBool(kGeneral, L"autoCreateRestore", autoCreateRestore);
  ini.WriteString(kGeneral, L"MsgIDs", Msgids);
  ini.WriteInteger(L"Clean", L"TotalErr", static_cast<std::int32_t>(static_cast<std::uint32_t>(TotalErrors)));
  ini.WriteBool(L"Users", L"AllUsers", AllUsers);
  // The user names are the keys, so the section is emptied first; otherwise users removed from the
  // list would return at the next load.
  ini.EraseSection(L"UserList");
  if (!AllUsers)
    for (const auto& name : UsersList) ini.WriteInteger(L"UserList", name, 1);
  ini.WriteFloat(L"Defrag", L"LastTime", DefragInfo.LastTime);
  ini.WriteFloat(L"Defrag", L"Weight", DefragInfo.TotalSize);
  if (fCategories)
    for (int i = 0; i < fCategories->Count(); ++i) ini.WriteBool(L"Type", fCategories->Section(i), fCategories->Checked(i));

  ini.SaveToFile(ConfigFile);   // a failure leaves the previous file whole
  return WriteExclusionFile(fExclusionFile, ExList);
}

std::wstring TConfig::VerStr() const {
  return VersionText(AppInfo);
}

// Asks the store, not LastCheckTime, so a change to the field shows here only after SaveConfig has
// written the key.
bool TConfig::NeverClean() const { return !MemCfgFile.ValueExists(kGeneral, L"LastCheck"); }

void TConfig::AddMsgId(std::wstring_view id) {
  Msgids += L",";
  Msgids += id;
  // One cut per call. A long text starting ",101,102" loses just its leading comma; one starting
  // "101,102" loses "101,".
  if (Utf16Length(Msgids) >= 256) {
    const std::size_t comma = Msgids.find(L',');
    Msgids.erase(0, comma + 1);
  }
}

TConfig& Config() {
  // The lock makes two first callers share one object. An object made here has its file in the
  // store, but its fields are not loaded until loadconfig is called.
  std::lock_guard l(gConfigLock);
  if (!gConfig) gConfig = std::make_shared<TConfig>(TConfigEnvironment{});
  return *gConfig;
}

void SetConfig(std::shared_ptr<TConfig> config) {
  std::lock_guard l(gConfigLock);
  gConfig = std::move(config);
}

}  // namespace hw
