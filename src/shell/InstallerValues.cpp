/*
 * Supplies a flag and web addresses from the machine-wide keys, and an identifier kept per user.
 * An address lookup hands the built-in text to the registry read as its default, so it works even
 * where no installer value exists. The identifier is read first and generated only when none is
 * stored, so once a write has succeeded, later calls return the stored text.
 */
#include "shell/InstallerValues.h"

#include <cstdio>
#include <random>

#include "registry/RegHelpers.h"
#include "shell/Processes.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"

namespace hw {
namespace {

struct Address {
  const wchar_t* value;
  const wchar_t* builtIn;
};

// The built-in addresses; the installer's values may replace each one.
constexpr Address kAddresses[] = {
    {L"HomeURL", L"https://www.hivewarden.com/"},
    {L"SupportURL", L"https://www.hivewarden.com/support/"},
    {L"HelpUrl", L"https://www.hivewarden.com/help/"},
    {L"ContactUrl", L"mailto:support@hivewarden.com"},
    {L"UpdateURL", L"https://update.hivewarden.com/"},
    {L"EULA", L"https://www.hivewarden.com/eula/"},
    {L"Privacy Policy", L"https://www.hivewarden.com/privacy/"},
    {L"Uninstall Instruction", L"https://www.hivewarden.com/uninstall/"},
};

}  // namespace

// Only the exact value 1 counts. A 0 under the first key does not end the search: the second key
// is still tried.
bool ReadIsJP() {
  for (const wchar_t* key : {kProgramKey, kProgramKeyWow})
    if (RegReadIntegerDef(HKEY_LOCAL_MACHINE_, key, L"IsJP", true, 0) == 1) return true;
  return false;
}

std::wstring BuiltInAddress(std::wstring_view valueName) {
  for (const auto& a : kAddresses)
    if (IEquals(a.value, valueName)) return a.builtIn;
  return {};
}

std::wstring ProgramAddress(std::wstring_view valueName) {
  return ReadUrlFromRegistry(kProgramKey, valueName, BuiltInAddress(valueName));
}

std::wstring NewGuidText() {
  // The system's generator first: an identifier must not repeat across machines.
  if (std::wstring guid = System().CreateGuid(); !guid.empty()) return ToUpper(guid);
  // Fallback: a generator seeded with far more than one 32-bit draw.
  static thread_local std::mt19937_64 engine = [] {
    // Runs once per thread, at its first fallback. Each thread owns its engine, so drawing numbers
    // needs no lock.
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  std::uint64_t hi = engine(), lo = engine();
  // With hi = 0x123456789ABCDEF0 the last group DEF0 becomes 4EF0, and the text starts with
  // {12345678-9ABC-4EF0.
  hi = (hi & ~0xF000ull) | 0x4000ull;                       // version 4
  // Fixes the top two bits to 10, so the fourth group starts with 8, 9, A or B.
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;   // RFC 4122 variant
  char buf[48];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return Widen(buf);
}

std::wstring GetOrCreateSetupGuid() {
  {
    // The inner block destroys this reading object before the key is opened again for writing.
    TOrvaRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER_);
    reg.SetAccess(RegAccessFor(kSetupGuidKey, true));
    if (reg.OpenKey(kSetupGuidKey, false)) {
      std::wstring guid = reg.ReadString(L"guid");
      if (!guid.empty()) return guid;
    }
  }
  const std::wstring guid = NewGuidText();
  try {
    TOrvaRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER_);
    reg.SetAccess(RegAccessFor(kSetupGuidKey, false));
    if (reg.OpenKey(kSetupGuidKey, true)) reg.WriteString(L"guid", guid);
  } catch (const ERegistryException&) {
    // Kept for this run only; the next start tries again.
  }
  return guid;
}

}  // namespace hw
