#pragma once
// The cleaner's error log: five lines per key or value that could not be
// removed, oldest first. Records are appended to the end of the file in
// place, never by rewriting it, so a failed append cannot cost the records
// already there. A new file is ANSI; an existing one keeps its encoding
// (its byte-order mark decides).
#include <cstdint>
#include <string>
#include <string_view>

#include "cleaner/CleanStamp.h"
#include "shell/Codec.h"

namespace hw {

inline constexpr std::wstring_view kErrorLogName = L"Errorlog.txt";
inline constexpr std::wstring_view kRemoveKeyFailed = L"Remove Key failed.";
inline constexpr std::wstring_view kRemoveValueFailed = L"Remove value failed.";

// The record's five lines, each ended by CR LF.
std::wstring ErrorRecordText(std::wstring_view failedPath, std::wstring_view reason, const TStampParts& when);

// One log file for the length of a clean: its encoding and whether it ends
// with a line break are looked up once, at the first record.
class TErrorLog {
 public:
  explicit TErrorLog(std::wstring file) : fFile(std::move(file)) {}
  // `errorCode` is the system's code for the failure; the record does not
  // show it. False when the record could not be written (it is then lost).
  bool Append(std::wstring_view failedPath, std::wstring_view reason, std::int32_t errorCode,
              const TStampParts& when);

 private:
  std::wstring fFile;
  bool fProbed = false;
  TextEncoding fEncoding = TextEncoding::Ansi;
  bool fNeedsBreak = false;   // the file's last line has no line break yet
};

// Appends one record to the log file.
bool AppendErrorRecord(std::wstring_view logFile, std::wstring_view failedPath, std::wstring_view reason,
                       std::int32_t errorCode, const TStampParts& when);

}  // namespace hw
