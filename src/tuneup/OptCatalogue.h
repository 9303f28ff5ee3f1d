#pragma once
// The tuneup catalogue: INI text embedded in the programs (resource
// "optcfg"), parsed into items and filtered for the machine. Runs on the
// thread that creates the engine.
#include <functional>
#include <string>
#include <string_view>

#include "shell/IniFile.h"
#include "tuneup/OptDefine.h"

namespace hw {

TCategory NameToCategory(std::wstring_view name);   // unknown: crSysSpeed
std::wstring CategoryToName(TCategory category);
std::wstring CategoryDefaultCaption(std::wstring_view name);   // unknown: the name itself

TWinVersion ParseWinVersion(std::wstring_view name);   // unknown: osWin11
TOSSet ParseOSSet(std::wstring_view text);
TOSBit ParseOSBit(std::wstring_view text);
ATOSDefaultValue ParseOSDefaults(std::wstring_view osText, std::wstring_view defaultText);
// KeyType code of the catalogue (0..4) to the registry type it stands for.
std::uint32_t KeyTypeFromCode(std::int32_t code);

// What loading needs to know about the machine besides the catalogue.
struct TCatalogueMachine {
  TWinVersion version = osAll;
  bool isWin64 = false;
  bool hasSSD = false;
  // Undecided protection state (3) drops a "PUA" item; asked only when such an item exists.
  std::function<int()> probePUA;
};

// Appends the items that pass the filters, each category's items from the
// highest section index down, rows in reverse order of their index.
void LoadOptItems(const TMemIniFile& ini, TOptItemList& list, const TCatalogueMachine& machine);

// The catalogue text the build embeds (the same text as the resource).
std::wstring EmbeddedCatalogueText();

}  // namespace hw
