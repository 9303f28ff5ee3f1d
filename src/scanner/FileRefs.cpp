#include "scanner/FileRefs.h"

#include <array>
#include <memory_resource>
#include <unordered_map>

#include "registry/RegTypes.h"
#include "scanner/EnvironmentStrings.h"
#include "shell/ArenaTable.h"
#include "shell/SystemFlags.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"

namespace hw {

// ---------------------------------------------------------------------------
// Per-scan answers

namespace {

// Paths are kept in the upper-case form they are compared in (in the
// cache's arena), with their hash; a question is hashed while it is folded,
// without copying it.
using FoldedPath = THashedText;
struct PathQuestion {
  std::size_t hash;
  std::wstring_view path;   // as asked
};
std::size_t FoldedHash(std::wstring_view path) {
  std::uint64_t h = 14695981039346656037ULL;   // FNV-1a
  for (const wchar_t c : path) {
    h ^= static_cast<std::uint64_t>(FoldUpper(c));
    h *= 1099511628211ULL;
  }
  return static_cast<std::size_t>(h);
}
struct FoldedPathHash : THashedTextHash {
  using is_transparent = void;
  using THashedTextHash::operator();
  std::size_t operator()(const PathQuestion& q) const noexcept { return q.hash; }
};
struct FoldedPathEqual {
  using is_transparent = void;
  bool operator()(const FoldedPath& a, const FoldedPath& b) const noexcept { return a == b; }
  bool operator()(const PathQuestion& q, const FoldedPath& k) const noexcept { return (*this)(k, q); }
  bool operator()(const FoldedPath& k, const PathQuestion& q) const noexcept {
    if (k.hash != q.hash || k.text.size() != q.path.size()) return false;
    for (std::size_t i = 0; i < k.text.size(); ++i)
      if (k.text[i] != FoldUpper(q.path[i])) return false;
    return true;
  }
};

}  // namespace

struct TFileTestCache::Impl {
  // The answers, their paths and their tables live in one growing arena
  // freed in a few blocks: a scan's end (also a stopped one) need not
  // visit every path.
  std::pmr::monotonic_buffer_resource arena{64 * 1024};
  using Files = std::pmr::unordered_map<FoldedPath, std::uint8_t, FoldedPathHash, FoldedPathEqual>;
  // Path -> state, separately for tests with redirection off.
  Files* files[2] = {MakeArenaTable<Files>(arena), MakeArenaTable<Files>(arena)};
  std::array<std::int32_t, 26> driveTypes{};   // -1: not asked yet
  std::array<std::wstring, 26> devices;
  std::array<bool, 26> deviceKnown{};
  // The last path looked up in files[0] as given, and its entry: one value's
  // reference is asked about several times in a row. Entries stay where
  // they are while others are added, and none is removed during a scan.
  std::wstring lastPath;
  std::uint8_t* lastEntry = nullptr;
  Impl() { driveTypes.fill(-1); }
};

namespace {

thread_local TFileTestCache::Impl* tCache = nullptr;

constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFFu;
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kDriveNoRootDir = 1, kDriveFixed = 3, kDriveCdRom = 5;
enum : std::uint8_t { kMissing = 0, kExists = 1, kDenied = 2, kStateMask = 3 };
// Beside a path's state (without redirection switched off): FileExistsEx's
// answer for that path, once known. It asks up to a dozen variants for a
// missing file, and the same paths come back many times in a scan.
enum : std::uint8_t { kExKnown = 4, kExTrue = 8 };

std::uint8_t AskFileSystem(std::wstring_view path, bool redirectionOff) {
  SystemPort& sys = System();
  const bool switchOff = redirectionOff && Flags().fileRedirection;
  if (switchOff) sys.DisableFsRedirection();
  std::uint32_t error = 0;
  const std::uint32_t attrs = sys.FileAttributes(path, &error);
  if (switchOff) sys.RevertFsRedirection();
  if (attrs != kInvalidAttributes) return kExists;
  return error == kErrorAccessDenied ? kDenied : kMissing;
}

// The cache's entry for `path` in a slot, made on a miss by asking the file
// system. Needs a cache.
std::uint8_t* Entry(std::wstring_view path, int slot) {
  TFileTestCache::Impl& c = *tCache;
  if (slot == 0 && c.lastEntry && path == c.lastPath) return c.lastEntry;
  const PathQuestion question{FoldedHash(path), path};
  auto& map = *c.files[slot];
  auto it = map.find(question);
  if (it == map.end()) {
    wchar_t* folded = std::pmr::polymorphic_allocator<>(&c.arena).allocate_object<wchar_t>(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) folded[i] = FoldUpper(path[i]);
    it = map.emplace(FoldedPath{question.hash, {folded, path.size()}}, AskFileSystem(path, slot == 1)).first;
  }
  if (slot == 0) {
    c.lastPath.assign(path);
    c.lastEntry = &it->second;
  }
  return &it->second;
}

std::uint8_t FileState(std::wstring_view path, bool redirectionOff) {
  // Without WOW64 redirection there is nothing to switch off: same question.
  const int slot = (redirectionOff && Flags().fileRedirection) ? 1 : 0;
  if (!tCache) return AskFileSystem(path, slot == 1);
  return *Entry(path, slot) & kStateMask;
}

bool ExistsOrDenied(std::wstring_view path, bool redirectionOff) { return FileState(path, redirectionOff) != kMissing; }

int DriveIndex(wchar_t c) {
  const wchar_t u = FoldUpper(c);
  return (u >= L'A' && u <= L'Z') ? u - L'A' : -1;
}

std::uint32_t DriveTypeOf(std::wstring_view root) {
  const int i = root.size() == 3 && root[1] == L':' ? DriveIndex(root[0]) : -1;
  if (i < 0 || !tCache) return System().DriveType(root);
  if (tCache->driveTypes[i] < 0) tCache->driveTypes[i] = static_cast<std::int32_t>(System().DriveType(root));
  return static_cast<std::uint32_t>(tCache->driveTypes[i]);
}

std::wstring DosDeviceOf(int letter) {
  const wchar_t drive[3] = {static_cast<wchar_t>(L'A' + letter), L':', 0};
  if (!tCache) return System().QueryDosDevice(drive);
  if (!tCache->deviceKnown[letter]) {
    tCache->devices[letter] = System().QueryDosDevice(drive);
    tCache->deviceKnown[letter] = true;
  }
  return tCache->devices[letter];
}

// The classification of "X:" / "X:\" for drive letters from `firstLetter` to Z.
std::wstring_view ClassifyDrive(std::wstring_view drive, wchar_t firstLetter) {
  if (drive.size() != 2 && drive.size() != 3) return kDriveUnknown;
  wchar_t buffer[3] = {drive[0], drive[1], L'\\'};
  if (drive.size() == 3 && drive[2] != L'\\') return kDriveUnknown;
  const std::wstring_view root(buffer, 3);
  const wchar_t u = FoldUpper(root[0]);
  const bool letterOk = u >= firstLetter && u <= L'Z';
  switch (DriveTypeOf(root)) {
    case kDriveNoRootDir: return letterOk ? kDriveRemovable : kDriveUnknown;
    case kDriveFixed: return letterOk ? kDriveHard : kDriveUnknown;
    case kDriveCdRom: return letterOk ? kDriveCd : kDriveUnknown;
    default: return kDriveUnknown;
  }
}

bool IsWordChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
// A set of ASCII characters as a 128-bit mask, for find_first_of /
// find_last_of: one test per character of the text rather than a pass over
// the set (the library's versions search the set per character), and these
// run several times on every value a scan reads.
class CharSet {
 public:
  consteval CharSet(std::wstring_view chars) {
    for (const wchar_t c : chars) {
      if (static_cast<std::uint32_t>(c) >= 128) throw "ASCII only";
      fBits[c >> 6] |= std::uint64_t{1} << (c & 63);
    }
  }
  bool Has(wchar_t c) const {
    const auto u = static_cast<std::uint32_t>(c);
    return u < 128 && ((fBits[u >> 6] >> (u & 63)) & 1) != 0;
  }

