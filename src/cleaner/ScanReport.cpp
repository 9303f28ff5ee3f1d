/*
 * Builds the scan report as one string in memory, category by category and entry by entry, then
 * encodes it and writes it in a single call, so a failure is reported once for the whole file.
 */
#include "cleaner/ScanReport.h"

#include "shell/SystemPort.h"

#include "registry/RegPaths.h"
#include "shell/Codec.h"
#include "shell/FileSystemPort.h"
#include "shell/SystemMessage.h"

namespace hw {

std::wstring ReportEntryLine(const TResultData& e) {
  const TRegData& d = e.RegData;
  std::wstring key = d.key;
  if (key.empty() || key.back() != L'\\') key += L'\\';
  return RootKeyName(d.root) + L"\\" + key + d.value + L" " + d.Data + L" : " + e.ErrorMsg;
}

std::wstring ScanReportText(const std::vector<TReportCategory>& categories) {
  const std::wstring rule(39, L'-');
  std::wstring out;
  for (const TReportCategory& c : categories) {
    out += rule + L"\r\n";
    out += c.Caption + L" - count: " + std::to_wstring(c.Entries.size()) + L"\r\n";
    out += rule + L"\r\n";
    for (const TResultData* e : c.Entries)
      if (e) out += ReportEntryLine(*e) + L"\r\n";
  }
  return out;
}

bool WriteScanReport(std::wstring_view file, const std::vector<TReportCategory>& categories, std::wstring& error) {
  std::uint32_t err = 0;
  if (WriteFileReplacing(file, EncodeSystemAnsi(ScanReportText(categories)), &err)) return true;
  // Code 29 stands in when the failed write gave no code, so the message is not built from zero,
  // which means success.
  error = L"Cannot write \"" + std::wstring(file) + L"\": " + SystemMessage(static_cast<std::int32_t>(err ? err : 29));
  return false;
}

}  // namespace hw
