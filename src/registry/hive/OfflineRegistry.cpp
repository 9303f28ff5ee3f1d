/*
 * Mounts hive files into the in-memory registry this class builds on and then answers as a
 * read-only registry. Mount decodes each file into a TreeKey and plants it at the place kPlaces
 * gives for its kind. While fMounted is false, CreateKey and SetValue pass through to
 * MemoryRegistry; once Mount has set it, they change nothing. ParseOfflineHive prepares the input
 * for Mount, and SystemDrive reads from the result.
 */
#include "registry/hive/OfflineRegistry.h"

#include "registry/hive/HiveReader.h"
#include "registry/hive/HiveTree.h"
#include "shell/Codec.h"
#include "shell/FileSystemPort.h"
#include "shell/Text.h"

namespace hw::hive {
namespace {

using regstatus::AccessDenied;

struct Place {
  const wchar_t* kind;
  RegHandle root;
  const wchar_t* path;
};
// NTUSER has an empty path, so its keys go directly below the user root.
const Place kPlaces[] = {
    {L"SOFTWARE", HKEY_LOCAL_MACHINE_, L"SOFTWARE"},
    {L"SYSTEM", HKEY_LOCAL_MACHINE_, L"SYSTEM"},
    {L"NTUSER", HKEY_CURRENT_USER_, L""},
    {L"USRCLASS", HKEY_CURRENT_USER_, L"Software\\Classes"},
};

const Place* FindPlace(std::wstring_view kind) {
  for (const Place& p : kPlaces)
    if (IEquals(kind, p.kind)) return &p;
  return nullptr;
}

}  // namespace

// Splits at the first '=', so later ones stay in the file name: system=C:\a=b gives kind SYSTEM
// and file C:\a=b. A missing or empty file name fails; so does an unknown kind, but only after
// hive has been filled.
bool ParseOfflineHive(std::wstring_view text, OfflineHive& hive) {
  const std::size_t eq = text.find(L'=');
  if (eq == std::wstring_view::npos || eq + 1 >= text.size()) return false;
  hive.kind = ToUpper(text.substr(0, eq));
  hive.file = std::wstring(text.substr(eq + 1));
  return FindPlace(hive.kind) != nullptr;
}

// Pass all hives in one call, since after a successful one PlantTree's writes are refused. On
// failure, trees planted so far stay in place.
bool OfflineRegistry::Mount(const std::vector<OfflineHive>& hives, std::wstring& error) {
  // The user's classes go below the user's hive, so NTUSER is planted first.
  std::vector<const OfflineHive*> order;
  for (const OfflineHive& h : hives)
    if (!IEquals(h.kind, L"USRCLASS")) order.push_back(&h);
  for (const OfflineHive& h : hives)
    if (IEquals(h.kind, L"USRCLASS")) order.push_back(&h);
  for (const OfflineHive* h : order) {
    const Place* place = FindPlace(h->kind);
    if (!place) return error = L"unknown hive kind " + h->kind, false;
    Bytes bytes;
    std::uint32_t code = 0;
    if (!FileSystem().ReadFile(h->file, bytes, &code))
      return error = h->file + L": cannot be read (error " + std::to_wstring(code) + L")", false;
    HiveReader reader;
    TreeKey tree;
    std::wstring why;
    // When Open fails, why is still empty, so the message comes from the reader.
    if (!reader.Open(std::move(bytes)) || !ReadHiveTree(reader, tree, why))
      return error = h->file + L": " + (why.empty() ? reader.Error() : why), false;
    RegHandle key = 0;
    if (RegStatus st = MemoryRegistry::CreateKey(place->root, place->path, regaccess::AllAccess, key); st != 0)
      return error = h->file + L": cannot be mounted (" + std::to_wstring(st) + L")", false;
    // The cast does not bypass the overrides: PlantTree reaches them through virtual calls, and
    // they let writes through only because fMounted is still false.
    const RegStatus st = PlantTree(*static_cast<MemoryRegistry*>(this), key, tree, fSkipped);
    MemoryRegistry::CloseKey(key);
    if (st != 0) return error = h->file + L": cannot be mounted (" + std::to_wstring(st) + L")", false;
    if (IEquals(h->kind, L"SYSTEM")) {
      // CurrentControlSet is a link Windows makes at start; offline it is a copy of the current set.
      std::uint32_t current = 1;
      for (const TreeKey& k : tree.children)
        if (IEquals(k.name, L"Select"))
          for (const TreeValue& v : k.values)
            if (IEquals(v.name, L"Current") && v.data.size() >= 4)
              current = v.data[0] | v.data[1] << 8 | v.data[2] << 16 | std::uint32_t(v.data[3]) << 24;
      std::wstring set = std::to_wstring(current);
      // Pads to three digits: Current bytes 02 00 00 00 give 2, then two zeros in front, so
      // ControlSet002. Without a Current value of at least 4 bytes the set is ControlSet001.
      set = L"ControlSet" + std::wstring(3 - std::min<std::size_t>(3, set.size()), L'0') + set;
      for (const TreeKey& k : tree.children) {
        if (!IEquals(k.name, set)) continue;
        RegHandle ccs = 0;
        if (MemoryRegistry::CreateKey(HKEY_LOCAL_MACHINE_, L"SYSTEM\\CurrentControlSet", regaccess::AllAccess, ccs) ==
            0) {
          // A failure here does not fail the mount, and keys skipped in this set are counted a
          // second time.
          PlantTree(*static_cast<MemoryRegistry*>(this), ccs, k, fSkipped);
          MemoryRegistry::CloseKey(ccs);
        }
      }
    }
  }
  fMounted = true;
  return true;
}

// A SystemRoot of d:\Windows gives D:. The answer stays C: when the key cannot be opened, the
// value cannot be read or its second character is no colon.
std::wstring OfflineRegistry::SystemDrive() {
  RegHandle key = 0;
  std::wstring drive = L"C:";
  if (OpenKey(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", regaccess::Read, key) != 0)
    return drive;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  if (ReadValue(key, L"SystemRoot", type, data) == 0) {
    const std::wstring root = FromUtf16Le(data);
    if (root.size() >= 2 && root[1] == L':') drive = ToUpper(root.substr(0, 2));
  }
  CloseKey(key);
  return drive;
}

// Mounting writes through the base class; once mounted only existing keys open.
RegStatus OfflineRegistry::CreateKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access,
                                     RegHandle& result, bool* created) {
  if (!fMounted) return MemoryRegistry::CreateKey(parent, subKey, access, result, created);
  // Creating a key that exists acts as an open; a missing one gives AccessDenied instead of
  // FileNotFound, as creating it would be a write.
  if (created) *created = false;
  const RegStatus st = OpenKey(parent, subKey, access, result);
  return st == regstatus::FileNotFound ? AccessDenied : st;
}

RegStatus OfflineRegistry::SetValue(RegHandle key, std::wstring_view name, std::uint32_t type,
                                    const std::uint8_t* data, std::uint32_t size) {
  return fMounted ? AccessDenied : MemoryRegistry::SetValue(key, name, type, data, size);
}
// This and the calls below are refused even while mounting, as Mount writes only through CreateKey
// and SetValue.
RegStatus OfflineRegistry::DeleteValue(RegHandle, std::wstring_view) { return AccessDenied; }
RegStatus OfflineRegistry::DeleteTree(RegHandle, std::wstring_view, std::uint32_t) { return AccessDenied; }
RegStatus OfflineRegistry::LoadHive(RegHandle, std::wstring_view, std::wstring_view) { return AccessDenied; }
RegStatus OfflineRegistry::UnloadHive(RegHandle, std::wstring_view) { return AccessDenied; }
RegStatus OfflineRegistry::SaveKey(RegHandle, std::wstring_view) { return AccessDenied; }
RegStatus OfflineRegistry::ReplaceKey(RegHandle, std::wstring_view, std::wstring_view, std::wstring_view) {
  return AccessDenied;
}

}  // namespace hw::hive
