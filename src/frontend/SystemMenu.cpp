/*
 * Builds the main window's menu as a plain list of items. SystemMenu adds the items from top to
 * bottom through Item and Separator and adjusts the one just added through back(), so such a line
 * must directly follow its push_back. LanguageMenu supplies the nested language list. Ticks,
 * visibility and enabling come from TMenuState and captions from Translate at the time of the
 * call, so the list is a snapshot and has to be built again after a change of language, style or
 * busy state.
 */
#include "frontend/SystemMenu.h"

#include "shell/Localize.h"
#include "shell/Text.h"

namespace hw {
namespace {

// Keys and English captions of the items, all in section "Translation".
constexpr TText kHelp{L"Translation", L"pmHelp", L"Help Online"};
constexpr TText kForum{L"Translation", L"pmforum", L"Forum"};
constexpr TText kHome{L"Translation", L"pmHome", L"Home Page"};
constexpr TText kContact{L"Translation", L"pmContact", L"Contact us"};
constexpr TText kPortable{L"Translation", L"pmPortable", L"Create a portable version"};
constexpr TText kCheckNew{L"Translation", L"pmCheckNew", L"Checks for new version"};
constexpr TText kBackup{L"Translation", L"FrmHWD.OrvaSimpleButton1.caption", L"Backup"};
constexpr TText kRestore{L"Translation", L"FrmHWD.btnrestore.caption", L"Restore"};
constexpr TText kSettings{L"Translation", L"FrmHWD.btnsettings.caption", L"Settings"};
constexpr TText kLang{L"Translation", L"pmLang", L"Languages"};
constexpr TText kStyle{L"Translation", L"pmStyle", L"Style"};
constexpr TText kAbout{L"Translation", L"pmAbout", L"About.."};
constexpr TText kTranslateTo{L"Message", L"TranslateTo", L"Translate to.."};

TMenuItem Item(const TText& t, TMenuCommand command) {
  TMenuItem i;
  i.Key = std::wstring(t.Key);
  i.Caption = Translate(t);
  i.Command = command;
  return i;
}

TMenuItem Separator(const wchar_t* name) {
  TMenuItem i;
  i.Key = name;
  i.Separator = true;
  return i;
}

}  // namespace

std::wstring LanguageItemFile(const TMenuState& state, const TLanguageEntry& entry) {
  return state.ProgramPath + kLanguageFolder + entry.BaseName + L".ini";
}

std::vector<TMenuItem> LanguageMenu(const std::vector<TLanguageEntry>& languages, const TMenuState& state) {
  std::vector<TMenuItem> items;
  for (std::size_t i = 0; i < languages.size(); ++i) {
    TMenuItem item;
    item.Key = L"lang" + std::to_wstring(i);
    item.Caption = languages[i].NativeName;
    item.Command = TMenuCommand::Language;
    // The index points into `languages`, so a click can be resolved only against the same list in
    // the same order.
    item.Index = static_cast<int>(i);
    item.Radio = true;
    // This compares path text, not files: the path in use must be spelled the way LanguageItemFile
    // builds it, or no language is ticked.
    item.Checked = IEquals(LanguageItemFile(state, languages[i]), state.LanguageFile);
    items.push_back(std::move(item));
  }
  items.push_back(Item(kTranslateTo, TMenuCommand::TranslateTo));
  return items;
}

std::vector<TMenuItem> SystemMenu(const std::vector<TLanguageEntry>& languages, const TMenuState& state) {
  std::vector<TMenuItem> m;
  m.push_back(Item(kHelp, TMenuCommand::Help));
  m.back().Shortcut = L"F1";
  m.push_back(Item(kForum, TMenuCommand::Forum));
  // The item is hidden rather than left out, so the order and number of entries stay the same in
  // both builds.
  m.back().Visible = !state.IsJP;
  m.push_back(Item(kHome, TMenuCommand::Home));
  m.push_back(Item(kContact, TMenuCommand::Contact));
  m.push_back(Separator(L"N1"));
  m.push_back(Item(kPortable, TMenuCommand::Portable));
  m.push_back(Item(kCheckNew, TMenuCommand::CheckNew));
  m.push_back(Separator(L"N2"));
  m.push_back(Item(kBackup, TMenuCommand::Backup));
  m.back().Enabled = !state.Busy;
  m.push_back(Item(kRestore, TMenuCommand::Restore));
  m.back().Enabled = !state.Busy;
  m.push_back(Item(kSettings, TMenuCommand::Settings));
  m.push_back(Separator(L"N2_"));
  // Opening a submenu is not an action, so its parent carries None and only the nested items carry
  // commands.
  m.push_back(Item(kLang, TMenuCommand::None));
  m.back().Items = LanguageMenu(languages, state);
  m.push_back(Separator(L"N3"));
  m.push_back(Item(kStyle, TMenuCommand::None));
  TMenuItem light = Item(texts::kSkinLight, TMenuCommand::StyleLight);
  TMenuItem dark = Item(texts::kSkinDark, TMenuCommand::StyleDark);
  light.Radio = dark.Radio = true;
  light.Checked = !state.Dark;
  dark.Checked = state.Dark;
  // The braces copy both items, so their radio and tick flags have to be set before this line.
  m.back().Items = {light, dark};
  m.push_back(Item(kAbout, TMenuCommand::About));
  return m;
}

}  // namespace hw
