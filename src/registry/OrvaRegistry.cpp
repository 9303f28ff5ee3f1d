#include "registry/OrvaRegistry.h"

#include <cstdio>
#include <cstring>

#include "registry/RegPaths.h"
#include "shell/Codec.h"
#include "shell/SystemMessage.h"
#include "shell/Text.h"

namespace hw {

ERegistryException::ERegistryException(const std::wstring& message)
    : std::runtime_error(Narrow(message)), fMessage(message) {}

namespace {

std::wstring TextUpToNul(const std::uint8_t* data, std::size_t size) {
  // Only the units before the first NUL are decoded (a value's text is
  // made for every value a walk reads).
  std::size_t n = 0;
  while (n + 1 < size && (data[n] | data[n + 1]) != 0) n += 2;
  return FromUtf16Le(data, n);
}

// Missing high bytes count as zero and bytes past the fourth are ignored, so short data never
// causes a read past its end: the two bytes 01 02 give 0x0201, which is 513.
std::uint32_t Le32(const std::uint8_t* d, std::size_t n) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4 && i < n; ++i) v |= static_cast<std::uint32_t>(d[i]) << (8 * i);
  return v;
}

std::uint64_t Le64(const std::uint8_t* d, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8 && i < n; ++i) v |= static_cast<std::uint64_t>(d[i]) << (8 * i);
  return v;
}

std::wstring HexForm(std::uint32_t type, const std::uint8_t* data, std::size_t size) {
  wchar_t prefix[24];
  // The type is written in hex, so type 7 gives "hex(7):". The longest prefix, with eight digits,
  // takes 15 characters including the terminator and fits the buffer.
  std::swprintf(prefix, 24, L"hex(%x):", type);
  return prefix + HexBytes(data, size);
}

}  // namespace

// With prefixType the result is the registration-file form, otherwise a plain display form. The Sz
// case ignores the flag and returns bare text, with no quotes or escapes added.
std::wstring RenderValueText(std::uint32_t type, const std::uint8_t* data, std::size_t size, bool prefixType) {
  switch (type) {
    case regtype::Sz:
      return TextUpToNul(data, size);
    case regtype::ExpandSz:
      return prefixType ? HexForm(type, data, size) : TextUpToNul(data, size);
    case regtype::Dword:
      // Numbers are shown signed, and no data gives an empty text rather than 0. The bytes FF FF
      // FF FF display as "-1" here but as "dword:FFFFFFFF" in the prefixed form.
      if (!prefixType) return size ? std::to_wstring(static_cast<std::int32_t>(Le32(data, size))) : L"";
      // "dword:" only for exactly four bytes: any other size would not come
      // back byte for byte from a registration file.
      if (size != 4) return HexForm(type, data, size);
      {
        wchar_t buf[16];
        std::swprintf(buf, 16, L"dword:%08X", Le32(data, size));
        return buf;
      }
    case regtype::DwordBigEndian:
      if (prefixType) return HexForm(type, data, size);
      return size ? std::to_wstring(static_cast<std::int32_t>(Le32(data, size))) : L"";
    case regtype::Qword:
      if (prefixType) return HexForm(type, data, size);
      return size ? std::to_wstring(static_cast<std::int64_t>(Le64(data, size))) : L"";
    default:
      return prefixType ? HexForm(type, data, size) : HexBytes(data, size);
  }
}

