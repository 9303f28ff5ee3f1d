#pragma once
// Registry links and complete enumeration, for the code that must know a
// subtree in full before it deletes it: a link's target belongs to another
// part of the registry, and a sub-key that could not be listed would be
// deleted without being recorded.
//
// Threads: any; each call opens its own handles.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "registry/RegistryPort.h"

namespace hw {

// Whether the key at `path` is a link: opened as a link, it holds the link
// value with type REG_LINK. False when it does not open.
bool RegKeyIsLink(RegistryPort& reg, RegHandle root, std::wstring_view path, std::uint32_t view);
// The same for a key opened as a link: it holds the link value with type REG_LINK.
bool OpenKeyIsLink(RegistryPort& reg, RegHandle key);

// Every sub-key name / value name of an open key. Success only when the
// enumeration ended with "no more items"; any other status is returned and
// the list is incomplete.
RegStatus EnumAllSubKeys(RegistryPort& reg, RegHandle key, std::vector<std::wstring>& names);
RegStatus EnumAllValueNames(RegistryPort& reg, RegHandle key, std::vector<std::wstring>& names);

// Walks the subtree at `path` without following links. `link` receives the
// path (below the root) of the first key that is a link, the top included;
// empty when there is none. A status other than success means the subtree
// could not be walked in full (a key that vanished meanwhile is skipped).
RegStatus FindLinkInTree(RegistryPort& reg, RegHandle root, std::wstring_view path, std::uint32_t view,
                         std::wstring& link);
// The same from the subtree's top already open (`top`, opened as a link
// with query and enumerate rights) at `path`; `top` stays open.
RegStatus FindLinkBelowOpen(RegistryPort& reg, RegHandle top, std::wstring_view path, std::uint32_t view,
                            std::wstring& link);

// Through the process registry, in the view RegAccessFor gives the path:
// whether the key is a link or holds one anywhere below it. A subtree that
// cannot be walked in full says no more than what was seen.
bool RegTreeHoldsLink(RegHandle root, std::wstring_view path);

}  // namespace hw
