#include "cleaner/BackupCheck.h"

#include "registry/RegHelpers.h"
#include "registry/RegPaths.h"
#include "shell/FileSystemPort.h"
#include "shell/SystemMessage.h"
#include "shell/Text.h"

namespace hw {
namespace {

std::wstring IndexKey(RegHandle root, std::wstring_view path) {
  return std::to_wstring(root) + L"|" + ToUpper(TrimKeyPath(path));
}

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
  for (const RegFileOp& op : parse.ops) {
    switch (op.kind) {
      case RegFileOp::CreateKey: {
        Key& k = Touch(op.root, op.key);
        k.deleted = false;
        break;
      }
      case RegFileOp::DeleteKey: {
        const std::wstring prefix = IndexKey(op.root, op.key);
        for (auto& [id, k] : fKeys)
          if (id == prefix || id.starts_with(prefix + L"\\")) {
            k.deleted = true;
            k.values.clear();
            k.deletedValues.clear();
          }
        Touch(op.root, op.key).deleted = true;
        break;
      }
      case RegFileOp::SetValue: {
        Key& k = Touch(op.root, op.key);
        k.deleted = false;
        const std::wstring n = ToUpper(op.name);
        k.deletedValues.erase(n);
        k.values[n] = TRegValueCopy{op.name, op.type, op.data};
        break;
      }
      case RegFileOp::DeleteValue: {
        Key& k = Touch(op.root, op.key);
        const std::wstring n = ToUpper(op.name);
        k.values.erase(n);
        k.deletedValues[n] = true;
        break;
      }
    }
  }
}

TRegFileContent::Key& TRegFileContent::Touch(RegHandle root, const std::wstring& path) {
  Key& k = fKeys[IndexKey(root, path)];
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

bool TBackupExpectation::Capture(RegHandle root, const TBackupKey& key, std::wstring& problem) {
  const std::wstring path = TrimKeyPath(key.path);
  if (key.wholeKey) return CaptureTree(root, path, problem);
  RegHandle h = 0;
  const RegStatus st = OpenForRead(root, path, h);
  if (st == regstatus::FileNotFound) return true;   // already gone: nothing to keep
  if (st != 0) {
    problem = L"cannot read " + Where(root, path) + L": " + SystemMessage(st);
    return false;
  }
  Key k{root, path, {}};
  for (const std::wstring& name : key.values) {
    TRegValueCopy v{name, 0, {}};
    const RegStatus vs = Registry().ReadValue(h, name, v.type, v.data);
    if (vs == regstatus::FileNotFound) continue;
    if (vs != 0) {
      Registry().CloseKey(h);
      problem = L"cannot read " + Where(root, path, &name) + L": " + SystemMessage(vs);
      return false;
    }
    k.values.push_back(std::move(v));
  }
  Registry().CloseKey(h);
  fKeys.push_back(std::move(k));
  return true;
}

bool TBackupExpectation::CaptureTree(RegHandle root, const std::wstring& top, std::wstring& problem) {
  RegistryPort& reg = Registry();
  std::vector<std::wstring> stack{top};
  std::vector<std::wstring> names;
  std::wstring name;
  while (!stack.empty()) {
    const std::wstring path = std::move(stack.back());
    stack.pop_back();
    RegHandle h = 0;
    const RegStatus st = OpenForRead(root, path, h);
    if (st == regstatus::FileNotFound) continue;   // gone since it was listed
    if (st != 0) {
      problem = L"cannot read " + Where(root, path) + L": " + SystemMessage(st);
      return false;
    }
    Key k{root, path, {}};
    names.clear();
    for (std::uint32_t i = 0; reg.EnumValue(h, i, name) == 0; ++i) names.push_back(name);
    for (const std::wstring& n : names) {
      TRegValueCopy v{n, 0, {}};
      const RegStatus vs = reg.ReadValue(h, n, v.type, v.data);
      if (vs == regstatus::FileNotFound) continue;
      if (vs != 0) {
        reg.CloseKey(h);
        problem = L"cannot read " + Where(root, path, &n) + L": " + SystemMessage(vs);
        return false;
      }
      k.values.push_back(std::move(v));
    }
    names.clear();
    for (std::uint32_t i = 0; reg.EnumKey(h, i, name) == 0; ++i) names.push_back(name);
    reg.CloseKey(h);
    for (auto it = names.rbegin(); it != names.rend(); ++it) stack.push_back(path + L"\\" + *it);
    fKeys.push_back(std::move(k));
  }
  return true;
}

std::wstring TBackupExpectation::FindMissing(const TRegFileContent& file) const {
  for (const Key& k : fKeys) {
    const TRegFileContent::Key* f = file.Find(k.root, k.path);
    if (!f || f->deleted) return L"the backup lacks the key " + Where(k.root, k.path);
    for (const TRegValueCopy& v : k.values) {
      auto it = f->values.find(ToUpper(v.name));
      if (it == f->values.end()) return L"the backup lacks the value " + Where(k.root, k.path, &v.name);
      if (it->second.type != v.type || it->second.data != v.data)
        return L"the backup holds a different value " + Where(k.root, k.path, &v.name);
    }
  }
  return L"";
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
  parse = ParseRegText(FromUtf16Le(bytes.data() + 2, bytes.size() - 2));
  if (!parse.headerOk || !parse.unicode) {
    problem = L"the backup read back has no registration-file header";
    return false;
  }
  return true;
}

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
        break;
      }
      bool same = type == v.type && data == v.data;
      if (!same && type == v.type && type == regtype::Sz && data.size() == v.data.size() + 2 &&
          std::equal(v.data.begin(), v.data.end(), data.begin()) && data[data.size() - 2] == 0 && data.back() == 0)
        same = true;
      if (!same) {
        diff = L"the value differs: " + Where(k.root, k.path, &v.name);
        break;
      }
    }
    for (const auto& [n, gone] : k.deletedValues) {
      if (!diff.empty()) break;
      std::uint32_t type = 0;
      if (reg.QueryValue(h, n, &type, nullptr, nullptr) == 0) diff = L"the value is still there: " + Where(k.root, k.path, &n);
    }
    reg.CloseKey(h);
    if (!diff.empty()) return diff;
  }
  return L"";
}

}  // namespace hw
