/*
 * Turns the tuneup command's arguments into a request and carries it out against the optimization
 * engine, built from the catalogue and the undo journal's path. ParseTuneup checks the form of the
 * command only; whether an item exists is found out in RunTuneup, after the engine has searched
 * the system. A listing ends there, while apply and revert look up their items, change them one by
 * one and search again to print the resulting states.
 */
#include "app/hwcli/HwcliTuneup.h"

#include "app/hwcli/HwcliClean.h"
#include "app/hwcli/HwcliCore.h"
#include "shell/Codec.h"
#include "shell/Json.h"
#include "shell/ConfigFolders.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"
#include "shell/WinVersion.h"
#include "tuneup/OptCatalogue.h"
#include "tuneup/OptEngine.h"

namespace hw::cli {

bool IsTuneupCommand(const std::vector<std::wstring>& args) { return !args.empty() && args[0] == L"tuneup"; }

std::wstring TuneupUsage() {
  return L"usage: hwcli tuneup [--json] [--data-dir DIR]\n"
         L"       hwcli tuneup apply ID... [--data-dir DIR]\n"
         L"       hwcli tuneup revert ID... [--data-dir DIR]";
}

// Starts from a fresh request, so nothing of an earlier parse remains. For example, "tuneup apply
// A --data-dir D" gives Apply, ids {A} and dataDir D, while "tuneup A" fails as an unknown option
// because a list takes no names.
bool ParseTuneup(const std::vector<std::wstring>& args, TTuneupRequest& r, std::wstring& error) {
  r = TTuneupRequest{};
  if (!IsTuneupCommand(args)) return error = L"not a tuneup command", false;
  std::size_t i = 1;
  // The action word counts only directly after "tuneup"; further on, "apply" is read as an item
  // name, or refused in a listing.
  if (i < args.size() && (args[i] == L"apply" || args[i] == L"revert")) {
    r.action = args[i] == L"apply" ? TTuneupRequest::Action::Apply : TTuneupRequest::Action::Revert;
    ++i;
  }
  for (; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    // With apply or revert, --json falls through to the "--" branch below and is refused as
    // unknown.
    if (a == L"--json" && r.action == TTuneupRequest::Action::List) {
      r.json = true;
    } else if (a == L"--data-dir") {
      if (i + 1 >= args.size()) return error = L"--data-dir needs a folder", false;
      // Takes the next argument as it stands, even one starting with "--"; if the option is
      // repeated, the last folder wins.
      r.dataDir = args[++i];
    } else if (a.starts_with(L"--") || r.action == TTuneupRequest::Action::List) {
      return error = L"unknown option: " + a, false;
    } else {
      r.ids.push_back(a);
    }
  }
  if (r.action != TTuneupRequest::Action::List && r.ids.empty()) return error = L"name at least one item", false;
  return true;
}

namespace {

std::string Utf8(std::wstring_view s) { return ToUtf8(s); }

const char* StateText(const TOptItem& item) { return item.Optimized ? "optimized" : "unoptimized"; }

void WriteList(const TOptSettingsHelper& engine, bool json, std::ostream& out) {
  if (json) {
    Json items = Json::array();
    for (int i = 0; i < engine.Count(); ++i) {
      const TOptItem& item = *engine.Get(i);
      items.push_back({{"id", JsonValue(item.TranName)},
                       {"category", JsonValue(CategoryToName(item.Category))},
                       {"caption", JsonValue(item.LongName)},
                       {"state", StateText(item)},
                       {"recommended", item.Recommended}});
    }
    out << JsonDump(Json{{"version", JsonValue(GetWinVersionText())}, {"items", std::move(items)}}) << "\n";
    return;
  }
  for (int i = 0; i < engine.Count(); ++i) {
    const TOptItem& item = *engine.Get(i);
    out << Utf8(CategoryToName(item.Category)) << "\t" << StateText(item) << "\t"
        << (item.Recommended ? "recommended" : "-") << "\t" << Utf8(item.TranName) << "\t" << Utf8(item.LongName)
        << "\n";
  }
  out << engine.UnOptCount() << " of " << engine.Count() << " items can be optimized\n";
}

// An item by the name the list shows, or by the power plan's one name.
POptItem FindItem(const TOptSettingsHelper& engine, const std::wstring& id) {
  // The engine's own lookup goes first. Otherwise the journal names are compared without regard to
  // case, and the first match is taken.
  if (POptItem p = engine.Find(id)) return p;
  for (int i = 0; i < engine.Count(); ++i)
    if (IEquals(JournalId(*engine.Get(i)), id)) return engine.Get(i);
  return nullptr;
}

}  // namespace

int RunTuneup(const TTuneupRequest& r, std::ostream& out, std::ostream& err) {
  const bool change = r.action != TTuneupRequest::Action::List;
  // Listing needs no rights, so only a change is turned away here, before the catalogue is loaded.
  if (change && !System().IsAdministrator()) {
    err << "Applying or reverting tuneup items needs administrator rights\n";
    return kExitFailures;
  }
  TMemIniFile catalogue;
  LoadCatalogue(catalogue);
  TOptSetup setup;
  const std::wstring data = r.dataDir.empty() ? DefaultDataFolder() : WithTrailingBackslash(r.dataDir);
  // If no data folder is known, the journal path keeps the default from TOptSetup.
  if (!data.empty()) setup.journalPath = data + L"TuneupJournal.ini";
  TOptSettingsHelper engine(catalogue, setup);
  engine.SearchUnOptimizedItems();
  if (!change) {
    WriteList(engine, r.json, out);
    return 0;
  }
  // Every name is resolved before the first change, so one unknown name returns 2 with nothing
  // applied or reverted.
  std::vector<POptItem> items;
  for (const std::wstring& id : r.ids) {
    POptItem item = FindItem(engine, id);
    if (!item) {
      err << "No tuneup item " << Utf8(id) << " on this system\n";
      return 2;
    }
    items.push_back(item);
  }
  const bool restore = r.action == TTuneupRequest::Action::Revert;
  int rc = 0;
  // A failed item does not stop the ones after it; the failure code stays in rc even when later
  // items succeed.
  for (POptItem item : items) {
    const TOptResult result = engine.Optimize(*item, restore);
    out << Utf8(item->TranName) << ": ";
    if (result.ok) {
      out << (restore ? "reverted" : "applied") << "\n";
    } else {
      out << (restore ? "revert failed: " : "apply failed: ") << Utf8(result.error) << "\n";
      rc = kExitFailures;
    }
  }
  // Searched again so that the closing lines show the state found on the system, not the one
  // expected. The item pointers from before this search are used after it, so the search must keep
  // the items in place.
  engine.SearchUnOptimizedItems();
  for (POptItem item : items) out << Utf8(item->TranName) << " is now " << StateText(*item) << "\n";
  return rc;
}

}  // namespace hw::cli
