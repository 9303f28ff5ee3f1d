/*
 * Gives tuneup tests a complete fake machine and a way to write a small catalogue for it.
 * TuneupMachine installs its fakes in the process-wide ports and flags that the engine, the probes
 * and the page read, so it has to be built before the code under test and must outlive it. Tests
 * then change the fakes through its members and read the registry back. Since the ports are
 * shared, a second machine built while the first still lives takes over from it. CatalogueText
 * turns nested lists into the ini text the engine loads.
 */
#pragma once
// A machine for tuneup tests: a memory registry loaded from registration
// text, a fake system of a chosen Windows version, bitness and memory, and
// fake tuneup ports (power, sticky keys, disks, network). Everything is
// put back when the fixture goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/RegFixture.h"
#include "common/TempFolder.h"
#include "registry/RegHelpers.h"
#include "shell/FakeSystem.h"
#include "shell/IniFile.h"
#include "shell/SystemFlags.h"
#include "tuneup/FakeTuneup.h"
#include "tuneup/OptEngine.h"

namespace hw::test {

struct TuneupMachine {
  explicit TuneupMachine(std::wstring_view regText = L"", OsVersion version = {true, 6, 1, 7601}, bool win64 = true)
      : registry(regText) {
    system = std::make_shared<FakeSystem>();
    system->version = version;
    system->tempFolder = temp.Path();
    SetSystem(system);
    SystemFlags f;
    f.isWin64 = win64;
    f.isAdmin = true;
    f.major = version.major;
    f.minor = version.minor;
    f.build = version.build;
    // Saved before SetFlags overwrites them; the destructor needs the old flags to put back.
    previousFlags = Flags();
    SetFlags(f);
    tuneup = std::make_shared<FakeTuneupSystem>();
    SetTuneupSystem(tuneup);
    probes = std::make_shared<FakeMachineProbes>();
    SetMachineProbes(probes);
  }
  ~TuneupMachine() {
    // The ports get new fakes and not whatever was installed before; only the flags are saved and
    // restored.
    SetSystem(std::make_shared<FakeSystem>());
    SetTuneupSystem(std::make_shared<FakeTuneupSystem>());
    SetMachineProbes(std::make_shared<FakeMachineProbes>());
    SetFlags(previousFlags);
  }
  // The machine has one solid-state disk.
  void WithSSD() { probes->disks[0].answers = {true, 1, true, 11}; }

  MemoryRegistry& reg() { return registry.reg(); }
  // The result of the read is dropped, so use Raw where a missing value must be told from an empty
  // one.
  std::wstring Text(RegHandle root, std::wstring_view key, std::wstring_view name) {
    std::wstring t;
    RegReadValueText(root, key, name, true, t);
    return t;
  }
  // Type and bytes of a value; type 0xFFFFFFFF when it is absent.
  std::pair<std::uint32_t, std::vector<std::uint8_t>> Raw(RegHandle root, std::wstring_view key,
                                                          std::wstring_view name) {
    TOrvaRegistry r;
    r.SetRootKey(root);
    r.SetAccess(regaccess::Read);
    std::uint32_t type = 0xFFFFFFFF;
    std::vector<std::uint8_t> data;
    // The type is set again on failure, so that nothing ReadRaw left in it passes for an answer.
    if (!r.OpenKey(key, false) || !r.ReadRaw(name, type, data)) type = 0xFFFFFFFF;
    return {type, data};
  }

  hwtest::TempFolder temp;
  MemoryRegistryScope registry;
  std::shared_ptr<FakeSystem> system;
  std::shared_ptr<FakeTuneupSystem> tuneup;
  std::shared_ptr<FakeMachineProbes> probes;
  SystemFlags previousFlags;
};

// kWin8 carries 6.3, the version of Windows 8.1. Windows 10 and 11 share 10.0 and differ by build
// alone.
inline constexpr OsVersion kXP{true, 5, 1, 2600}, kVista{true, 6, 0, 6002}, kWin7{true, 6, 1, 7601},
    kWin8{true, 6, 3, 9600}, kWin10{true, 10, 0, 19045}, kWin11{true, 10, 0, 22631}, kWin10Old{true, 10, 0, 16299};

// Catalogue text for tests: categories of items, each with its rows.
struct TCatRow {
  // Tests fill these structures by position, so the order of the fields must not change.
  std::wstring value, data, defaults;
  int keyType = 2;
  std::wstring key = L"Software\\Tune";
  std::wstring root = L"HKEY_CURRENT_USER";
};
struct TCatItem {
  std::wstring tranName;
  std::vector<TCatRow> rows;
  std::wstring os = L"[osAll]";
  std::wstring extra;   // further "key=value" lines
};
using TCatCategory = std::pair<std::wstring, std::vector<TCatItem>>;

// One category BootSpeedup with three items becomes [Root] Count=1, then [Root0] with its name and
// Count=3, then [BootSpeedup0] to [BootSpeedup2]. Rows are numbered inside their item's section:
// Key0, Value0, Data0 and so on. The counts come from the list sizes and so always match.
inline std::wstring CatalogueText(const std::vector<TCatCategory>& categories) {
  std::wstring t = L"[Root]\nCount=" + std::to_wstring(categories.size()) + L"\n";
  for (std::size_t i = 0; i < categories.size(); ++i)
    t += L"[Root" + std::to_wstring(i) + L"]\nName=" + categories[i].first + L"\nCount=" +
         std::to_wstring(categories[i].second.size()) + L"\n";
  for (const auto& [name, items] : categories) {
    for (std::size_t j = 0; j < items.size(); ++j) {
      const TCatItem& it = items[j];
      // The extra lines go in just before the first RootKey0 line, so they must end with a line
      // break or the two would run together.
      t += L"[" + name + std::to_wstring(j) + L"]\nTranName=" + it.tranName + L"\nOS=" + it.os + L"\nCount=" +
           std::to_wstring(it.rows.size()) + L"\n" + it.extra;
      for (std::size_t k = 0; k < it.rows.size(); ++k) {
        const TCatRow& r = it.rows[k];
        const std::wstring n = std::to_wstring(k);
        t += L"RootKey" + n + L"=" + r.root + L"\nKey" + n + L"=" + r.key + L"\nValue" + n + L"=" + r.value +
             L"\nData" + n + L"=" + r.data + L"\nDefault" + n + L"=" + r.defaults + L"\nKeyType" + n + L"=" +
             std::to_wstring(r.keyType) + L"\n";
      }
    }
  }
  return t;
}

inline TMemIniFile Catalogue(std::wstring_view text) {
  TMemIniFile ini;
  ini.SetText(text);
  return ini;
}

}  // namespace hw::test
