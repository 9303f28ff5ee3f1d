#pragma once
// The program's settings for the whole process: one TConfig, created and
// loaded by the window that starts, read and changed in memory by every
// subsystem, written to disk only by SaveConfig. Window thread only; worker
// threads get copies of what they need.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ConfigFolders.h"
#include "shell/DateTime.h"
#include "shell/IniFile.h"

namespace hw {

enum TCleanMode : int { cmAll = 0, cmSafe = 1 };
enum TCheckMode : int { ckDAY = 0, ckWEEK = 1, ckMONTH = 2, ckNEVER = 3 };
enum TDelBackupMode : int { dbWeekly = 0, dbMonthly = 1, dbNever = 2 };

struct TRegDefragInfo {
  TDateTime LastTime = 0;
  double TotalSize = 0;
};

// What the configuration needs of the scanner's category table: one ticked
// state per category, stored in section "Type" under the category's section
// name, with its recommended flag as the default.
class TCategoryFlags {
 public:
  virtual ~TCategoryFlags() = default;
  virtual int Count() const = 0;
  virtual std::wstring Section(int index) const = 0;
  virtual bool Recommended(int index) const = 0;
  virtual bool Checked(int index) const = 0;
  virtual void SetChecked(int index, bool checked) = 0;
};

// A category list held by value, for callers without a table of their own.
class TCategoryList : public TCategoryFlags {
 public:
  struct Item {
    std::wstring Section;
    bool Recommended = true;
    bool Checked = false;
  };
  std::vector<Item> Items;

  int Count() const override { return static_cast<int>(Items.size()); }
  std::wstring Section(int i) const override { return Items[static_cast<std::size_t>(i)].Section; }
  bool Recommended(int i) const override { return Items[static_cast<std::size_t>(i)].Recommended; }
  bool Checked(int i) const override { return Items[static_cast<std::size_t>(i)].Checked; }
  void SetChecked(int i, bool c) override { Items[static_cast<std::size_t>(i)].Checked = c; }
};

// The scan level the scanner uses after every load (slDeep).
inline constexpr int kScanLevelDeep = 2;

class TConfig {
 public:
  // Works out the folders (creating the data folder), takes the version
  // record and loads the configuration file into MemCfgFile. `categories`
  // (not owned) must outlive the object; without it the "Type" section is
  // kept in the file as it is.
  explicit TConfig(const TConfigEnvironment& env, TCategoryFlags* categories = nullptr);

  // Fills the fields from the registry and the file, then reads the
  // exclusion file. Values that cannot be read keep their defaults.
  void loadconfig();
  // Writes the fields into MemCfgFile, the file to disk and then the
  // exclusion file. Each file is written beside the old one and renamed
  // over it only when complete. False when the exclusion file could not be
  // written (a failed configuration file is ignored, as the settings stay
  // in memory for the next save).
  bool SaveConfig();

  void SetCategories(TCategoryFlags* categories) { fCategories = categories; }
  TCategoryFlags* Categories() const { return fCategories; }

  // Version text: major "." minor build "." revision (11.3.3.735 -> "11.33.735").
  std::wstring VerStr() const;
  // No clean recorded yet: the file has no "LastCheck" key in "General".
  bool NeverClean() const;
  bool IsDark() const { return Skin == L"Dark"; }
  // The accent colour as a Windows colour value.
  std::uint32_t ColorGreen() const { return IsDark() ? 6078812u : 35094u; }
  // Remembers a news item as shown: appends "," and the id; at 256
  // characters or more the text up to and including its first comma goes.
  void AddMsgId(std::wstring_view id);

  std::wstring ExclusionFile() const { return fExclusionFile; }

  // --- Fields, read and set directly by the rest of the program ---
  TMemIniFile MemCfgFile;
  std::vector<std::wstring> UsersList;
  bool AllUsers = false;
  std::vector<std::wstring> ExList;
  std::wstring Path, DataPath, BackupDir;
  TFixedFileVersion AppInfo;
  std::wstring ConfigFile;
  TDateTime StartTime = 0;
  TDateTime LastCheckTime = 0;
  TDateTime CheckNewVerTime = 0;
  std::wstring LanguageFile;
  std::int64_t TotalErrors = 0;
  bool SkipUac = false;
  bool ClearCreateRestore = true;
  std::wstring Lang;
  TCleanMode ClearMode = cmSafe;
  TCheckMode CheckNewMode = ckDAY;
  std::wstring Skin = L"Light";
  bool IsRTL = false;
  std::uintptr_t ParWinHandle = 0;
  int ScanLevel = kScanLevelDeep;
  TDelBackupMode ClearBackup = dbMonthly;
  TRegDefragInfo DefragInfo;
  std::wstring SetupGUID;
  std::wstring SetupVer;
  bool isJP = false;
  std::wstring Msgids;
  bool autoCreateRestore = true;

 private:
  void ReadFields(TDateTime now);
  TDateTime Now() const;

  TConfigEnvironment fEnv;
  TCategoryFlags* fCategories = nullptr;
  std::wstring fExclusionFile;
};

// The process-wide configuration. The starting window installs it; until
// then Config() makes one from the system port's folders and an empty
// program folder.
TConfig& Config();
void SetConfig(std::shared_ptr<TConfig> config);

}  // namespace hw
