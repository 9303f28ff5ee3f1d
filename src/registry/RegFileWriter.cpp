/*
 * Turns registry keys into registration text held as a list of lines, and saves that list as
 * UTF-16LE. Callers go through ExportRegKey, which feeds one pending document under a lock until a
 * call asks for it to be written. Inside the document, ExportKey decides which keys to visit,
 * ExportOne adds the lines of one key, and RegValueLine picks the form that brings a value's bytes
 * back unchanged.
 */
#include "registry/RegFileWriter.h"

#include <memory>
#include <mutex>

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "registry/RegPaths.h"
#include "shell/FileSystemPort.h"
#include "shell/Text.h"

namespace hw {
namespace {

// Only backslash and quote are escaped, so a\b becomes "a\\b" in quotes. Line breaks pass through
// as they are, which is why QuotedFormKeepsBytes rules them out for data.
std::wstring Quote(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size() + 2);
  out.push_back(L'"');
  for (wchar_t c : text) {
    if (c == L'\\') out += L"\\\\";
    else if (c == L'"') out += L"\\\"";
    else out.push_back(c);
  }
  out.push_back(L'"');
  return out;
}

// Whether REG_SZ bytes survive the quoted form byte for byte.
bool QuotedFormKeepsBytes(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size % 2 != 0) return false;
  const std::size_t units = size / 2;
  for (std::size_t i = 0; i < units; ++i) {
    // Units are put together low byte first: 41 00 gives 0x0041.
    const std::uint32_t u = data[2 * i] | (data[2 * i + 1] << 8);
    const bool last = i + 1 == units;
    // The first NUL has to be the last unit. A, NUL passes; A, NUL, B, NUL stops at the second of
    // four units and goes out as hex.
    if (u == 0) return last;
    if (last) return false;                      // not terminated
    if (u == L'\r' || u == L'\n') return false;  // would split the line
  }
  return false;
}

}  // namespace

std::wstring RegValueNamePart(std::wstring_view name) { return name.empty() ? L"@" : Quote(name); }

std::wstring RegValueLine(std::wstring_view name, std::uint32_t type, const std::uint8_t* data, std::size_t size) {
  std::wstring line = RegValueNamePart(name);
  line.push_back(L'=');
  if (type == regtype::Sz && QuotedFormKeepsBytes(data, size))
    line += Quote(RenderValueText(type, data, size, true));
  else if (type == regtype::Sz)
    line += RenderValueText(regtype::Binary, data, size, true).replace(0, 6, L"hex(1)");
  else
    line += RenderValueText(type, data, size, true);
  return line;
}

TRegExportDocument::TRegExportDocument() { fLines.emplace_back(kRegFileHeader); }

void TRegExportDocument::ExportOne(TOrvaRegistry& reg, RegHandle root, const std::wstring& path,
                                   const std::vector<std::wstring>* valueNames, std::vector<std::wstring>* subKeys) {
  fLines.emplace_back();
  fLines.push_back(L"[" + RootKeyName(root) + L"\\" + path + L"]");
  // The registry object is reused for a whole walk, so the mask is set again for each path before
  // the open.
  reg.SetAccess(RegAccessFor(path, true));
  if (!reg.OpenKeyReadOnly(L"\\" + path)) return;
  std::vector<std::wstring> names;
  if (valueNames) names = *valueNames;
  else reg.GetValueNames(names);
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  for (const auto& n : names) {
    if (!reg.ReadRaw(n, type, data)) {
      // Gone or unreadable: the line ends after "=", as the editor's own export would leave it.
      fLines.push_back(RegValueNamePart(n) + L"=");
      continue;
    }
    fLines.push_back(RegValueLine(n, type, data.data(), data.size()));
  }
  // Names are read while the key is still open. After a failed open this is never reached and the
  // caller's list stays as it was.
  if (subKeys) reg.GetKeyNames(*subKeys);
  reg.CloseKey();
}

void TRegExportDocument::ExportKey(RegHandle root, std::wstring_view keyPath,
                                   const std::vector<std::wstring>* valueNames) {
  std::wstring path(keyPath);
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  TOrvaRegistry reg;
  reg.SetRootKey(root);
  if (valueNames) {
    ExportOne(reg, root, path, valueNames, nullptr);
    return;
  }
  // Depth first, each key's values before its sub-keys; an explicit stack
  // keeps very deep trees off the thread's stack.
  std::vector<std::wstring> stack{path};
  std::vector<std::wstring> subKeys;
  while (!stack.empty()) {
    std::wstring current = std::move(stack.back());
    stack.pop_back();
    // Without this, a key that does not open would inherit the sub-keys of the one before it.
    subKeys.clear();
    ExportOne(reg, root, current, nullptr, &subKeys);
    // Pushed in reverse so that they pop in listed order: for a and b, b goes in first and a's
    // whole subtree comes out before b.
    for (auto it = subKeys.rbegin(); it != subKeys.rend(); ++it) stack.push_back(current + L"\\" + *it);
  }
}

Bytes TRegExportDocument::Encode() const {
  Bytes out{0xFF, 0xFE};
  std::size_t total = 2;
  // Two extra units per line for CR LF, two bytes per unit: a line of 3 characters takes 10 bytes.
  for (const auto& l : fLines) total += (l.size() + 2) * 2;
  out.reserve(total);
  for (const auto& l : fLines) {
    AppendUtf16Le(out, l);
    AppendUtf16Le(out, L"\r\n");
  }
  return out;
}

bool TRegExportDocument::WriteTo(std::wstring_view fileName, std::uint32_t* lastError) const {
  return WriteFileReplacing(fileName, Encode(), lastError);
}

namespace {
// Guards gPending and is held through the export and the write, so concurrent callers take turns.
std::mutex gPendingLock;
std::unique_ptr<TRegExportDocument> gPending;
}  // namespace

bool ExportRegKey(RegHandle root, std::wstring_view keyPath, const std::vector<std::wstring>* valueNames,
                  std::wstring_view fileName, bool keepPending, std::uint32_t* lastError) {
  std::lock_guard l(gPendingLock);
  if (!keyPath.empty()) {
    if (!gPending) gPending = std::make_unique<TRegExportDocument>();
    gPending->ExportKey(root, keyPath, valueNames);
  }
  if (keepPending) return true;
  if (!gPending) return true;
  // Moved out before the write, so the next export starts a new document even when this write
  // fails.
  std::unique_ptr<TRegExportDocument> doc = std::move(gPending);
  return doc->WriteTo(fileName, lastError);
}

}  // namespace hw
