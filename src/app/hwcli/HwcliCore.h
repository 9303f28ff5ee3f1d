#pragma once
// The console front end's portable part: command-line parsing, one scan
// through the scanner facade, and the text and JSON reports.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "scanner/ScanTypes.h"

namespace hw::cli {

struct TCliOptions {
  TScanLevel level = slNormal;
  std::vector<TScanType> categories;   // empty: the recommended ones
  bool json = false;
  std::wstring jsonTarget;             // "-" for standard output
  // From the user's settings (empty with --no-config): exclusion patterns
  // (the built-in ones always apply) and the other profiles to scan.
  std::vector<std::wstring> exclusions;
  std::vector<std::wstring> users;
  bool allUsers = false;
};

// Parses "scan [--level safe|normal|deep] [--category N|Section ...] [--json FILE|-]".
// False with a message in `error` on a usage error.
bool ParseArgs(const std::vector<std::wstring>& args, TCliOptions& options, std::wstring& error);
std::wstring Usage();

struct TCliCategory {
  TScanType id;
  std::wstring section, caption;
  int count = 0;
};

struct TCliResult {
  bool aborted = false;
  std::uint64_t keysExamined = 0;
  double seconds = 0;
  std::vector<TCliCategory> categories;
  std::vector<TResultData> results;
};

// Runs one scan on the installed ports and waits for its end. Progress
// goes to `progress` on one line. A stop request ends it as aborted.
TCliResult RunScan(const TCliOptions& options, std::ostream& progress);
// Asks a running scan to stop (from a signal or console handler).
void RequestStop();
bool StopRequested();

// The reason text with its parameters filled in.
std::wstring FormatReason(const TResultData& r);
void WriteText(const TCliResult& result, std::ostream& out);
void WriteJson(const TCliResult& result, TScanLevel level, std::ostream& out);
std::string JsonString(std::wstring_view text);

}  // namespace hw::cli
