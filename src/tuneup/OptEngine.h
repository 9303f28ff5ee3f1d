#pragma once
// The tuneup engine: owns the items (catalogue plus the ones built in code),
// decides which are not applied yet (the search), applies an item or puts
// back what it changed. Everything runs on one thread at a time (the tuneup
// page's worker, or the console's thread); the search and some applies
// start command-line programs and wait for them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/IniFile.h"
#include "tuneup/OptDefine.h"
#include "tuneup/OptJournal.h"

namespace hw {

// Windows' power scheme identities.
inline constexpr wchar_t kSchemeHighPerformance[] = L"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
inline constexpr wchar_t kSchemePowerSaver[] = L"a1841308-3541-4fab-bc81-f71556f20b4a";
inline constexpr wchar_t kSchemeBalanced[] = L"381b4222-f694-41f0-9685-ff5bb260df2e";

// The outcome of one apply or revert: `ok` false with the reason when a
// value could not be written, a command failed, could not start or left
// the setting as it was.
struct TOptResult {
  bool ok = true;
  std::wstring error;
  void Fail(const std::wstring& why) {
    if (ok) error = why;
    else error += L"; " + why;
    ok = false;
  }
};

struct TOptSetup {
  std::wstring journalPath;                // empty: no exact undo, reverts write the defaults
  std::vector<std::wstring> ignoreList;    // TranNames left unticked at the last apply
};

class TOptSettingsHelper {
 public:
  // Loads the catalogue and builds the code items; the SSD decision and the
  // item set are fixed from here on.
  TOptSettingsHelper(const TMemIniFile& config, TOptSetup setup = {});
  ~TOptSettingsHelper();
  TOptSettingsHelper(const TOptSettingsHelper&) = delete;
  TOptSettingsHelper& operator=(const TOptSettingsHelper&) = delete;

  int Count() const { return static_cast<int>(fRegItems.size()); }
  int UnOptCount() const;
  int UnOptCountEx() const;
  bool Searched() const { return fSearched; }
  POptItem Get(int index) const;
  POptItem Find(std::wstring_view tranName) const;
  TWinVersion OS() const { return fOS; }

  void SearchUnOptimizedItems();
  // Does not change Optimized: search again afterwards.
  TOptResult Optimize(TOptItem& item, bool restore);

  // A journal entry exists for the item (its revert restores the user's values).
  bool HasJournal(const TOptItem& item) const;

 private:
  void LoadItems(const TMemIniFile& config);
  bool SearchItem(TOptItem& item);
  bool RowsMatch(const TOptItem& item);
  TOptResult ApplyRows(const TOptItem& item, bool restore);
  TOptResult RestoreFromJournal(const TOptItem& item, const TJournalEntry& entry);
  TOptResult JournalBefore(const TOptItem& item, const std::wstring& state);

  TOptItemList fRegItems;
  TWinVersion fOS;
  bool fSearched = false;
  TOptSetup fSetup;
  TOptJournal fJournal;
};

// The journal's name for an item: the power-plan item keeps one name
// whatever target the last search chose.
std::wstring JournalId(const TOptItem& item);

// The catalogue as the program carries it: the resource when there is one,
// else the embedded copy.
void LoadCatalogue(TMemIniFile& ini);

}  // namespace hw
