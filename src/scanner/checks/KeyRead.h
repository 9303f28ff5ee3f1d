#pragma once
// One key opened read-only (access and view chosen from its path) for a
// check that lists its names and reads several of its values, and a
// depth-first walk of the sub-keys below a key.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"

namespace hw {

class TKeyRead {
 public:
  TKeyRead(RegHandle root, std::wstring_view key) {
    fReg.SetRootKey(root);
    fReg.SetAccess(RegAccessFor(key, true));
    fOpen = fReg.OpenKeyReadOnly(key);
  }
  bool Open() const { return fOpen; }
  std::vector<std::wstring> ValueNames() {
    std::vector<std::wstring> names;
    if (fOpen) fReg.GetValueNames(names);
    return names;
  }
  std::vector<std::wstring> SubKeyNames() {
    std::vector<std::wstring> names;
    if (fOpen) fReg.GetKeyNames(names);
    return names;
  }
  // The value's raw bytes; false when it cannot be read.
  bool Raw(std::wstring_view name, std::uint32_t& type, std::vector<std::uint8_t>& data) {
    return fOpen && fReg.ReadRaw(name, type, data);
  }
  // The value rendered as text (no type prefix); false when it cannot be read.
  bool Text(std::wstring_view name, std::wstring& text) {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    if (!Raw(name, type, data)) {
      text.clear();
      return false;
    }
    text = RenderValueText(type, data.data(), data.size(), false);
    return true;
  }
  std::wstring Text(std::wstring_view name) {
    std::wstring t;
    Text(name, t);
    return t;
  }
  std::int32_t IntegerDef(std::wstring_view name, std::int32_t def) {
    std::int32_t v = def;
    return fOpen && fReg.ReadInteger(name, v) ? v : def;
  }

 private:
  TOrvaRegistry fReg;
  bool fOpen = false;
};

// A depth-first walk below one key, in the order a recursive walk visits
// sub-keys, without recursion (hostile trees may nest deeply). Next gives
// the next sub-key of the innermost key; Enter descends into the sub-key
// Next gave last, with values that the caller carries along for that level.
class TKeyWalk {
 public:
  TKeyWalk(std::wstring_view start, std::vector<std::wstring> extra) { Push(std::wstring(start), std::move(extra)); }
  bool Next(RegHandle root, std::wstring& sub, std::wstring& name) {
    while (!fStack.empty()) {
      Level& l = fStack.back();
      if (!l.listed) {
        RegSubKeyNames(root, l.key, l.names);
        l.listed = true;
      }
      if (l.next < l.names.size()) {
        name = l.names[l.next++];
        sub = l.key;
        if (!sub.empty()) sub += L'\\';
        sub += name;
        fLast = sub;
        return true;
      }
      fStack.pop_back();
    }
    return false;
  }
  void Enter(std::vector<std::wstring> extra) { Push(fLast, std::move(extra)); }
  const std::vector<std::wstring>& Extra() const { return fStack.back().extra; }

 private:
  struct Level {
    std::wstring key;
    std::vector<std::wstring> extra;
    std::vector<std::wstring> names;
    std::size_t next = 0;
    bool listed = false;
  };
  void Push(std::wstring key, std::vector<std::wstring> extra) {
    fStack.push_back(Level{std::move(key), std::move(extra), {}, 0, false});
  }
  std::vector<Level> fStack;
  std::wstring fLast;
};

}  // namespace hw
