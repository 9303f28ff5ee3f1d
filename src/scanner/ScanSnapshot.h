#pragma once
// Registry answers that several categories of one scan need, read once and
// shared by them: the top-level key names of HKEY_CLASSES_ROOT, which the
// class-root walk and the file-type checks both go through (and whose
// count both progress estimates take), and which class keys exist, which
// several checks ask about the same keys (one proxy class named by most
// interfaces, one program id named by several extensions), and the class
// keys the class-root walk read that the file-type checks read again. The
// scanner creates one snapshot when a scan starts and drops it when the
// scan ends, so nothing read in one scan is seen by the next.
// Thread: created, used and freed by the scan worker only.
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "registry/RegTypes.h"
#include "shell/ArenaTable.h"
#include "shell/Text.h"

namespace hw {

// The sub-keys of one key as RegSubKeyNames lists them (opened read-only,
// view by path), and the sub-key count its QueryInfoKey gave.
struct TKeyNames {
  bool opened = false;
  std::uint32_t subKeys = 0;
  std::vector<std::wstring> names;
};
using TKeyNamesPtr = std::shared_ptr<const TKeyNames>;

// Lists root\path now. `stop` is asked between names; once it says yes the
// list ends early and `complete` is false.
TKeyNamesPtr ListSubKeys(RegHandle root, std::wstring_view path, const std::function<bool()>& stop, bool& complete);

// One key as a walk read it, all of it: counts, every sub-key name, every
// value's type and bytes.
struct TKeyRecord {
  struct Value {
    std::wstring name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
  };
  RegKeyInfo info;
  std::vector<std::wstring> subKeys;
  std::vector<Value> values;
};

// A kept key as the snapshot holds it: views into the snapshot's own
// memory, valid while the snapshot lives.
struct TKeptKey {
  struct Value {
    std::wstring_view name;
    std::uint32_t type = 0;
    std::span<const std::uint8_t> data;
  };
  RegKeyInfo info;
  std::span<const std::wstring_view> subKeys;
  std::span<const Value> values;
  // The value of that name (case-insensitive, as the registry matches), or null.
  const Value* Find(std::wstring_view name) const;
  bool HasSubKey(std::wstring_view name) const;
};

// What the snapshot knows of a class key: read by the walk, known to be
// absent (its parent was read and does not list it), or not known.
enum class TClassKeyState { Unknown, Absent, Present };

class TScanSnapshot {
 public:
  // HKEY_CLASSES_ROOT's top-level names in the view that a read-only open
  // of the root selects; listed on the first call for that view. A listing
  // cut short by `stop` is returned but not kept.
  TKeyNamesPtr ClassRootNames(const std::function<bool()>& stop);
  // RegKeyExistsOrDenied(HKEY_CLASSES_ROOT, path), asked of the registry on
  // the first call for that path (spelled exactly so) and view.
  // Known keys answer without the registry.
  bool ClassKeyExists(std::wstring_view path);

  // Whether the class-root walk keeps the key at this path below
  // HKEY_CLASSES_ROOT: the top-level class keys and the few sub-keys the
  // file-type and CLSID checks read again (CLSID, DefaultIcon and
  // shell\open\command).
  static bool KeepsClassKey(std::wstring_view path);
  // The walk's record of a key it read whole (opened for reading in the
  // view RegAccessFor gives the path). Sub-key names are kept for
  // top-level keys only: a kept key's absent sub-keys are known from them.
  void KeepClassKey(std::wstring_view path, const TKeyRecord& record);
  // What is known of HKEY_CLASSES_ROOT\path; `record` is set when Present.
  TClassKeyState FindClassKey(std::wstring_view path, const TKeptKey*& record) const;

 private:
  std::map<std::uint32_t, TKeyNamesPtr> fClassRoot;   // by the view bits of the access
  // What the scan keeps lives in one growing arena, built once and never
  // freed one by one: the end of a scan (also a stopped one) frees a few
  // blocks rather than every name and value, which took a stop past 100 ms.
  std::pmr::monotonic_buffer_resource fArena{64 * 1024};
  std::wstring_view ArenaText(std::wstring_view s);
  // The tables live in the arena too: dropping the snapshot does not walk them.
  // By view bits and path as asked: case-insensitive matching stays the registry's.
  using Answers = std::pmr::unordered_map<THashedText, bool, THashedTextHash>;
  Answers* fClassKeyExists = MakeArenaTable<Answers>(fArena);
  // By view bits and upper-case path.
  using KeptKeys = std::pmr::unordered_map<THashedText, TKeptKey, THashedTextHash>;
  KeptKeys* fClassKeys = MakeArenaTable<KeptKeys>(fArena);
  mutable std::wstring fId;   // the table key being looked up
};

}  // namespace hw
