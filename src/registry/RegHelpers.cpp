/*
 * Answers one question about a key per call, through a registry object that lives only as long as
 * the helper needs it. RegAccessFor derives the access mask from the path, Opened applies root and
 * mask, and the helper then opens the key and turns a failure into a plain result such as false,
 * zero or the caller's default. The deep counts and emptiness tests repeat this for each sub-key
 * by recursion.
 */
#include "registry/RegHelpers.h"

#include "shell/SystemFlags.h"
#include "shell/SystemMessage.h"
#include "shell/Text.h"

namespace hw {

std::uint32_t RegAccessFor(std::wstring_view path, bool readOnly, bool applyView) {
  const std::uint32_t base = readOnly ? regaccess::Read : regaccess::AllAccess;
  const SystemFlags& f = Flags();
  // Without a view flag the system picks the view that is the default for the process.
  if (!applyView || !f.isWin64) return base;
  // On 6.0 and 5.2 a wow6432node path gets the 32-bit view; on 6.1 the same path gets the 64-bit
  // one.
  const bool oldWow = (f.major == 6 && f.minor == 0) || (f.major == 5 && f.minor == 2);
  if (oldWow && IContains(path, L"wow6432node")) return base | regaccess::Wow64_32Key;
  return base | regaccess::Wow64_64Key;
}

namespace {

// A registry object pointed at a root with the access for a path.
struct Opened {
  TOrvaRegistry reg;
  // Sets root and access but opens nothing, so each helper can choose its own way to open and see
  // the result.
  Opened(RegHandle root, std::uint32_t access) {
    reg.SetRootKey(root);
    reg.SetAccess(access);
  }
};

}  // namespace

bool RegKeyExists(RegHandle root, std::wstring_view path) {
  // Asks with the full-access mask, unlike RegKeyExistsOrDenied, which asks for read access and
  // takes a refusal as proof that the key is there.
  Opened o(root, RegAccessFor(path, false));
  return o.reg.OpenKey(path, false);
}

bool RegValueExists(RegHandle root, std::wstring_view path, std::wstring_view name) {
  Opened o(root, RegAccessFor(path, false));
  if (!o.reg.OpenKey(path, false)) {
    DebugOutText(o.reg.LastErrorMsg());
    return false;
  }
  return o.reg.ValueExists(name);
}

bool RegKeyExistsOrDenied(RegHandle root, std::wstring_view path, bool view) {
  Opened o(root, RegAccessFor(path, true, view));
  if (o.reg.OpenKeyReadOnlyCheck(path)) return true;
  // The error is still that of the open just made. Denied counts as existing, and every other
  // error as absent.
  return o.reg.LastError() == regstatus::AccessDenied;
}

bool RegValueExistsOrDenied(RegHandle root, std::wstring_view path, std::wstring_view name, bool view) {
  Opened o(root, RegAccessFor(path, true, view));
  // A refusal to open the key itself gives false here; only a refusal while asking for the value
  // counts as existing.
  if (!o.reg.OpenKeyReadOnly(path)) return false;
  if (o.reg.ValueExists(name)) return true;
  return o.reg.LastError() == regstatus::AccessDenied;
}

bool RegKeyInfoOf(RegHandle root, std::wstring_view path, RegKeyInfo& info) {
  // Cleared first, so a key that does not open leaves no counts from an earlier call.
  info = RegKeyInfo{};
  Opened o(root, RegAccessFor(path, true));
  return o.reg.OpenKeyReadOnly(path) && o.reg.GetKeyInfo(info);
}

bool RegSubKeyNames(RegHandle root, std::wstring_view path, std::vector<std::wstring>& list, bool readOnly) {
  list.clear();
  Opened o(root, RegAccessFor(path, readOnly));
  return o.reg.OpenKey(path, false) && o.reg.GetKeyNames(list);
}

bool RegValueNames(RegHandle root, std::wstring_view path, std::vector<std::wstring>& list, bool readOnly) {
  list.clear();
  Opened o(root, RegAccessFor(path, readOnly));
  return o.reg.OpenKeyReadOnly(path) && o.reg.GetValueNames(list);
}

bool RegReadValueText(RegHandle root, std::wstring_view path, std::wstring_view name, bool view,
                      std::wstring& text) {
  text.clear();
  Opened o(root, RegAccessFor(path, true, view));
  if (!o.reg.OpenKeyReadOnly(path)) return false;
  // The result only says that the key opened; it is true whatever the value lookup yields.
  text = o.reg.GetDataAsString(name, false);
  return true;
}

std::int32_t RegReadIntegerDef(RegHandle root, std::wstring_view path, std::wstring_view name, bool view,
                               std::int32_t def) {
  Opened o(root, RegAccessFor(path, true, view));
  if (!o.reg.OpenKeyReadOnly(path)) return def;
  std::int32_t v = def;
  return o.reg.ReadInteger(name, v) ? v : def;
}

bool RegDeleteValueAt(RegHandle root, std::wstring_view path, std::wstring_view name) {
  Opened o(root, RegAccessFor(path, false));
  return o.reg.OpenKey(path, false) && o.reg.DeleteValue(name);
}

std::uint32_t RegSubKeyCount(RegHandle root, std::wstring_view path) {
  Opened o(root, RegAccessFor(path, true));
  RegKeyInfo info;
  // Zero stands for a key that could not be read as well as for one without sub-keys.
  if (!o.reg.OpenKey(path, false) || !o.reg.GetKeyInfo(info)) return 0;
  return info.subKeys;
}

std::uint32_t RegValueCount(RegHandle root, std::wstring_view path) {
  Opened o(root, RegAccessFor(path, false));
  RegKeyInfo info;
  if (!o.reg.OpenKey(path, false) || !o.reg.GetKeyInfo(info)) return 0;
  return info.values;
}

std::uint64_t RegCountSubKeysDeep(RegHandle root, std::wstring_view path, bool recurse) {
  std::vector<std::wstring> names;
  {
    // The inner scope ends before the recursion, so a deep tree does not keep one key open per
    // level.
    Opened o(root, RegAccessFor(path, false));
    if (!o.reg.OpenKey(path, false) || !o.reg.GetKeyNames(names)) return 0;
  }
  // The key at the path is not counted itself. With 2 sub-keys, one of which holds 3 more, the
  // result is 5, or 2 without recursion.
  std::uint64_t total = names.size();
  if (recurse)
    for (const auto& n : names) total += RegCountSubKeysDeep(root, std::wstring(path) + L"\\" + n, true);
  return total;
}

std::uint64_t RegCountItemsDeep(RegHandle root, std::wstring_view path) {
  std::vector<std::wstring> names;
  RegKeyInfo info;
  {
    Opened o(root, RegAccessFor(path, true));
    // A key that does not open counts as one item. Otherwise only values count: 2 values here and
    // 3 in a sub-key give 5, and an empty sub-key adds nothing.
    if (!o.reg.OpenKey(path, false)) return 1;
    if (o.reg.GetKeyInfo(info)) o.reg.GetKeyNames(names, {}, &info);
  }
  std::uint64_t total = info.values;
  for (const auto& n : names) total += RegCountItemsDeep(root, std::wstring(path) + L"\\" + n);
  return total;
}

namespace {

// Whether every sub-tree of the open key is empty. Sub-keys are named one
// at a time and each tested at once, the key staying open meanwhile: the
// first that is not empty ends the test without naming the rest (the
// machine's Classes key has tens of thousands).
bool SubTreesEmpty(TOrvaRegistry& reg, RegHandle root, std::wstring_view path, const RegKeyInfo& info) {
  bool empty = true;
  const std::wstring base = std::wstring(path) + L"\\";
  reg.ForEachKeyName(info, [&](const std::wstring& n) {
    // Recurses through RegIsEmptyTree, not RegIsEmptyKey, so the allowance for a blank default
    // value holds for the top key only.
    empty = RegIsEmptyTree(root, base + n);
    return empty;
  });
  return empty;
}

}  // namespace

bool RegIsEmptyTree(RegHandle root, std::wstring_view path, std::optional<RegKeyInfo>* top) {
  Opened o(root, RegAccessFor(path, true));
  RegKeyInfo info;
  // What cannot be read is taken as not empty, and one such sub-key makes the whole tree count as
  // not empty.
  if (!o.reg.OpenKeyReadOnly(path) || !o.reg.GetKeyInfo(info)) return false;
  if (top) *top = info;
  // A value settles the matter before any sub-key has to be opened.
  if (info.values != 0) return false;
  return info.subKeys == 0 || SubTreesEmpty(o.reg, root, path, info);
}

bool RegIsEmptyKey(RegHandle root, std::wstring_view path, std::optional<RegKeyInfo>* top) {
  Opened o(root, RegAccessFor(path, true));
  RegKeyInfo info;
  if (!o.reg.OpenKeyReadOnly(path) || !o.reg.GetKeyInfo(info)) return false;
  if (top) *top = info;
  std::uint32_t values = info.values;
  // A lone default value whose text trims to nothing counts as no value. A single named value, or
  // a second value beside the default, keeps the key from being empty.
  if (values == 1) {
    std::vector<std::wstring> valueNames;
    o.reg.GetValueNames(valueNames, &info);
    if (valueNames.size() == 1 && valueNames[0].empty() && Trim(o.reg.GetDataAsString(L"")).empty()) values = 0;
  }
  if (values != 0) return false;
  return info.subKeys == 0 || SubTreesEmpty(o.reg, root, path, info);
}

}  // namespace hw
