/*
 * Keeps registry values and state text in an INI file, one section per id, so that a change can be
 * undone later. Capture reads a value as it is now, Record stores a set of them under an id, Find
 * rebuilds that set and Put writes one value back to the registry. Capture and Record therefore
 * have to run before the change they guard. Only the path is held between calls: the INI text is
 * loaded anew by each call that needs it.
 */
#include "tuneup/OptJournal.h"

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "registry/RegPaths.h"
#include "shell/FileSystemPort.h"
#include "shell/Text.h"

namespace hw {

TOptJournal::TOptJournal(std::wstring path) : fPath(std::move(path)) {}

// A missing file counts as an empty journal and succeeds. False means that an existing file could
// not be read, and Record and Remove then stop before they save over it.
bool TOptJournal::Load(TMemIniFile& ini) const {
  if (!FileSystem().Exists(fPath)) return true;
  return ini.LoadFromFile(fPath);
}

std::optional<TJournalEntry> TOptJournal::Find(const std::wstring& id) const {
  TMemIniFile ini;
  if (!Enabled() || !Load(ini) || !ini.SectionExists(id)) return std::nullopt;
  TJournalEntry e;
  e.state = ini.ReadString(id, L"State", L"");
  const int n = ini.ReadInteger(id, L"Values", 0);
  // Each value's fields carry its index as a suffix: Values=2 means Root0, Key0 and so on, then
  // Root1, Key1.
  for (int i = 0; i < n; ++i) {
    const std::wstring k = std::to_wstring(i);
    TJournalValue v;
    v.root = RootKeyFromName(ini.ReadString(id, L"Root" + k, L""));
    v.key = ini.ReadString(id, L"Key" + k, L"");
    v.name = ini.ReadString(id, L"Name" + k, L"");
    v.present = ini.ReadBool(id, L"Present" + k, false);
    v.type = static_cast<std::uint32_t>(ini.ReadInt64(id, L"Type" + k, 0));
    const std::wstring hex = ini.ReadString(id, L"Data" + k, L"");
    try {
      v.data = HexTextToBytes(hex);
    } catch (const std::invalid_argument&) {
      return std::nullopt;   // a damaged entry is not trusted: the catalogue's default applies
    }
    e.values.push_back(std::move(v));
  }
  return e;
}

bool TOptJournal::Record(const std::wstring& id, const TJournalEntry& e) {
  if (!Enabled()) return true;
  TMemIniFile ini;
  if (!Load(ini)) return false;
  if (ini.SectionExists(id)) return true;
  ini.WriteString(id, L"State", e.state);
  ini.WriteInteger(id, L"Values", static_cast<std::int64_t>(e.values.size()));
  for (std::size_t i = 0; i < e.values.size(); ++i) {
    const TJournalValue& v = e.values[i];
    const std::wstring k = std::to_wstring(i);
    ini.WriteString(id, L"Root" + k, RootKeyName(v.root));
    ini.WriteString(id, L"Key" + k, v.key);
    ini.WriteString(id, L"Name" + k, v.name);
    ini.WriteBool(id, L"Present" + k, v.present);
    ini.WriteInteger(id, L"Type" + k, v.type);
    ini.WriteString(id, L"Data" + k, HexBytes(v.data.data(), v.data.size()));
  }
  const std::wstring folder = ExtractFilePath(fPath);
  if (!folder.empty()) FileSystem().CreateDirectories(folder);
  return ini.SaveToFile(fPath);
}

bool TOptJournal::Remove(const std::wstring& id) {
  if (!Enabled()) return true;
  TMemIniFile ini;
  if (!Load(ini)) return false;
  if (!ini.SectionExists(id)) return true;
  ini.EraseSection(id);
  return ini.SaveToFile(fPath);
}

TJournalValue TOptJournal::Capture(RegHandle root, const std::wstring& key, const std::wstring& name) {
  TJournalValue v;
  v.root = root;
  v.key = key;
  v.name = name;
  TOrvaRegistry reg;
  reg.SetRootKey(root);
  reg.SetAccess(RegAccessFor(key, true));
  // If the key does not open, present keeps its default of false, which Put takes as an order to
  // delete the value.
  if (reg.OpenKey(key, false)) v.present = reg.ReadRaw(name, v.type, v.data);
  return v;
}

bool TOptJournal::Put(const TJournalValue& v) {
  TOrvaRegistry reg;
  reg.SetRootKey(v.root);
  reg.SetAccess(RegAccessFor(v.key, false));
  if (!v.present) {
    if (!reg.OpenKey(v.key, false)) return true;   // no key, no value: as it was
    // A value that is already gone counts as success; only a failed delete gives false.
    return !reg.ValueExists(v.name) || reg.DeleteValue(v.name);
  }
  if (!reg.OpenKey(v.key, true)) return false;
  try {
    reg.WriteRaw(v.name, v.type, v.data.data(), static_cast<std::uint32_t>(v.data.size()));
  } catch (const ERegistryException&) {
    return false;
  }
  return true;
}

}  // namespace hw
