#pragma once
// The exported scan report: per category three heading lines with its
// caption and entry count, then one line per entry, in the system's ANSI
// code page with CR LF. The caller supplies the categories it shows, in
// display order, each with its entries (ticked or not).
#include <string>
#include <string_view>
#include <vector>

#include "scanner/ScanTypes.h"

namespace hw {

struct TReportCategory {
  std::wstring Caption;                     // in the current language
  std::vector<const TResultData*> Entries;  // the count is their number
};

// "<root>\<key>\<value> <Data> : <ErrorMsg>", the key path ending with a backslash.
std::wstring ReportEntryLine(const TResultData& entry);
std::wstring ScanReportText(const std::vector<TReportCategory>& categories);
// Creates or replaces the file; false with the platform's reason.
bool WriteScanReport(std::wstring_view file, const std::vector<TReportCategory>& categories, std::wstring& error);

}  // namespace hw
