#pragma once
// The inner steps of the COM, class-root and file-type checks, callable on
// their own (the category checks of Checks.h are built from them).
#include <string>
#include <string_view>
#include <vector>

#include "scanner/checks/CheckApi.h"

namespace hw {

inline std::wstring SubKeyPath(std::wstring_view parent, std::wstring_view child) {
  std::wstring k(parent);
  k += L'\\';
  k.append(child);
  return k;
}

// A problem whose removal is the whole key; the other fields as TProblem's.
inline TProblem KeyProblem(RegHandle root, std::wstring_view key, const TReason& reason) {
  TProblem p;
  p.root = root;
  p.key = key;
  p.removal = ttRegKey;
  p.reason = reason;
  return p;
}

// Sub-keys looked at below each class id, in order.
inline constexpr std::wstring_view kServerKeys[] = {
    L"LocalServer",   L"LocalServer32",    L"InprocServer",          L"InprocServer32",       L"DefaultIcon",
    L"ToolBoxBitmap32", L"InprocHandler32", L"Shell\\Delete\\Command", L"Shell\\Open\\Command"};
// Sub-keys looked at below each interface id, in order.
inline constexpr std::wstring_view kInterfaceKeys[] = {L"ProxyStubClsid", L"ProxyStubClsid32", L"TypeLib",
                                                       L"BaseInterface"};

// One value of a key below HKEY_CLASSES_ROOT (`name` empty: the default
// value) that should name an existing file; `help` words the reasons for
// help folders. True when it reported the value or the key.
bool CheckFileValue(TRegScanner& s, std::wstring_view key, std::wstring_view name, bool help);
// A class key whose ProgID names a program id that is not registered (and
// which has no TypeLib to vouch for it). `upperSubKeys`: the class key's
// sub-key names (SubKeyNameSet) when they were listed, else nullptr.
void CheckProgIdRef(TRegScanner& s, std::wstring_view classKey, const std::vector<std::wstring>* upperSubKeys);
// Every value of the tree below `key` that names a missing file.
void CheckComSources(TRegScanner& s, RegHandle root, std::wstring_view key);
// No class, type library or interface of that id is registered (in either
// view on 64-bit Windows).
bool IsUnknownComId(TRegScanner& s, std::wstring_view id);
// A CLSID key (relative to the hive) without values and sub-keys.
void CheckEmptyClsid(TRegScanner& s, const TScanHive& hive, std::wstring_view key);
// An Explorer FileExts entry that names no program the system knows.
bool HasNoAssociation(RegHandle root, std::wstring_view key);

// The upper-cased names of a key's sub-keys; false when it cannot be listed.
bool SubKeyNameSet(RegHandle root, std::wstring_view key, std::vector<std::wstring>& upperNames);
bool HasName(const std::vector<std::wstring>& upperNames, std::wstring_view name);

}  // namespace hw
