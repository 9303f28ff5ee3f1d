#pragma once
// One-shot registry helpers: each creates its own TOrvaRegistry, opens one
// key with the access and view that RegAccessFor chooses from the path,
// does one thing and frees it. Reads never raise.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/OrvaRegistry.h"

namespace hw {

// Access mask for an open: KEY_READ or KEY_ALL_ACCESS, plus the registry
// view on 64-bit Windows (the 32-bit view only for "wow6432node" paths on
// Vista and XP x64; the 64-bit view everywhere else).
std::uint32_t RegAccessFor(std::wstring_view path, bool readOnly, bool applyView = true);

bool RegKeyExists(RegHandle root, std::wstring_view path);
bool RegValueExists(RegHandle root, std::wstring_view path, std::wstring_view name);
bool RegKeyExistsOrDenied(RegHandle root, std::wstring_view path, bool view = true);
bool RegValueExistsOrDenied(RegHandle root, std::wstring_view path, std::wstring_view name, bool view = true);
bool RegKeyInfoOf(RegHandle root, std::wstring_view path, RegKeyInfo& info);
bool RegSubKeyNames(RegHandle root, std::wstring_view path, std::vector<std::wstring>& list, bool readOnly = true);
bool RegValueNames(RegHandle root, std::wstring_view path, std::vector<std::wstring>& list, bool readOnly = true);
bool RegReadValueText(RegHandle root, std::wstring_view path, std::wstring_view name, bool view, std::wstring& text);
std::int32_t RegReadIntegerDef(RegHandle root, std::wstring_view path, std::wstring_view name, bool view,
                               std::int32_t def);
bool RegDeleteValueAt(RegHandle root, std::wstring_view path, std::wstring_view name);
std::uint32_t RegSubKeyCount(RegHandle root, std::wstring_view path);
std::uint32_t RegValueCount(RegHandle root, std::wstring_view path);
std::uint64_t RegCountSubKeysDeep(RegHandle root, std::wstring_view path, bool recurse);
std::uint64_t RegCountItemsDeep(RegHandle root, std::wstring_view path);
// `top`, when given, receives the information of the key at `path` when it
// opened and answered (and stays empty otherwise), so that a caller can tell
// from it which sub-keys cannot exist without opening them.
bool RegIsEmptyKey(RegHandle root, std::wstring_view path, std::optional<RegKeyInfo>* top = nullptr);
bool RegIsEmptyTree(RegHandle root, std::wstring_view path, std::optional<RegKeyInfo>* top = nullptr);

}  // namespace hw
