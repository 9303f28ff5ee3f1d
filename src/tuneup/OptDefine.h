#pragma once
// The tuneup item model: one item is a named set of registry rows with the
// data that counts as optimized and the Windows default per version. Items
// are created on the window thread (or the console's) and never shared
// between threads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "registry/RegTypes.h"
#include "shell/WinVersion.h"

namespace hw {

// Set of TWinVersion: bit n stands for the version of ordinal n.
using TOSSet = std::uint8_t;
inline constexpr TOSSet OSBitOf(TWinVersion v) { return static_cast<TOSSet>(1u << static_cast<unsigned>(v)); }
inline constexpr bool OSSetHas(TOSSet s, TWinVersion v) { return (s & OSBitOf(v)) != 0; }

enum TOSBit { bitAll, bit32, bit64 };
enum TCategory { crBoot, crSysSpeed, crNetWork, crStable, crSSD, crSysecurity };

struct TOSDefaultValue {
  TWinVersion OSName = osAll;   // osAll: every version
  std::wstring Value;           // text form of the default; "nil" (any case): the value is absent
};
using ATOSDefaultValue = std::vector<TOSDefaultValue>;

struct TRegItem {
  RegHandle RootKey = HKEY_LOCAL_MACHINE_;
  std::wstring Key;
  std::wstring Value;
  std::wstring Data;            // optimized data in text form
  ATOSDefaultValue Default;
  std::uint32_t KeyType = regtype::None;   // 0, 1, 3, 4 or 11
};

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
};

struct TOptItem {
  bool Checked = false;
  TRect BtnRect;                // the "What is it?" icon, relative to the item's row
  std::wstring LongName;
  std::wstring TranName;
  std::vector<TRegItem> RegItem;
  TCategory Category = crSysSpeed;
  TOSSet OS = 0;
  TOSBit OSBit = bitAll;
  bool Optimized = false;
  bool Recommended = false;
};
using POptItem = TOptItem*;
using TOptItemList = std::vector<std::unique_ptr<TOptItem>>;

// The settings written for one network adapter by the static-address item.
struct TIPInfo {
  std::wstring Adapter;         // the GUID text naming its TCP/IP interface key
  std::wstring IP, Gateway, SubMask, DNSServer;
};

}  // namespace hw