 private:
  std::uint64_t fBits[2] = {0, 0};
};
std::size_t FirstOf(std::wstring_view s, const CharSet& chars, std::size_t from = 0) {
  for (std::size_t i = from; i < s.size(); ++i)
    if (chars.Has(s[i])) return i;
  return std::wstring_view::npos;
}
std::size_t LastOf(std::wstring_view s, const CharSet& chars) {
  for (std::size_t i = s.size(); i-- > 0;)
    if (chars.Has(s[i])) return i;
  return std::wstring_view::npos;
}
bool ContainsAny(std::wstring_view s, const CharSet& chars) { return FirstOf(s, chars) != std::wstring_view::npos; }

// [^/:\*\?<>\|] of the path patterns.
constexpr CharSet kPatternStop{L"/:*?<>|"};
// Characters that make a text "not a path".
constexpr CharSet kBadPathChars{L"/*?<>|^\""};
constexpr CharSet kBadExtChars{L"/*?<>|-%^;,\\\" "};
constexpr CharSet kBadResultChars{L"/*?<>|\""};
// What ends a file name's extension, looking back; what a plain drive path
// never holds after its drive; what only a path's text brings.
constexpr CharSet kExtensionStart{L".\\:"};
constexpr CharSet kNotInPlainPath{L"/:*?<>|\"'"};
constexpr CharSet kColonOrVariable{L":%"};

// Drive start "[A-Za-z]:\\" at i.
bool DriveAt(std::wstring_view t, std::size_t i) {
  return i + 2 < t.size() && IsAsciiLetter(t[i]) && t[i + 1] == L':' && t[i + 2] == L'\\';
}

// The extension of a file name: from the last "." after the last "\" or ":".
std::wstring_view FileExt(std::wstring_view path) {
  const std::size_t p = LastOf(path, kExtensionStart);
  if (p == std::wstring_view::npos || path[p] != L'.') return {};
  return path.substr(p);
}

// "([A-Za-z]:\\[^/:\*\?<>\|]+\.\w{3})$": group 1 or false.
bool MatchDrivePathWithExt3AtEnd(std::wstring_view t, std::wstring_view& group) {
  const std::size_t n = t.size();
  if (n < 8) return false;
  const std::size_t dot = n - 4;
  if (t[dot] != L'.' || !IsWordChar(t[n - 3]) || !IsWordChar(t[n - 2]) || !IsWordChar(t[n - 1])) return false;
  // The run before the dot may hold no stop character, so the drive's colon
  // is the last stop character before it.
  const std::size_t lastStop = LastOf(t.substr(0, dot), kPatternStop);
  if (lastStop == std::wstring_view::npos || lastStop == 0 || t[lastStop] != L':') return false;
  const std::size_t start = lastStop - 1;
  if (!DriveAt(t, start) || start + 3 >= dot) return false;
  group = t.substr(start);
  return true;
}

// "([A-Za-z]:\\[^/:\*\?<>\|]+\.\w*)[ |\/\,\;\\]?": group 1 of the first match or false.
bool MatchDrivePathWithExt(std::wstring_view t, std::wstring_view& group) {
  for (std::size_t i = 0; i + 4 < t.size(); ++i) {
    if (!DriveAt(t, i)) continue;
    std::size_t end = FirstOf(t, kPatternStop, i + 3);
    if (end == std::wstring_view::npos) end = t.size();
    // The greedy run gives back characters until a dot follows it.
    if (end <= i + 4) continue;
    const std::size_t rel = t.substr(i + 4, end - (i + 4)).rfind(L'.');
    if (rel == std::wstring_view::npos) continue;
    const std::size_t dot = i + 4 + rel;
    std::size_t q = dot + 1;
    while (q < t.size() && IsWordChar(t[q])) ++q;
    group = t.substr(i, q - i);
    return true;
  }
  return false;
}

// "^[A-Za-z]:\\[^/:\*\?<>\|"']+$"
bool IsPlainDrivePath(std::wstring_view t) {
  return t.size() > 3 && DriveAt(t, 0) && FirstOf(t, kNotInPlainPath, 3) == std::wstring_view::npos;
}

std::wstring CutAt(std::wstring_view s, std::size_t n) { return std::wstring(s.substr(0, n)); }

// Folders below System32 that Windows does not redirect for 32-bit programs.
bool IsNotRedirected(std::wstring_view lowerBelowSystem32) {
  for (std::wstring_view folder : {L"catroot", L"catroot2", L"drivers\\etc", L"driverstore", L"logfiles", L"spool"}) {
    if (lowerBelowSystem32.starts_with(folder) &&
        (lowerBelowSystem32.size() == folder.size() || lowerBelowSystem32[folder.size()] == L'\\'))
      return true;
  }
  return false;
}

// A 64-bit process sees the native System32. A 32-bit program that wrote
// "\Windows\System32\x.dll" meant "\Windows\SysWOW64\x.dll", and its
// "\Windows\Sysnative\" is the native System32. `lowerRest` is the
// lower-cased path after its drive ("\windows\...").
bool ExistsFor32BitWriter(std::wstring_view path, std::wstring_view lowerRest) {
  constexpr std::wstring_view kSystem32 = L"\\windows\\system32\\", kSysnative = L"\\windows\\sysnative\\";
  const std::wstring drive = CutAt(path, 2);
  if (lowerRest.starts_with(kSystem32)) {
    const std::wstring_view below = path.substr(2 + kSystem32.size());
    if (IsNotRedirected(lowerRest.substr(kSystem32.size()))) return false;
    return PathExistsOrDenied(drive + L"\\Windows\\SysWOW64\\" + std::wstring(below));
  }
  if (lowerRest.starts_with(kSysnative))
    return PathExistsOrDenied(drive + L"\\Windows\\System32\\" + std::wstring(path.substr(2 + kSysnative.size())));
  return false;
}

}  // namespace

TFileTestCache::TFileTestCache() : fImpl(new Impl), fPrevious(tCache) { tCache = fImpl; }
TFileTestCache::~TFileTestCache() {
  tCache = fPrevious;
  delete fImpl;
}
std::size_t TFileTestCache::Size() const { return fImpl->files[0]->size() + fImpl->files[1]->size(); }

// ---------------------------------------------------------------------------
// Drives

std::wstring_view DriveTypeText(std::wstring_view drive) { return ClassifyDrive(drive, L'A'); }

bool IsDriveHintType(std::wstring_view driveText) { return driveText == kDriveRemovable || driveText == kDriveCd; }

bool StartsWithDrive(std::wstring_view text) {
  return text.size() >= 3 && IsWordChar(text[0]) && text[1] == L':' && text[2] == L'\\';
}

// ---------------------------------------------------------------------------
// Existence

bool PathExistsOrDenied(std::wstring_view path) { return ExistsOrDenied(path, false); }

namespace {
bool FileExistsExAsked(std::wstring_view path);
}  // namespace

bool FileExistsEx(std::wstring_view path) {
  if (!tCache) return FileExistsExAsked(path);
  // The path's own state is the first thing FileExistsExAsked asks: asked
  // here, it makes the entry that keeps the answer (entries stay put), and
  // answers that first question from the last-path shortcut.
  std::uint8_t* e = Entry(path, 0);
  if (*e & kExKnown) return (*e & kExTrue) != 0;
  const bool exists = FileExistsExAsked(path);
  *e |= kExKnown | (exists ? kExTrue : 0);
  return exists;
}

namespace {
bool FileExistsExAsked(std::wstring_view path) {
  if (PathExistsOrDenied(path)) return true;
  const std::wstring lower = ToLower(path);
  const std::wstring_view rest = lower.size() > 2 ? std::wstring_view(lower).substr(2) : std::wstring_view();
  if (rest.starts_with(L"\\program files\\")) {
    std::wstring alt = CutAt(path, 2) + L"\\Program Files (x86)\\" + std::wstring(path.substr(2 + 15));
    if (PathExistsOrDenied(alt)) return true;
  }
  if (rest.starts_with(L"\\program files (x86)\\")) {
    std::wstring alt = CutAt(path, 2) + L"\\Program Files\\" + std::wstring(path.substr(2 + 21));
    if (PathExistsOrDenied(alt)) return true;
  }
  const bool win64 = Flags().isWin64;
  if (win64 && rest.starts_with(L"\\windows\\system32\\") && ExistsOrDenied(path, true)) return true;
  if (Flags().is64BitProcess && ExistsFor32BitWriter(path, rest)) return true;
  if (FileExt(path).empty()) {
    for (const wchar_t* ext : {L".exe", L".com", L".bat", L".cmd", L".dll"}) {
      const std::wstring p = std::wstring(path) + ext;
      if (PathExistsOrDenied(p) || (win64 && ExistsOrDenied(p, true))) return true;
    }
  }
  return false;
}
}  // namespace

bool FileExistsWow(std::wstring_view path) {
  // A plain existence test: access denied counts as missing here.
  const bool wow = Flags().fileRedirection;
  auto test = [&](std::wstring_view p) {
    return FileState(p, false) == kExists || (wow && FileState(p, true) == kExists);
  };
  if (test(path)) return true;
  if (FileExt(path).empty()) {
    for (const wchar_t* ext : {L".exe", L".com", L".bat", L".cmd", L".dll"})
      if (test(std::wstring(path) + ext)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Extraction helpers

std::wstring UnquotePath(std::wstring_view text) {
  // Cut on a view: only the result is copied (this runs on every value a
  // scan reads that could name a file).
  std::wstring_view t = TrimView(text);
  if (t.empty()) return {};
  if (t.front() == L'\'') {
    t.remove_prefix(1);
    if (const std::size_t p = t.find(L'\''); p != std::wstring_view::npos) t = t.substr(0, p);
  }
  if (!t.empty() && t.front() == L'"') {
    t.remove_prefix(1);
    if (const std::size_t p = t.find(L'"'); p != std::wstring_view::npos) t = t.substr(0, p);
  }
  // Three or more quote characters left: not a single path.
  std::wstring_view rest = t;
  int quotes = 0;
  for (std::size_t p; (p = rest.find(L'\'')) != std::wstring_view::npos;) {
    rest.remove_prefix(p + 1);
    ++quotes;
  }
  if (quotes < 3) {
    for (std::size_t p; (p = rest.find(L'"')) != std::wstring_view::npos;) {
      rest.remove_prefix(p + 1);
      ++quotes;
    }
  }
  if (quotes >= 3) return {};
  return std::wstring(TrimView(t));
}

namespace {
// TrimCharAtEnds on the string itself.
void TrimCharAtEndsInPlace(std::wstring& t, wchar_t c) {
  const std::wstring_view v = TrimView(t);
  std::size_t begin = static_cast<std::size_t>(v.data() - t.data()), end = begin + v.size();
  if (begin < end && t[begin] == c) ++begin;
  if (begin < end && t[end - 1] == c) --end;
  t.resize(end);
  t.erase(0, begin);
}
}  // namespace

std::wstring TrimCharAtEnds(std::wstring_view text, wchar_t c) {
  std::wstring t(text);
  TrimCharAtEndsInPlace(t, c);
  return t;
}

std::wstring DosPathFromDevicePath(std::wstring_view text) {
  // \Device\HarddiskVolume2\Windows\x.dll: device \Device\HarddiskVolume2, rest \Windows\x.dll.
  const std::size_t first = text.find(L'\\');
  if (first == std::wstring_view::npos) return std::wstring(text);
  const std::size_t second = text.find(L'\\', first + 1);
  std::size_t cut = second == std::wstring_view::npos ? std::wstring_view::npos : text.find(L'\\', second + 1);
  if (cut == std::wstring_view::npos) cut = text.size();
  const std::wstring_view device = text.substr(0, cut);
  const std::wstring_view rest = text.substr(cut);
  for (int letter = 0; letter < 26; ++letter) {
    const std::wstring target = DosDeviceOf(letter);
    if (!target.empty() && IEquals(target, device)) {
      std::wstring out{static_cast<wchar_t>(L'A' + letter), L':'};
      out.append(rest);
      return out;
    }
  }
  return std::wstring(text);
}

bool HasNoBadPathChars(std::wstring_view text) {
  const std::wstring t = Trim(text);
  return !t.empty() && !ContainsAny(t, kBadPathChars);
}

bool LooksLikeDrivePath(std::wstring_view text) {
  const std::wstring t = Trim(text);
  // "[A-Za-z]:\\[^/:\*\?<>\|]" anywhere.
  for (std::size_t i = 0; i + 3 < t.size(); ++i)
    if (DriveAt(t, i) && !kPatternStop.Has(t[i + 3])) return true;
  return false;
}

std::wstring ExtractPathByPattern(std::wstring_view text) {
  std::wstring_view group;
  if (MatchDrivePathWithExt3AtEnd(text, group)) {
    const std::wstring ext = ToLower(FileExt(text));
    const bool exeOrDll = ext == L".dll" || ext == L".exe";
    const bool usable = exeOrDll || !(IContains(text, L".dll") || IContains(text, L".exe"));
    if (usable && !ContainsAny(group, kBadPathChars)) return std::wstring(group);
  }
  const std::wstring trimmed = Trim(text);
  const std::wstring_view ext = FileExt(trimmed);
  if ((ext.empty() || !ContainsAny(ext, kBadExtChars)) && !ContainsAny(trimmed, kBadPathChars) &&
      !(IContains(trimmed, L".exe") && IContains(trimmed, L".dll")) && ext.size() == 4)
    return trimmed;
  if (MatchDrivePathWithExt(text, group)) return std::wstring(group);
  return {};
}

std::wstring ExtractCommandFile(std::wstring_view text) {
  std::wstring t = ExpandPath(text);
  if (t.size() < 3 || t[1] != L':' || t[2] != L'\\') return {};
  for (std::wstring_view host : {std::wstring_view(L"rundll32.exe"), std::wstring_view(L"rundll.exe")}) {
    const std::size_t p = IFind(t, host);
    if (p != std::wstring::npos) t = UnquotePath(std::wstring_view(t).substr(p + host.size()));
  }
  for (std::wstring_view ext : {std::wstring_view(L".exe "), std::wstring_view(L".dll ")}) {
    const std::size_t p = IFind(t, ext);
    if (p != std::wstring::npos) t.resize(p + 4);
  }
  if (FileExistsEx(t)) return t;
  if (t.find(L" -") != std::wstring::npos && t.find(L" - ") == std::wstring::npos) t.resize(t.find(L" -"));
  if (const std::size_t p = t.find(L'/'); p != std::wstring::npos) t.resize(p + 1);
  if (IContains(t, L".exe\\") || IContains(t, L".dll\\")) return {};
  std::wstring path = ExtractPathByPattern(t);
  if (path.empty()) return (HasNoBadPathChars(t) && LooksLikeDrivePath(t)) ? t : std::wstring();
  if (FileExistsEx(path)) return {};
  // Each pass gives a part of the text before it, so this ends.
  for (std::wstring next = ExtractPathByPattern(path); next != path; next = ExtractPathByPattern(path)) path = next;
  return HasNoBadPathChars(path) ? path : std::wstring();
}

std::wstring ExtractFileRef(std::wstring_view text, bool expand) {
  if (text.size() <= 3) return {};
  // Every path found has a drive colon, which only the text itself, an
  // expanded variable or a device name can bring: most values have none.
  if (FirstOf(text, kColonOrVariable) == std::wstring_view::npos && !IContains(text, L"\\device\\")) return {};
  if (IContains(text, L"\\svchost") && !IContains(text, L".exe")) return {};
  std::wstring t = UnquotePath(text);
  if (t.find(L"\\\\") != std::wstring::npos) t = ReplaceAll(t, L"\\\\", L"\\");
  if (!t.empty() && t.front() == L'@') t.erase(0, 1);
  if (IContains(t, L"\\device\\")) t = DosPathFromDevicePath(t);
  if (IsPlainDrivePath(t) && FileExistsEx(t)) return t;

  TrimCharAtEndsInPlace(t, L';');
  std::size_t lastSlash = t.rfind(L'\\');
  if (const std::size_t semi = t.find(L';'); semi != std::wstring::npos) {
    if (lastSlash == std::wstring::npos || semi > lastSlash) {
      t.resize(semi);
      if (t.size() < 4) return {};
    } else {
      return {};   // a list of paths
    }
  }
  TrimCharAtEndsInPlace(t, L',');
  lastSlash = t.rfind(L'\\');
  if (const std::size_t comma = t.find(L','); comma != std::wstring::npos) {
    if (lastSlash == std::wstring::npos || comma > lastSlash) {
      t.resize(comma);
      if (t.size() < 4) return {};
    }
  }
  if (t.find(L'\r') != std::wstring::npos) return {};
  if (!expand && t.find(L'%') != std::wstring::npos) return {};
  if (t.starts_with(L"\\??\\")) t.erase(0, 4);
  if (IStartsWith(t, L"file:///")) {
    t.erase(0, 8);
    for (auto& c : t)
      if (c == L'/') c = L'\\';
  }
  t = ExtractCommandFile(t);
  if (t.empty()) return {};

  const std::wstring_view kind = ClassifyDrive(std::wstring_view(t).substr(0, 3), L'C');
  if (kind != kDriveRemovable && kind != kDriveHard && kind != kDriveCd) return {};
  const wchar_t letter = FoldUpper(t[0]);
  if (letter == L'X' || letter == L'Y' || letter == L'Z') return {};
  if (t.size() >= 2 && t[t.size() - 2] == L'\\' && t.back() >= L'0' && t.back() <= L'9') return {};
  const std::wstring_view ext = FileExt(t);
  if (!ext.empty() && ContainsAny(ext, kBadExtChars)) return {};
  if (ContainsAny(t, kBadResultChars)) return {};
  return t;
}

bool MayNameFile(std::uint32_t type, const std::uint8_t* data, std::size_t size) {
  // Other types render as numbers or hexadecimal bytes. A path needs a
  // drive colon, a variable or a device name (\device\): the same
  // test ExtractFileRef starts with, on UTF-16 units (a surrogate pair
  // never stands for one of these three).
  if (type != regtype::Sz && type != regtype::ExpandSz) return false;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    if (data[i + 1] != 0) continue;
    const std::uint8_t c = data[i];
    if (c == 0) return false;
    if (c == ':' || c == '%' || c == '\\') return true;
  }
  return false;
}

bool IsMissingFileRef(std::wstring_view text) {
  const std::wstring path = ExtractFileRef(text, true);
  return !path.empty() && !FileExistsEx(path);
}

}  // namespace hw
