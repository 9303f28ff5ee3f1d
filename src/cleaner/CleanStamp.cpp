/*
 * Splits the local time into plain numbers and builds the log time and the backup's base name from
 * them.
 */
#include "cleaner/CleanStamp.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace hw {

TStampParts LocalStampNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
#if defined(_WIN32)
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  TStampParts p;
  p.year = tm.tm_year + 1900;
  p.month = tm.tm_mon + 1;
  p.day = tm.tm_mday;
  p.hour = tm.tm_hour;
  p.minute = tm.tm_min;
  p.second = tm.tm_sec;
  // std::tm stops at whole seconds, so the milliseconds come from the same time point; a second
  // clock reading could belong to another second.
  p.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return p;
}

std::wstring FormatStampParts(const TStampParts& t) { return FormatDateTimeParts(L"-", L"-", t); }

std::wstring FormatLogTime(const TStampParts& t) {
  wchar_t buf[16];
  std::swprintf(buf, 16, L"%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

bool UsableInBackupName(std::wstring_view name) {
  for (wchar_t c : name)
    if (c < 0x20 || std::wstring_view(L"/\\?*;,:<>|\"").find(c) != std::wstring_view::npos) return false;
  return true;
}

std::wstring BackupBaseName(std::wstring_view computerName, const TStampParts& t) {
  const std::wstring stamp = FormatStampParts(t);
  // An unusable computer name is dropped whole, not repaired: "PC:1" gives the stamp alone, "PC1"
  // gives "PC1 " and the stamp.
  if (computerName.empty() || !UsableInBackupName(computerName)) return stamp;
  return std::wstring(computerName) + L" " + stamp;
}

}  // namespace hw
