// History and MRU list checks (categories 8 and 13): every entry of the
// lists is reported so that the user can clear them.
#include <string>
#include <vector>

#include "registry/RegHelpers.h"
#include "scanner/FileRefs.h"
#include "scanner/ShellItemPort.h"
#include "scanner/checks/CheckKeys.h"
#include "scanner/checks/Checks.h"
#include "scanner/checks/KeyRead.h"
#include "scanner/checks/SystemReasons.h"
#include "shell/Codec.h"
#include "shell/FileSystemPort.h"
#include "shell/Text.h"

namespace hw {
namespace {

constexpr std::wstring_view kOpenSavePidlMru =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSavePidlMRU";
constexpr std::wstring_view kShellNoRoamMuiCache = L"Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache";
// Binary entries this large are not read.
constexpr std::size_t kMaxBinaryEntry = 1024;

// The UTF-16 text at the start of binary data when it is a NUL-terminated
// run of printable characters (a file name), else empty: counters and
// item-id lists are not text.
std::wstring LeadingUtf16Name(const std::vector<std::uint8_t>& data) {
  std::wstring text = FromUtf16Le(data.data(), data.size() & ~std::size_t{1});
  const std::size_t nul = text.find(L'\0');
  if (nul == std::wstring::npos) return {};
  text.resize(nul);
  for (wchar_t c : text)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c < 0xE000) || c >= 0xFFF0) return {};
  return text;
}

struct MruWalk {
  TRegScanner& s;
  const TScanHive& hive;
  std::wstring user = hive.UserName();

  void Entry(std::wstring_view key, const std::wstring& value, const std::wstring& text, std::wstring_view params) {
    TProblem p;
    p.root = hive.root;
    p.key = key;
    p.value = value;
    p.data = text;
    p.params = params;
    p.user = user;
    p.reason = sysreason::MruLists;
    Report(s, p);
  }

  // Every value of the key. Binary data is shown as hex; a short binary
  // entry that starts with a UTF-16 name (RecentDocs: the name, a NUL, an
  // item-id list) also names it in the parameters.
  void ReportAllValues(const std::wstring& rel) {
    s.SetCurKey(hive.FullPath(rel), true);
    const std::wstring at = hive.Key(rel);
    TKeyRead k(hive.root, at);
    for (const std::wstring& name : k.ValueNames()) {
      if (s.Aborted()) return;
      std::uint32_t type = 0;
      std::vector<std::uint8_t> data;
      k.Raw(name, type, data);
      std::wstring text, name16;
      if (type == regtype::Binary) {
        text = HexPreview(data.data(), data.size());
        if (data.size() > 2 && data.size() < kMaxBinaryEntry) name16 = LeadingUtf16Name(data);
      } else if (type == regtype::Sz || type == regtype::ExpandSz) {
        text = RenderValueText(type, data.data(), data.size(), false);
      }
      Entry(at, name, text, name16);
    }
  }

  // Every numbered entry of an item-id list history, with its path.
  void ReportMruListEx(const std::wstring& rel) {
    s.SetCurKey(hive.FullPath(rel), true);
    const std::wstring at = hive.Key(rel);
    TKeyRead k(hive.root, at);
    for (const std::wstring& name : k.ValueNames()) {
      if (s.Aborted()) return;
      if (IEquals(name, L"MRUListEx")) continue;
      std::uint32_t type = 0;
      std::vector<std::uint8_t> data;
      k.Raw(name, type, data);
      std::wstring text;
      if (type == regtype::Binary && data.size() < kMaxBinaryEntry && IsWellFormedIdList(data)) {
        s.PrepareForShellCalls();
        text = PathFromStoredIdList(data);
      }
      // Without a path the entry is still shown by its bytes.
      Entry(at, name, text.empty() && type == regtype::Binary ? HexPreview(data.data(), data.size()) : text, text);
    }
  }

  void ReportValues(const std::wstring& rel) {
    if (IContains(rel, kOpenSavePidlMru)) {
      ReportMruListEx(rel);
    } else {
      ReportAllValues(rel);
    }
  }

  // Only the Count keys of UserAssist hold history entries.
  bool IsUserAssistCount(const std::wstring& rel) const {
    return WildcardMatchName(std::wstring(keys::kUserAssist) + L"\\*\\Count", rel);
  }

  void CheckMruKey(std::wstring_view key) {
    const std::wstring rel(key);
    const bool userAssist = IContains(rel, keys::kUserAssist);
    if (!userAssist) {
      ReportValues(rel);
      std::vector<std::wstring> names;
      RegSubKeyNames(hive.root, hive.Key(rel), names);
      for (const std::wstring& name : names) {
        if (s.Aborted()) return;
        const std::wstring sub = rel + L"\\" + name;
        s.SetCurKey(hive.FullPath(sub), true);
        ReportValues(sub);
        if (!Trim(name).empty()) CheckValueFileRefs(s, hive.root, hive.Key(sub), hive.user);
      }
      return;
    }
    if (IsUserAssistCount(rel)) ReportAllValues(rel);
    TKeyWalk walk(hive.Key(rel), {});
    std::wstring sub, name;
    const std::size_t baseLength = hive.base.empty() ? 0 : hive.base.size() + 1;
    while (walk.Next(hive.root, sub, name)) {
      if (s.Aborted()) return;
      const std::wstring subRel = sub.substr(baseLength);
      s.SetCurKey(hive.FullPath(subRel), true);
      if (IsUserAssistCount(subRel)) ReportAllValues(subRel);
      walk.Enter({});
    }
  }

  void ShellNoRoamCache() {
    s.SetCurKey(hive.FullPath(kShellNoRoamMuiCache), true);
    const std::wstring at = hive.Key(kShellNoRoamMuiCache);
    TKeyRead k(hive.root, at);
    for (const std::wstring& name : k.ValueNames()) {
      if (s.Aborted()) return;
      const wchar_t first = name.empty() ? 0 : FoldUpper(name[0]);
      if (name.size() <= 3 || first < L'C' || first > L'Z' || name[1] != L':') continue;
      const std::wstring text = k.Text(name);
      Entry(at, name, text, ExtractFileRef(text, hive.Expand()));
    }
  }
};

}  // namespace

void CheckMruLists(TRegScanner& s, const TScanHive& hive) {
  MruWalk w{s, hive};
  for (std::wstring_view key : keys::kMruKeys) {
    if (s.Aborted()) return;
    w.CheckMruKey(key);
  }
  if (s.ScanLevel() == slDeep && !s.Aborted()) w.CheckMruKey(keys::kUserAssist);
  if (!s.Aborted()) w.ShellNoRoamCache();
}

void CheckTypedUrls(TRegScanner& s, const TScanHive& hive) {
  const std::wstring at = hive.Key(keys::kTypedUrls);
  const std::wstring shownBase = hive.FullPath(keys::kTypedUrls);
  const std::wstring user = hive.UserName();
  TKeyRead k(hive.root, at);
  for (const std::wstring& name : k.ValueNames()) {
    if (s.Aborted()) return;
    s.SetCurKey(shownBase + L"\\" + name, true);
    const std::wstring url = k.Text(name);
    TProblem p;
    p.root = hive.root;
    p.key = at;
    p.value = name;
    p.data = url;
    p.user = user;
    p.reason = sysreason::IeUrlHistory;
    Report(s, p);
  }
}

}  // namespace hw
