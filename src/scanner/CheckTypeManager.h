#pragma once
// The category table: one entry per scan category, in scan order. The
// settings window and the cleaner page tick entries; the facade scans the
// ticked ones.
#include <cstdint>
#include <string>
#include <vector>

#include "scanner/ScanTypes.h"

namespace hw {

struct TEntry {
  std::wstring Caption;      // translated, English default
  std::wstring ReportStr;    // the page's
  std::wstring Summary;      // the page's
  std::wstring Section;      // stable key of the category
  TScanType ScanID = _None;
  bool Scanned = false;      // the page's
  int image = 0;             // image index, equal to the id
  bool Recommended = false;
  bool Checked = false;
  int StateImg = -1;
  std::int64_t EntryCount = 0;   // the page's
};

// Fixed facts of a category, independent of language and of the user's choices.
struct TCategoryInfo {
  TScanType id;
  const wchar_t* section;       // stable key
  const wchar_t* captionKey;    // key in the language file's "Type" section
  const wchar_t* caption;       // English caption
  bool recommended;
  enum Admin : std::uint8_t { No, Parts, Yes } admin;   // needs administrator rights
};
const TCategoryInfo& CategoryInfo(TScanType id);   // id 0..19

class TCheckTypeManager {
 public:
  TCheckTypeManager();   // entries 0..19, captions looked up now
  TEntry& GetEntry(int index) { return FList.at(static_cast<std::size_t>(index)); }
  const TEntry& GetEntry(int index) const { return FList.at(static_cast<std::size_t>(index)); }
  int GetCount() const { return static_cast<int>(FList.size()); }
  int GetCheckedCount() const;
  // The entry of a stable section key (ignoring case); nullptr when none.
  TEntry* FindSection(std::wstring_view section);

 private:
  std::vector<TEntry> FList;
};

// The process-wide table, created on first use.
TCheckTypeManager& CheckTypes();

}  // namespace hw