// The character between pairs is skipped without being checked. For "0A,FF" the length is 5, so p
// takes 1 and 4 and yields 0A and FF. In "0A,F" the lone last digit is ignored, because p = 4 is
// not below the length. A pair with a non-hex character throws, and nothing is returned.
std::vector<std::uint8_t> HexTextToBytes(std::wstring_view text) {
  std::vector<std::uint8_t> out;
  // Pairs start at 1-based positions 1, 4, 7, ... while below the length.
  for (std::size_t p = 1; p < text.size(); p += 3) {
    const int hi = HexDigit(text[p - 1]);
    const int lo = HexDigit(text[p]);
    if (hi < 0 || lo < 0)
      throw std::invalid_argument("'" + Narrow(text.substr(p - 1, 2)) + "' is not a valid hexadecimal byte");
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

namespace {
// The innermost stop object of this thread. Listings running on other threads do not see it.
thread_local TListingStop* tListingStop = nullptr;
}  // namespace

// Objects form a stack through fPrevious, so they must be destroyed on the thread that made them,
// in reverse order of creation; otherwise the destructor would restore the wrong one.
TListingStop::TListingStop(std::function<bool()> stop) : fStop(std::move(stop)), fPrevious(tListingStop) {
  tListingStop = this;
}

TListingStop::~TListingStop() { tListingStop = fPrevious; }

// Asks just the innermost object; an outer one is not consulted while a nested one lives. An empty
// function counts as no request.
bool TListingStop::Requested() { return tListingStop && tListingStop->fStop && tListingStop->fStop(); }

TOrvaRegistry::TOrvaRegistry() : fPort(Registry()) {}
TOrvaRegistry::TOrvaRegistry(RegistryPort& port) : fPort(port) {}

// Goes through CloseKey so that the last key is still flushed when FLazyWrite is off.
TOrvaRegistry::~TOrvaRegistry() { CloseKey(); }

std::wstring TOrvaRegistry::LastErrorMsg() const { return SystemMessage(FLastError); }

// The current key belongs to the old root, so it is closed before the root changes. Setting the
// same root again returns early and leaves the current key open. The old root handle is closed
// only when FCloseRootKey is set and it is not a predefined root.
void TOrvaRegistry::SetRootKey(RegHandle root) {
  if (root == FRootKey) return;
  CloseKey();
  if (FCloseRootKey && !IsPredefinedRoot(FRootKey)) fPort.CloseKey(FRootKey);
  FRootKey = root;
}

std::wstring TOrvaRegistry::RootKeyName() const {
  return IsPredefinedRoot(FRootKey) ? hw::RootKeyName(FRootKey) : L"";
}

// Picks the handle a path starts from and strips one leading backslash from the caller's view.
// With a current key open, "\Software" resolves to "Software" below the root, while "Software"
// stays below the current key. With no current key both start at the root and relative is false.
RegHandle TOrvaRegistry::ParentFor(std::wstring_view& key, bool& relative) const {
  if (!key.empty() && key.front() == L'\\') {
    key.remove_prefix(1);
    relative = false;
    return FRootKey;
  }
  relative = FCurrentKey != 0;
  return relative ? FCurrentKey : FRootKey;
}

void TOrvaRegistry::ChangeKey(RegHandle key, std::wstring_view path, bool relative) {
  // Built before CloseKey, which clears FCurrentPath. With "A" current, opening "B" gives "A\B".
  std::wstring newPath = relative ? FCurrentPath + L"\\" + std::wstring(path) : std::wstring(path);
  CloseKey();
  FCurrentKey = key;
  FCurrentPath = std::move(newPath);
}

// The new key is opened before the old one is closed, since the old one may be its parent. A
// failed open therefore leaves the current key and path as they were.
bool TOrvaRegistry::OpenKey(std::wstring_view key, bool canCreate) {
  bool relative = false;
  const RegHandle parent = ParentFor(key, relative);
  RegHandle h = 0;
  // An empty path names the parent itself, so there is nothing to create and it is simply opened.
  if (canCreate && !key.empty())
    FLastError = fPort.CreateKey(parent, key, FAccess, h);
  else
    FLastError = fPort.OpenKey(parent, key, FAccess, h);
  if (FLastError != regstatus::Success) return false;
  ChangeKey(h, key, relative);
  return true;
}

// Retries with other read masks when access is denied, keeping the view bits so that each attempt
// looks at the same view of the registry. The mask that worked is stored in FAccess, so later
// OpenKey calls on this object ask for those rights too.
bool TOrvaRegistry::OpenKeyReadOnly(std::wstring_view key) {
  bool relative = false;
  const RegHandle parent = ParentFor(key, relative);
  const std::uint32_t view = FAccess & regaccess::ViewMask;
  for (std::uint32_t mask : {regaccess::Read, std::uint32_t{0x20009}, regaccess::QueryValue}) {
    RegHandle h = 0;
    FLastError = fPort.OpenKey(parent, key, mask | view, h);
    if (FLastError == regstatus::Success) {
      FAccess = mask | view;
      ChangeKey(h, key, relative);
      return true;
    }
    // Only a denial depends on the rights asked for: a key that is not
    // there is not there for fewer rights either.
    if (FLastError != regstatus::AccessDenied) return false;
  }
  return false;
}

// Probes a key without touching the current key, its path or FAccess. It tries just the full Read
// mask, so it can return false for a key that OpenKeyReadOnly would open with a later mask.
bool TOrvaRegistry::OpenKeyReadOnlyCheck(std::wstring_view key) {
  bool relative = false;
  const RegHandle parent = ParentFor(key, relative);
  RegHandle h = 0;
  FLastError = fPort.OpenKey(parent, key, (FAccess & regaccess::ViewMask) | regaccess::Read, h);
  if (FLastError != regstatus::Success) return false;
  fPort.CloseKey(h);
  return true;
}

// Does nothing when no key is open, so it may be called repeatedly. The flush must precede the
// close, which invalidates the handle. Neither result reaches FLastError, so the status of an
// earlier call survives.
void TOrvaRegistry::CloseKey() {
  if (FCurrentKey == 0) return;
  if (!FLazyWrite) fPort.FlushKey(FCurrentKey);
  fPort.CloseKey(FCurrentKey);
  FCurrentKey = 0;
  FCurrentPath.clear();
}

bool TOrvaRegistry::GetKeyInfo(RegKeyInfo& info) {
  info = RegKeyInfo{};
  FLastError = fPort.QueryInfoKey(FCurrentKey, info);
  return FLastError == regstatus::Success;
}

// Passing known saves a query, but it must describe the current key because its count bounds the
// listing. A requested stop still returns true, with the names gathered so far.
bool TOrvaRegistry::GetKeyNames(std::vector<std::wstring>& list, const std::function<bool()>& stop,
                                const RegKeyInfo* known) {
  list.clear();
  RegKeyInfo info;
  if (known)
    info = *known;
  else if (!GetKeyInfo(info))
    return false;
  list.reserve(info.subKeys);
  EachKeyName(info, stop, [&](const std::wstring& name) {
    list.push_back(name);
    return true;
  });
  return true;
}

void TOrvaRegistry::ForEachKeyName(const RegKeyInfo& known, const std::function<bool(const std::wstring&)>& each) {
  EachKeyName(known, {}, each);
}

// The count is fixed at the start, so keys added beyond it during the walk are not visited. Stops
// are checked before each port call, and a false from the callback ends the walk as well.
// FLastError is left alone.
void TOrvaRegistry::EachKeyName(const RegKeyInfo& known, const std::function<bool()>& stop,
                                const std::function<bool(const std::wstring&)>& each) {
  std::wstring name;
  for (std::uint32_t i = 0; i < known.subKeys; ++i) {
    if ((stop && stop()) || TListingStop::Requested()) return;
    // A failed call (a key deleted meanwhile) adds nothing: an empty name
    // would name the key itself and send a tree walk round in circles.
    const RegStatus st = fPort.EnumKey(FCurrentKey, i, name);
    if (st == regstatus::NoMoreItems) return;
    if (st == regstatus::Success && !name.empty() && !each(name)) return;
  }
}

bool TOrvaRegistry::GetValueNames(std::vector<std::wstring>& list, const RegKeyInfo* known) {
  list.clear();
  RegKeyInfo info;
  if (known)
    info = *known;
  else if (!GetKeyInfo(info))
    return false;
  list.reserve(info.values);
  std::wstring name;
  for (std::uint32_t i = 0; i < info.values; ++i) {
    const RegStatus st = fPort.EnumValue(FCurrentKey, i, name);
    if (st == regstatus::NoMoreItems) break;
    // Empty names are kept here, unlike in key listings, because an empty name stands for the
    // key's default value. Indexes that fail are skipped, so the list can be shorter than the
    // count.
    if (st == regstatus::Success) list.push_back(name);
  }
  return true;
}

// The caller's buffer is reused for each value, so a callback that needs the bytes later must copy
// them. The callback gets the name, whether the data could be read, and the type.
void TOrvaRegistry::ForEachValue(const RegKeyInfo& known, std::vector<std::uint8_t>& data,
                                 const std::function<bool(const std::wstring&, bool, std::uint32_t)>& each) {
  std::wstring name;
  for (std::uint32_t i = 0; i < known.values; ++i) {
    std::uint32_t type = 0;
    RegStatus read = regstatus::Success;
    const RegStatus st = fPort.EnumValueData(FCurrentKey, i, name, type, data, read);
    if (st == regstatus::NoMoreItems) break;
    if (st != regstatus::Success) continue;
    // A value whose data cannot be read is still reported by name, with type 0; clearing the
    // buffer keeps the previous value's bytes from passing as its own.
    if (read != regstatus::Success) data.clear();
    if (!each(name, read == regstatus::Success, read == regstatus::Success ? type : 0)) return;
  }
}

bool TOrvaRegistry::GetDataInfo(std::wstring_view name, TRegDataInfoEx& info) {
  info = TRegDataInfoEx{};
  std::uint32_t type = 0, size = 0;
  // A null buffer asks for the type and size without copying the data.
  FLastError = fPort.QueryValue(FCurrentKey, name, &type, nullptr, &size);
  if (FLastError != regstatus::Success) return false;
  info.RegData = type;
  info.DataSize = static_cast<std::int32_t>(size);
  return true;
}

bool TOrvaRegistry::ValueExists(std::wstring_view name) {
  TRegDataInfoEx info;
  return GetDataInfo(name, info);
}

// Returns 0 on failure, which is also the number of the REG_NONE type; FLastError tells the two
// apart.
std::uint32_t TOrvaRegistry::GetDataType(std::wstring_view name) {
  TRegDataInfoEx info;
  return GetDataInfo(name, info) ? info.RegData : 0;
}

// Reports 64-bit integers as Dword, so the result must not be used to size a buffer.
std::uint32_t TOrvaRegistry::GetDataTypeEx(std::wstring_view name) {
  const std::uint32_t t = GetDataType(name);
  return t == regtype::Qword ? regtype::Dword : t;
}

// Returns the byte count, or -1 on failure, so that 0 can mean a value that exists but is empty.
int TOrvaRegistry::GetData(std::wstring_view name, std::uint8_t* buffer, std::uint32_t bufSize,
                           std::uint32_t& regData) {
  std::uint32_t size = bufSize;
  std::uint32_t type = 0;
  FLastError = fPort.QueryValue(FCurrentKey, name, &type, buffer, &size);
  regData = type;
  if (FLastError != regstatus::Success) return -1;
  return static_cast<int>(size);
}

bool TOrvaRegistry::ReadRaw(std::wstring_view name, std::uint32_t& type, std::vector<std::uint8_t>& data) {
  FLastError = fPort.ReadValue(FCurrentKey, name, type, data);
  if (FLastError != regstatus::Success) {
    data.clear();
    type = 0;
    return false;
  }
  return true;
}

// A missing value, an empty one and one of a non-string type all give an empty text. Variables in
// an ExpandSz value are returned unexpanded.
std::wstring TOrvaRegistry::ReadString(std::wstring_view name) {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  if (!ReadRaw(name, type, data)) return L"";
  if ((type != regtype::Sz && type != regtype::ExpandSz) || data.empty()) return L"";
  return TextUpToNul(data.data(), data.size());
}

// On failure value is left untouched, so a caller can preset a default. The zeroed buffer lets
// shorter data read correctly: the two bytes 05 00 give 5.
bool TOrvaRegistry::ReadInteger(std::wstring_view name, std::int32_t& value) {
  std::uint8_t buf[4] = {0, 0, 0, 0};
  std::uint32_t type = 0;
  const int n = GetData(name, buf, 4, type);
  if (n < 0 || (type != regtype::Dword && type != regtype::DwordBigEndian)) return false;
  value = static_cast<std::int32_t>(Le32(buf, 4));
  return true;
}

std::int32_t TOrvaRegistry::ReadInteger(std::wstring_view name) {
  std::int32_t v = 0;
  return ReadInteger(name, v) ? v : 0;
}

// Does not check the type: the first eight bytes of the data are taken and shorter data is
// zero-extended. A Dword of FF FF FF FF therefore reads as 4294967295, where ReadInteger gives -1.
std::int64_t TOrvaRegistry::ReadInteger64(std::wstring_view name) {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  if (!ReadRaw(name, type, data)) return 0;
  return static_cast<std::int64_t>(Le64(data.data(), data.size()));
}

bool TOrvaRegistry::ReadBool(std::wstring_view name) {
  std::int32_t v = 0;
  return ReadInteger(name, v) && v != 0;
}

// Returns the value's full size even when nothing was copied, so a null buffer can be used to
// learn the size. A result larger than bufSize means the buffer was left untouched; 0 means a
// missing or empty value.
int TOrvaRegistry::ReadBinaryData(std::wstring_view name, std::uint8_t* buffer, int bufSize) {
  TRegDataInfoEx info;
  if (!GetDataInfo(name, info)) return 0;
  if (buffer && bufSize >= info.DataSize) {
    std::uint32_t type = 0;
    GetData(name, buffer, static_cast<std::uint32_t>(bufSize), type);
  }
  return info.DataSize;
}

// The typed write methods end here, so each of them throws on failure. FLastError is set first and
// still holds the status when the exception is caught.
void TOrvaRegistry::WriteRaw(std::wstring_view name, std::uint32_t type, const std::uint8_t* data,
                             std::uint32_t size) {
  FLastError = fPort.SetValue(FCurrentKey, name, type, data, size);
  if (FLastError != regstatus::Success)
    throw ERegistryException(L"Failed to set data for '" + std::wstring(name) + L"'");
}

void TOrvaRegistry::WriteString(std::wstring_view name, std::wstring_view value) {
  const Bytes b = ToUtf16Le(value, true);
  WriteRaw(name, regtype::Sz, b.data(), static_cast<std::uint32_t>(b.size()));
}

void TOrvaRegistry::WriteExpandString(std::wstring_view name, std::wstring_view value) {
  const Bytes b = ToUtf16Le(value, true);
  WriteRaw(name, regtype::ExpandSz, b.data(), static_cast<std::uint32_t>(b.size()));
}

void TOrvaRegistry::WriteInteger(std::wstring_view name, std::int32_t value) {
  std::uint8_t b[4];
  const auto u = static_cast<std::uint32_t>(value);
  // Shifting the unsigned form stores the low byte first whatever the machine's byte order: -2
  // becomes FE FF FF FF.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
  WriteRaw(name, regtype::Dword, b, 4);
}

void TOrvaRegistry::WriteInt64(std::wstring_view name, std::int64_t value) {
  std::uint8_t b[8];
  const auto u = static_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
  WriteRaw(name, regtype::Qword, b, 8);
}

void TOrvaRegistry::WriteBinaryData(std::wstring_view name, const std::uint8_t* data, std::uint32_t size) {
  WriteRaw(name, regtype::Binary, data, size);
}

// Reports failure through its result and FLastError instead of throwing as the writes do.
bool TOrvaRegistry::DeleteValue(std::wstring_view name) {
  FLastError = fPort.DeleteValue(FCurrentKey, name);
  return FLastError == regstatus::Success;
}

// An empty result can mean a failed read or a value without data; FLastError tells which.
std::wstring TOrvaRegistry::GetDataAsString(std::wstring_view valueName, bool prefixType) {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  if (!ReadRaw(valueName, type, data)) return L"";
  return RenderValueText(type, data.data(), data.size(), prefixType);
}

}  // namespace hw
