/*
 * Writes a fixed set of keys and values under one test key and builds the list of entries that
 * names them for a clean. Fill and Entries share no data, only the naming scheme and the two
 * counts, so a change to a path or name in one has to be made in the other. Fill needs a fresh
 * registry for each clean, while one Entries list can serve them all.
 */
#pragma once
// The registry and the entries of the clean benchmarks: 5,000 whole keys
// with a value pair and a sub-key each, and 5,000 single values in keys of 50.
#include <string>
#include <vector>

#include "registry/RegistryPort.h"
#include "scanner/ScanTypes.h"
#include "shell/Codec.h"

namespace hw::bench {

inline constexpr wchar_t kBenchKey[] = L"Software\\HwCleanBench";

inline constexpr int kKeys = 5000, kValues = 5000;

inline void Fill(RegistryPort& reg) {
  const Bytes text = ToUtf16Le(L"C:\\Program Files\\Missing\\tool.exe /quiet", true);
  const Bytes dword{1, 0, 0, 0};
  for (int i = 0; i < kKeys; ++i) {
    RegHandle h = 0;
    reg.CreateKey(HKEY_CURRENT_USER_, std::wstring(kBenchKey) + L"\\Keys\\K" + std::to_wstring(i) + L"\\Sub", regaccess::AllAccess, h);
    reg.SetValue(h, L"", regtype::Sz, text.data(), static_cast<std::uint32_t>(text.size()));
    reg.CloseKey(h);
    // The path to Sub already named this key, so this call reaches the existing parent. The first
    // handle is closed before h is reused.
    reg.CreateKey(HKEY_CURRENT_USER_, std::wstring(kBenchKey) + L"\\Keys\\K" + std::to_wstring(i), regaccess::AllAccess, h);
    reg.SetValue(h, L"Path", regtype::Sz, text.data(), static_cast<std::uint32_t>(text.size()));
    reg.SetValue(h, L"Flags", regtype::Dword, dword.data(), 4);
    reg.CloseKey(h);
  }
  // i = 50 fills V1 with Item 50 to Item 99, giving 100 keys in all. Keep kValues a multiple of
  // 50, or the last key gets more items than Entries lists.
  for (int i = 0; i < kValues; i += 50) {
    RegHandle h = 0;
    reg.CreateKey(HKEY_CURRENT_USER_, std::wstring(kBenchKey) + L"\\Values\\V" + std::to_wstring(i / 50), regaccess::AllAccess, h);
    for (int j = 0; j < 50; ++j)
      reg.SetValue(h, L"Item " + std::to_wstring(i + j), regtype::Sz, text.data(), static_cast<std::uint32_t>(text.size()));
    reg.CloseKey(h);
  }
}

inline std::vector<TResultData> Entries() {
  std::vector<TResultData> out;
  for (int i = 0; i < kKeys; ++i) {
    TResultData r;
    // A whole-key entry leaves the value name empty; ttRegKey tells it from a value entry.
    r.RegData = TRegData{HKEY_CURRENT_USER_, std::wstring(kBenchKey) + L"\\Keys\\K" + std::to_wstring(i), L"", L"", ttRegKey};
    r.SafeToFix = r.Checked = true;
    out.push_back(std::move(r));
  }
  for (int i = 0; i < kValues; ++i) {
    TResultData r;
    r.RegData = TRegData{HKEY_CURRENT_USER_, std::wstring(kBenchKey) + L"\\Values\\V" + std::to_wstring(i / 50),
                         L"Item " + std::to_wstring(i), L"", ttRegValue};
    r.SafeToFix = r.Checked = true;
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace hw::bench
