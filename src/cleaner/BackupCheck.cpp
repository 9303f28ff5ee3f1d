/*
 * Checks a registration-file backup against the registry in both directions. TBackupExpectation
 * copies keys and values from the live registry, and ReadBackBackup loads the file from disk and
 * parses it. TRegFileContent replays the parsed operations in file order into the net state they
 * leave for each key. FindMissing then looks for the captured data in that state, while
 * FindRegistryDifference looks for that state in the live registry. Both return the first mismatch
 * as text, and an empty string when there is none.
 */
#include "cleaner/BackupCheck.h"

#include <algorithm>

#include "registry/RegHelpers.h"
#include "registry/RegLinks.h"
#include "registry/RegPaths.h"
#include "shell/FileSystemPort.h"
#include "shell/SystemMessage.h"
#include "shell/Text.h"

namespace hw {
namespace {

// Map id of a key: the root as a number, "|", then the trimmed path in upper case. Two spellings
// of a path that differ only in case thus share one entry.
std::wstring IndexKey(RegHandle root, std::wstring_view path) {
  return std::to_wstring(root) + L"|" + ToUpper(TrimKeyPath(path));
}

// Text for messages. A null `value` names the key alone; an empty value name is the key's default
// value and appears as "@", as in a registration file.
std::wstring Where(RegHandle root, std::wstring_view path, const std::wstring* value = nullptr) {
  std::wstring s = RootKeyName(root) + L"\\" + std::wstring(path);
  if (value) s += L"\\" + (value->empty() ? std::wstring(L"@") : *value);
  return s;
}

// Opens a key for reading with the view the writer uses for its path.
RegStatus OpenForRead(RegHandle root, const std::wstring& path, RegHandle& h) {
  return Registry().OpenKey(root, path, RegAccessFor(path, true), h);
}

}  // namespace

// ---------------------------------------------------------------------------

TRegFileContent::TRegFileContent(const RegFileParse& parse) {
  // Order matters here, because a later operation overrides an earlier one on the same key or
  // value.
  for (const RegFileOp& op : parse.ops) {
    switch (op.kind) {
      case RegFileOp::CreateKey: {
        Key& k = Touch(op.root, op.key);
        k.deleted = false;
        break;
      }
      case RegFileOp::DeleteKey: {
        // The key's subtree is one run of the ordered map (every id that
        // starts with "<id>\"), so only the deleted keys are visited.
        const std::wstring id = IndexKey(op.root, op.key);
        // The trailing backslash keeps siblings out: deleting "A\B" reaches "A\B\C" but not
        // "A\BC".
        const std::wstring below = id + L"\\";
        for (auto it = fKeys.lower_bound(below); it != fKeys.end() && it->first.starts_with(below); ++it) {
          it->second.deleted = true;
          it->second.values.clear();
          it->second.deletedValues.clear();
        }
        // The key gets an entry even if the file never mentioned it before, so that its absence
        // can be checked later.
        Key& k = Touch(op.root, op.key);
        k.deleted = true;
        k.values.clear();
        k.deletedValues.clear();
        break;
      }
      case RegFileOp::SetValue: {
        Key& k = Touch(op.root, op.key);
        // Setting a value brings back a key that an earlier line deleted, but the values cleared
        // by that deletion stay gone.
        k.deleted = false;
        const std::wstring n = ToUpper(op.name);
        k.deletedValues.erase(n);
        // Keyed by the upper-case name, so "Path" followed by "PATH" leaves one value, with the
        // second one's data and spelling.
        k.values[n] = TRegValueCopy{op.name, op.type, op.data};
        break;
      }
      case RegFileOp::DeleteValue: {
        Key& k = Touch(op.root, op.key);
        const std::wstring n = ToUpper(op.name);
        k.values.erase(n);
        // The deletion is remembered rather than just dropping the value, since the registry may
        // still hold it.
        k.deletedValues[n] = true;
        break;
      }
    }
  }
}

TRegFileContent::Key& TRegFileContent::Touch(RegHandle root, const std::wstring& path) {
  Key& k = fKeys[IndexKey(root, path)];
  // An empty path marks an entry just made by the lookup; the first spelling seen is kept for
  // messages.
  if (k.path.empty()) {
    k.root = root;
    k.path = TrimKeyPath(path);
  }
  return k;
}

const TRegFileContent::Key* TRegFileContent::Find(RegHandle root, std::wstring_view path) const {
  auto it = fKeys.find(IndexKey(root, path));
  return it == fKeys.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------

namespace {

// A registration file holds one line per key and per value: a name with a
// line break in it cannot be written so that it reads back the same.
bool FitsOneLine(std::wstring_view name) { return name.find_first_of(L"\r\n") == std::wstring_view::npos; }

std::wstring LineBreakIn(const std::wstring& where) {
  return L"the name of " + where + L" holds a line break, which a registration file cannot keep";
}

}  // namespace

// With null `values` the whole subtree is captured, otherwise only the named values of this one
// key. Refused means a registration file could not keep the content or a link was met; Failed
// means a read error. Both set `why` and leave the keys captured earlier as they were.
TBackupExpectation::Outcome TBackupExpectation::Capture(RegHandle root, const std::wstring& keyPath,
                                                        const std::vector<std::wstring>* values, std::wstring& why) {
  const std::wstring path = TrimKeyPath(keyPath);
  if (!FitsOneLine(path)) {
    why = LineBreakIn(Where(root, path));
    return Outcome::Refused;
  }
  const std::size_t mark = fKeys.size();
  if (!values) {
    const Outcome o = CaptureTree(root, path, why);
    // Drops the keys this call added before it stopped, so a half-read tree never counts as
    // captured.
    if (o != Outcome::Recorded) fKeys.resize(mark);
    return o;
  }
  for (const std::wstring& name : *values)
    if (!FitsOneLine(name)) {
      why = LineBreakIn(Where(root, path, &name));
      return Outcome::Refused;
    }
  RegHandle h = 0;
  const RegStatus st = OpenForRead(root, path, h);
  if (st == regstatus::FileNotFound) return Outcome::Recorded;   // already gone: nothing to keep
  if (st != 0) {
    why = L"cannot read " + Where(root, path) + L": " + SystemMessage(st);
    return Outcome::Failed;
  }
  Key k{root, path, {}};
  for (const std::wstring& name : *values) {
    TRegValueCopy v{name, 0, {}};
    const RegStatus vs = Registry().ReadValue(h, name, v.type, v.data);
    // A named value that does not exist is skipped; the key itself is still recorded, even with no
    // values.
    if (vs == regstatus::FileNotFound) continue;
    if (vs != 0) {
      Registry().CloseKey(h);
      why = L"cannot read " + Where(root, path, &name) + L": " + SystemMessage(vs);
      return Outcome::Failed;
    }
    k.values.push_back(std::move(v));
  }
  Registry().CloseKey(h);
  fKeys.push_back(std::move(k));
  return Outcome::Recorded;
}

// Walks the tree with an explicit stack instead of recursion, closing each key before its children
// are opened. A missing top key gives Recorded with nothing added, but a listed subkey that has
// vanished fails the capture.
TBackupExpectation::Outcome TBackupExpectation::CaptureTree(RegHandle root, const std::wstring& top, std::wstring& why) {
  RegistryPort& reg = Registry();
  std::vector<std::wstring> stack{top};
  std::vector<std::wstring> names;
  while (!stack.empty()) {
    const std::wstring path = std::move(stack.back());
    stack.pop_back();
    // Opened as a link, so that a link is seen as one and never entered:
    // its target lies elsewhere and is no part of this key.
    RegHandle h = 0;
    const RegStatus st = reg.OpenKeyEx(root, path, regoption::OpenLink, RegAccessFor(path, true), h);
    if (st == regstatus::FileNotFound) {
      if (path == top) continue;   // gone since it was listed
      why = L"cannot read " + Where(root, path) + L": " + SystemMessage(st);
      return Outcome::Failed;
    }
    if (st != 0) {
      why = L"cannot read " + Where(root, path) + L": " + SystemMessage(st);
      return Outcome::Failed;
    }
    auto fail = [&](RegStatus status, const std::wstring* value) {
      reg.CloseKey(h);
      why = L"cannot read " + Where(root, path, value) + L": " + SystemMessage(status);
      return Outcome::Failed;
    };
    if (OpenKeyIsLink(reg, h)) {
      reg.CloseKey(h);
      why = path == top ? Where(root, path) + L" is a registry link"
                        : L"the key holds a registry link: " + Where(root, path);
      return Outcome::Refused;
    }
    Key k{root, path, {}};
    // `names` is one buffer used first for value names and then for subkey names, so the values
    // must be finished before the second listing.
    if (RegStatus es = EnumAllValueNames(reg, h, names); es != 0) return fail(es, nullptr);
    for (const std::wstring& n : names) {
      if (!FitsOneLine(n)) {
        reg.CloseKey(h);
        why = LineBreakIn(Where(root, path, &n));
        return Outcome::Refused;
      }
      TRegValueCopy v{n, 0, {}};
      const RegStatus vs = reg.ReadValue(h, n, v.type, v.data);
      if (vs == regstatus::FileNotFound) continue;
      if (vs != 0) return fail(vs, &n);
      k.values.push_back(std::move(v));
    }
    if (RegStatus es = EnumAllSubKeys(reg, h, names); es != 0) return fail(es, nullptr);
    reg.CloseKey(h);
    for (const std::wstring& n : names)
      if (!FitsOneLine(n)) {
        const std::wstring sub = path + L"\\" + n;
        why = LineBreakIn(Where(root, sub));
        return Outcome::Refused;
      }
    // Pushed in reverse so that they are popped in listing order: for subkeys A and B, A and
    // everything below it come before B.
    for (auto it = names.rbegin(); it != names.rend(); ++it) stack.push_back(path + L"\\" + *it);
    fKeys.push_back(std::move(k));
  }
  return Outcome::Recorded;
}

// One-way check: keys and values that the file holds beyond the captured ones are not reported.
std::wstring TBackupExpectation::FindMissing(const TRegFileContent& file) const {
  for (const Key& k : fKeys) {
    const TRegFileContent::Key* f = file.Find(k.root, k.path);
    if (!f || f->deleted) return L"the backup lacks the key " + Where(k.root, k.path);
    for (const TRegValueCopy& v : k.values) {
      auto it = f->values.find(ToUpper(v.name));
      if (it == f->values.end()) return L"the backup lacks the value " + Where(k.root, k.path, &v.name);
      if (!SameImportedValue(it->second.type, it->second.data, v.type, v.data))
        return L"the backup holds a different value " + Where(k.root, k.path, &v.name);
    }
  }
  return L"";
}

// String types also match when one side has exactly one more UTF-16 null at its end: 41 00 equals
// 41 00 00 00. Other types must match byte for byte.
bool SameImportedValue(std::uint32_t typeA, const std::vector<std::uint8_t>& a, std::uint32_t typeB,
                       const std::vector<std::uint8_t>& b) {
  if (typeA != typeB) return false;
  if (a == b) return true;
  if (typeA != regtype::Sz && typeA != regtype::ExpandSz && typeA != regtype::MultiSz) return false;
  const auto& longer = a.size() > b.size() ? a : b;
  const auto& shorter = a.size() > b.size() ? b : a;
  // The size test comes first, which guarantees that `longer` has at least two bytes before its
  // last two are read.
  return longer.size() == shorter.size() + 2 && std::equal(shorter.begin(), shorter.end(), longer.begin()) &&
         longer[longer.size() - 2] == 0 && longer.back() == 0;
}

// ---------------------------------------------------------------------------

bool ReadBackBackup(std::wstring_view file, RegFileParse& parse, std::wstring& problem) {
  Bytes bytes;
  std::uint32_t err = 0;
  if (!FileSystem().ReadFile(file, bytes, &err)) {
    problem = L"cannot read the backup back: " + SystemMessage(static_cast<std::int32_t>(err));
    return false;
  }
  if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) {
    problem = L"the backup read back is not UTF-16LE text";
    return false;
  }
  // Skips the two bytes of the byte order mark, FF FE, checked above.
  parse = ParseRegText(FromUtf16Le(bytes.data() + 2, bytes.size() - 2));
  if (!parse.headerOk || !parse.unicode) {
    problem = L"the backup read back has no registration-file header";
    return false;
  }
  return true;
}

// Only what the file mentions is compared; other values and subkeys in the registry are ignored.
std::wstring FindRegistryDifference(const TRegFileContent& file) {
  RegistryPort& reg = Registry();
  for (const auto& [id, k] : file.Keys()) {
    RegHandle h = 0;
    const RegStatus st = OpenForRead(k.root, k.path, h);
    if (k.deleted) {
      if (st == 0) {
        reg.CloseKey(h);
        return L"the key is still there: " + Where(k.root, k.path);
      }
      continue;
    }
    if (st != 0) return L"the key is missing: " + Where(k.root, k.path) + L" (" + SystemMessage(st) + L")";
    std::wstring diff;
    for (const auto& [n, v] : k.values) {
      std::uint32_t type = 0;
      std::vector<std::uint8_t> data;
      if (reg.ReadValue(h, v.name, type, data) != 0) {
        diff = L"the value is missing: " + Where(k.root, k.path, &v.name);
        // Leaves the loop instead of returning, so that the key handle is still closed below.
        break;
      }
      const bool same = SameImportedValue(type, data, v.type, v.data);
      if (!same) {
        diff = L"the value differs: " + Where(k.root, k.path, &v.name);
        break;
      }
    }
    for (const auto& [n, gone] : k.deletedValues) {
      if (!diff.empty()) break;
      std::uint32_t type = 0;
      // Asks only whether the value exists. `n` is the upper-case map key, which works because the
      // registry ignores case in value names.
      if (reg.QueryValue(h, n, &type, nullptr, nullptr) == 0) diff = L"the value is still there: " + Where(k.root, k.path, &n);
    }
    reg.CloseKey(h);
    if (!diff.empty()) return diff;
  }
  return L"";
}

}  // namespace hw
