/*
 * Puts an in-memory registry in the place of the process-wide one while a scope object lives, and
 * builds the byte layouts that registry values hold. The scope keeps the earlier registry and puts
 * it back when it ends, so nested scopes must end in reverse order, as blocks do.
 */
#include "common/RegFixture.h"

#include "shell/Codec.h"
#include "shell/Text.h"

namespace hw::test {

MemoryRegistryScope::MemoryRegistryScope(std::wstring_view regText)
    : fReg(std::make_shared<MemoryRegistry>()), fPrevious(RegistryShared()) {
  SetRegistry(fReg);
  if (!regText.empty()) Load(regText);
}

MemoryRegistryScope::~MemoryRegistryScope() { SetRegistry(fPrevious); }

void MemoryRegistryScope::Load(std::wstring_view regText) {
  std::wstring text(regText);
  // Trimming serves the test alone: a raw string that opens with a line break is still recognised
  // when it has its own header.
  if (!IStartsWith(Trim(text), L"Windows Registry Editor") && !IStartsWith(Trim(text), L"REGEDIT4"))
    text = L"Windows Registry Editor Version 5.00\n" + text;
  const RegImportResult r = ImportRegText(*fReg, text);
  // A failed assertion returns from Load only; a constructor that called it still completes.
  ASSERT_TRUE(r.Ok()) << Narrow(r.Describe());
}

std::vector<std::uint8_t> Sz(std::wstring_view text, bool terminate) { return ToUtf16Le(text, terminate); }

std::vector<std::uint8_t> Dword(std::uint32_t v) {
  // Lowest byte first: 0x12345678 becomes 78 56 34 12.
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

std::vector<std::uint8_t> Qword(std::uint64_t v) {
  std::vector<std::uint8_t> b(8);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  return b;
}

RegStatus MakeLink(RegistryPort& r, RegHandle root, std::wstring_view path, std::wstring_view target) {
  RegHandle h = 0;
  RegStatus st = r.CreateKeyEx(root, path, regoption::CreateLink, regaccess::AllAccess | regaccess::CreateLink, h);
  if (st != 0) return st;
  const auto data = ToUtf16Le(target, false);   // the link value carries no terminating NUL
  st = r.SetValue(h, kSymbolicLinkValue, regtype::Link, data.data(), static_cast<std::uint32_t>(data.size()));
  // Closed whether or not the value was set; if setting it failed, the new key stays behind.
  r.CloseKey(h);
  return st;
}

std::wstring CorporaPath(std::wstring_view relative) {
  std::wstring base = Widen(HW_SHARED_DIR) + L"/corpora/" + std::wstring(relative);
#if defined(_WIN32)
  // Wine maps the host's root to drive Z:.
  for (auto& c : base)
    if (c == L'/') c = L'\\';
  base = L"Z:" + base;
#endif
  return base;
}

}  // namespace hw::test
