/*
 * Flattens a registry tree into one map keyed by full path and reports how two such maps differ.
 * The walk adds to the map it is given and calls itself for the sub-keys. Paths include the
 * starting path, so two snapshots match only when both were taken from the same one.
 */
#include "common/RegSnapshot.h"

#include "shell/Text.h"

namespace hw::test {

void TakeSnapshot(RegistryPort& r, RegHandle root, const std::wstring& path, RegSnapshot& out) {
  RegHandle h = 0;
  // A key that cannot be opened adds nothing, and its whole subtree is left out.
  if (r.OpenKey(root, path, regaccess::Read, h) != 0) return;
  // This entry stands for the key itself, so that losing a key without values still shows.
  out[path + L"\\<key>"] = {0, {}};
  std::wstring name;
  std::vector<std::wstring> names, keys;
  for (std::uint32_t i = 0; r.EnumValue(h, i, name) == 0; ++i) names.push_back(name);
  for (std::uint32_t i = 0; r.EnumKey(h, i, name) == 0; ++i) keys.push_back(name);
  for (const auto& n : names) {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    r.ReadValue(h, n, type, data);
    out[path + L"\\" + n] = {type, data};
  }
  // Closed before going deeper, so the walk holds one handle at most however deep the tree is.
  r.CloseKey(h);
  for (const auto& k : keys) TakeSnapshot(r, root, path + L"\\" + k, out);
}

namespace {

// Short data in hex, so that a failure shows what changed.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // The bytes 0A and FF print as "0A,FF"; 65 bytes print 64 pairs and then ",...".
  for (std::size_t i = 0; i < bytes.size() && i < 64; ++i) {
    if (i) out += ',';
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return bytes.size() > 64 ? out + ",..." : out;
}

}  // namespace

std::string SnapshotDifferences(const RegSnapshot& expected, const RegSnapshot& actual) {
  std::string out;
  for (const auto& [path, v] : expected) {
    auto it = actual.find(path);
    if (it == actual.end()) out += "missing: " + Narrow(path) + "\n";
    else if (std::get<0>(it->second) != std::get<0>(v)) out += "type differs: " + Narrow(path) + "\n";
    else if (std::get<1>(it->second) != std::get<1>(v)) out += "bytes differ: " + Narrow(path) + " [" + Hex(std::get<1>(v)) + "] -> [" +
                                                                   Hex(std::get<1>(it->second)) + "]\n";
  }
  for (const auto& [path, v] : actual)
    if (!expected.count(path)) out += "unexpected: " + Narrow(path) + "\n";
  return out;
}

}  // namespace hw::test
