#include "registry/hive/HiveDigest.h"

#include <vector>

#include "registry/hive/HiveWalk.h"
#include "shell/Text.h"

namespace hw::hive {
namespace {

// FNV-1a over the parts, finished with a strong mix so that summing item
// hashes (which makes the digest order-free) keeps them independent.
class ItemHash {
 public:
  void Add(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) fH = (fH ^ p[i]) * 0x100000001B3ull;
  }
  void Add(std::wstring_view s) {
    for (wchar_t c : s) {
      const std::uint32_t u = std::uint32_t(c);
      Add(&u, sizeof u);
    }
    Add("\0\0\0\xFF", 4);   // a separator no character produces
  }
  std::uint64_t Done() const {
    std::uint64_t z = fH + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t fH = 0xCBF29CE484222325ull;
};

// Key paths compare without regard to case, as the registry finds them;
// value names and data keep their exact form.
void AddKey(TreeDigest& d, const std::wstring& upperPath) {
  ItemHash h;
  h.Add(L"K");
  h.Add(upperPath);
  d.hash += h.Done();
  ++d.keys;
}

void AddValue(TreeDigest& d, const std::wstring& upperPath, std::wstring_view name, std::uint32_t type,
              const std::uint8_t* data, std::size_t size) {
  ItemHash h;
  h.Add(L"V");
  h.Add(upperPath);
  h.Add(name);
  h.Add(&type, sizeof type);
  h.Add(data, size);
  d.hash += h.Done();
  ++d.values;
}

void DigestInto(TreeDigest& d, const TreeKey& k, const std::wstring& upperPath) {
  AddKey(d, upperPath);
  for (const TreeValue& v : k.values) AddValue(d, upperPath, v.name, v.type, v.data.data(), v.data.size());
  for (const TreeKey& c : k.children) DigestInto(d, c, upperPath + L"\\" + ToUpper(c.name));
}

class DigestVisitor : public HiveVisitor {
 public:
  TreeDigest digest;
  void EnterKey(const HiveKey& key, unsigned depth) override {
    if (fSkipBelow >= 0 && int(depth) > fSkipBelow) return;
    fSkipBelow = -1;
    if (depth > 0 && (key.flags & (kKeySymLink | kKeyVolatile))) {
      fSkipBelow = int(depth);
      fSkipValues = true;
      return;
    }
    fSkipValues = false;
    fPaths.resize(depth + 1);
    fPaths[depth] = depth == 0 ? std::wstring() : fPaths[depth - 1] + L"\\" + ToUpper(key.name);
    fCurrent = depth;
    AddKey(digest, fPaths[depth]);
  }
  void Value(const HiveKey&, const HiveValue& v) override {
    if (fSkipValues || fSkipBelow >= 0) return;
    AddValue(digest, fPaths[fCurrent], v.name, v.type, v.data, v.size);
  }

 private:
  int fSkipBelow = -1;        // depth of a left-out key whose subtree is being passed
  bool fSkipValues = false;
  std::vector<std::wstring> fPaths;
  unsigned fCurrent = 0;
};

}  // namespace

TreeDigest DigestOfTree(const TreeKey& root) {
  TreeDigest d;
  DigestInto(d, root, L"");
  return d;
}

bool DigestOfHive(HiveReader& reader, TreeDigest& digest, std::wstring& error) {
  DigestVisitor v;
  HiveWalkStats stats;
  if (!WalkHive(reader, &v, stats, error)) return false;
  digest = v.digest;
  return true;
}

}  // namespace hw::hive
