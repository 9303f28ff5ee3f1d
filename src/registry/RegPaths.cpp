#include "registry/RegPaths.h"

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "shell/SystemFlags.h"
#include "shell/Text.h"

namespace hw {
namespace {

struct RootName {
  RegHandle handle;
  const wchar_t* longName;
  const wchar_t* shortName;   // nullptr: none
};

constexpr RootName kRoots[] = {
    {HKEY_CLASSES_ROOT_, L"HKEY_CLASSES_ROOT", L"HKCR"},
    {HKEY_CURRENT_USER_, L"HKEY_CURRENT_USER", L"HKCU"},
    {HKEY_LOCAL_MACHINE_, L"HKEY_LOCAL_MACHINE", L"HKLM"},
    {HKEY_USERS_, L"HKEY_USERS", L"HKU"},
    {HKEY_PERFORMANCE_DATA_, L"HKEY_PERFORMANCE_DATA", nullptr},
    {HKEY_CURRENT_CONFIG_, L"HKEY_CURRENT_CONFIG", L"HKCC"},
    {HKEY_DYN_DATA_, L"HKEY_DYN_DATA", nullptr},
};

constexpr wchar_t kPolicySystem[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

// ASCII only and wider than hexadecimal, so IsGuidText accepts letters such as Z inside a group.
bool IsWordChar(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_';
}

}  // namespace

std::wstring_view RootKeyNameView(RegHandle root) {
  for (const auto& r : kRoots)
    if (r.handle == root) return r.longName;
  return L"Unknown";
}

std::wstring RootKeyName(RegHandle root) { return std::wstring(RootKeyNameView(root)); }

RegHandle RootKeyFromName(std::wstring_view name) {
  // The whole name must match, in any case: hklm is found, but hklm\Software is not.
  const std::wstring up = ToUpper(name);
  // Order as specified; the performance and dynamic-data roots are not recognised.
  static const RegHandle kOrder[] = {HKEY_CURRENT_USER_, HKEY_CLASSES_ROOT_, HKEY_LOCAL_MACHINE_, HKEY_USERS_,
                                     HKEY_CURRENT_CONFIG_};
  for (RegHandle h : kOrder)
    for (const auto& r : kRoots)
      if (r.handle == h && (up == r.longName || (r.shortName && up == r.shortName))) return h;
  // The fallback for anything unmatched, the empty name included, so the result alone does not
  // show whether the name was known.
  return HKEY_CLASSES_ROOT_;
}

// Uses the same numbers that RootOfPath returns. Kind 4, like any other number not listed, gives
// 0.
RegHandle RootOfKind(int kind) {
  switch (kind) {
    case 1: return HKEY_CLASSES_ROOT_;
    case 2: return HKEY_CURRENT_USER_;
    case 3: return HKEY_LOCAL_MACHINE_;
    case 5: return HKEY_USERS_;
    default: return 0;
  }
}

int RootOfPath(std::wstring_view fullPath) {
  struct Kind { const wchar_t* name; int kind; };
  static const Kind kKinds[] = {{L"HKEY_LOCAL_MACHINE", 3}, {L"HKEY_CURRENT_USER", 2},
                                {L"HKEY_CLASSES_ROOT", 1}, {L"HKEY_USERS", 5}};
  for (const auto& k : kKinds) {
    if (!IStartsWith(fullPath, k.name)) continue;
    std::wstring_view rest = fullPath.substr(std::wstring_view(k.name).size());
    // Takes off the separator to leave a path below the root; a bare root name leaves an empty
    // one.
    if (!rest.empty() && rest.front() == L'\\') rest.remove_prefix(1);
    TOrvaRegistry reg;
    reg.SetRootKey(RootOfKind(k.kind));
    std::uint32_t access = regaccess::Read;
    // Here wow6432node selects the 32-bit view on every 64-bit version, whereas RegAccessFor does
    // so only on 6.0 and 5.2.
    if (Flags().isWin64)
      access |= IContains(rest, L"wow6432node") ? regaccess::Wow64_32Key : regaccess::Wow64_64Key;
    reg.SetAccess(access);
    // Zero means an unlisted root or a key that did not open. HKEY_CURRENT_USER\Software gives 2
    // only if Software opens.
    if (!reg.OpenKeyReadOnlyCheck(rest)) return 0;
    return k.kind;
  }
  return 0;
}

std::wstring AddTrailingBackslash(std::wstring_view s) {
  // An empty text stays empty, so no path does not turn into a lone backslash.
  if (s.empty() || s.back() == L'\\') return std::wstring(s);
  return std::wstring(s) + L"\\";
}

std::wstring AddLeadingBackslash(std::wstring_view s) {
  if (s.empty() || s.front() == L'\\') return std::wstring(s);
  return L"\\" + std::wstring(s);
}

std::size_t CountOccurrences(std::wstring_view text, std::wstring_view part) {
  // An empty part would match without moving the position on, and the loop would not end.
  if (part.empty()) return 0;
  std::size_t n = 0, pos = 0;
  while ((pos = text.find(part, pos)) != std::wstring_view::npos) {
    ++n;
    // Steps over the whole match, so matches do not overlap: aa is found twice in aaaa.
    pos += part.size();
  }
  return n;
}

bool IsGuidText(std::wstring_view text) {
  // {8-4-4-4-12} of word characters, anywhere in the text.
  static const int kGroups[] = {8, 4, 4, 4, 12};
  // Each opening brace is tried in turn, so a stray one earlier in the text does not hide a GUID
  // after it. A match spans 38 characters: 32 in groups, 4 dashes and 2 braces.
  for (std::size_t start = text.find(L'{'); start != std::wstring_view::npos; start = text.find(L'{', start + 1)) {
    std::size_t p = start + 1;
    bool ok = true;
    for (int g = 0; g < 5 && ok; ++g) {
      for (int i = 0; i < kGroups[g]; ++i, ++p)
        if (p >= text.size() || !IsWordChar(text[p])) { ok = false; break; }
      if (!ok) break;
      const wchar_t sep = g < 4 ? L'-' : L'}';
      if (p >= text.size() || text[p] != sep) ok = false;
      ++p;
    }
    if (ok) return true;
  }
  return false;
}

std::wstring DoubleBackslashes(std::wstring_view s) { return ReplaceAll(s, L"\\", L"\\\\"); }

bool IsRegEditDisabled() {
  TOrvaRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER_);
  reg.SetAccess(regaccess::AllAccess | (Flags().isWin64 ? regaccess::Wow64_64Key : 0));
  // A policy key that does not open counts as no restriction.
  if (!reg.OpenKey(kPolicySystem, false)) return false;
  std::int32_t v = 0;
  // The value must read as an integer and differ from 0; a failed read also means not disabled.
  return reg.ReadInteger(L"DisableRegistryTools", v) && v != 0;
}

bool RemoveRegEditLock() {
  TOrvaRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER_);
  reg.SetAccess(regaccess::AllAccess | (Flags().isWin64 ? regaccess::Wow64_64Key : 0));
  // False covers a key that did not open as well as a failed delete, so it does not by itself mean
  // that the lock is still set.
  if (!reg.OpenKey(kPolicySystem, false)) return false;
  return reg.DeleteValue(L"DisableRegistryTools");
}

std::wstring GetRegistryComputerName() {
  std::wstring name;
  const wchar_t* path = L"SYSTEM\\ControlSet001\\Control\\ComputerName\\ComputerName";
  {
    TOrvaRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE_);
    reg.SetAccess(RegAccessFor(path, true));
    if (!reg.OpenKeyReadOnly(path)) return L"";
    name = reg.ReadString(L"ComputerName");
  }
  // One forbidden character rejects the whole name instead of being cut out, and the caller gets
  // the same empty text as for a key that does not open.
  if (name.find_first_of(L"/\\?*;,") != std::wstring::npos) return L"";
  return name;
}

}  // namespace hw
