#pragma once
// "hwcli tuneup": lists the tuneup items with their category, state and
// recommended flag (text or JSON), and applies or reverts items by name.
// Reverting puts back the values recorded when the item was applied (the
// undo journal in the data folder), else the Windows defaults.
#include <ostream>
#include <string>
#include <vector>

namespace hw::cli {

struct TTuneupRequest {
  enum class Action { List, Apply, Revert } action = Action::List;
  bool json = false;
  std::vector<std::wstring> ids;
  std::wstring dataDir;        // journal folder; empty: the default data folder
};

bool IsTuneupCommand(const std::vector<std::wstring>& args);
// "tuneup [--json] [--data-dir DIR]", "tuneup apply|revert ID... [--data-dir DIR]".
bool ParseTuneup(const std::vector<std::wstring>& args, TTuneupRequest& request, std::wstring& error);
std::wstring TuneupUsage();

// Runs on the installed ports; returns the exit code (0 done, 1 an item
// failed or rights are missing, 2 usage).
int RunTuneup(const TTuneupRequest& request, std::ostream& out, std::ostream& err);

}  // namespace hw::cli
