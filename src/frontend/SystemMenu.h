#pragma once
// The main window's system menu as data: its items in order with their
// translated captions, which are visible, enabled and ticked, and the
// languages submenu. The window turns the list into a real menu each time
// it opens. Window thread only.
#include <string>
#include <vector>

#include "shell/Language.h"

namespace hw {

enum class TMenuCommand {
  None, Help, Forum, Home, Contact, Portable, CheckNew, Backup, Restore, Settings,
  Language,        // one per language file; `Index` is its place in the list
  TranslateTo, StyleLight, StyleDark, About,
};

struct TMenuItem {
  std::wstring Key;        // the item's name ("pmHelp", "N1" for a separator)
  std::wstring Caption;    // translated
  std::wstring Shortcut;   // shown at the right ("F1")
  TMenuCommand Command = TMenuCommand::None;
  int Index = 0;
  bool Visible = true, Enabled = true, Checked = false, Radio = false, Separator = false;
  std::vector<TMenuItem> Items;   // a submenu
};

struct TMenuState {
  bool Busy = false;        // a page scans or cleans
  bool IsJP = false;        // regional build: no forum
  bool Dark = false;
  std::wstring LanguageFile;   // the file in use
  std::wstring ProgramPath;    // trailing backslash
};

// The languages submenu: one radio item per language file (ticked for the
// file in use), then "Translate to..".
std::vector<TMenuItem> LanguageMenu(const std::vector<TLanguageEntry>& languages, const TMenuState& state);
// The whole menu in its order.
std::vector<TMenuItem> SystemMenu(const std::vector<TLanguageEntry>& languages, const TMenuState& state);

// The file a language item stands for: program folder + "Languages\" + base + ".ini".
std::wstring LanguageItemFile(const TMenuState& state, const TLanguageEntry& entry);

}  // namespace hw
