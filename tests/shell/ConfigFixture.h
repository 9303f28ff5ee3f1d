/*
 * Before a test body runs, replaces the process-wide file system, registry, system and flags with
 * fresh ones, so that TConfig meets a known world. A test first adjusts env, cats, the flags, the
 * registry or the raw Config.ini, then calls Load(), because loading is when they are read. The
 * helpers that read and write files go straight to the temporary folder and bypass the config
 * object.
 */
#pragma once
// A configuration against temporary program and data folders, the memory
// registry and a fake system, with administrator rights unless a test
// says otherwise.
#include <gtest/gtest.h>

#include <memory>

#include "common/TempFolder.h"
#include "registry/MemoryRegistry.h"
#include "registry/OrvaRegistry.h"
#include "shell/Config.h"
#include "shell/FakeSystem.h"
#include "shell/FileSystemPort.h"
#include "shell/Language.h"
#include "shell/StdFileSystem.h"
#include "shell/SystemFlags.h"

namespace hwtest {

inline constexpr hw::TDateTime kNow = 45358.5;   // 2024-03-07 12:00

class ConfigFixture : public testing::Test {
 protected:
  void SetUp() override {
    hw::SetFileSystem(std::make_shared<hw::StdFileSystem>());
    reg = std::make_shared<hw::MemoryRegistry>();
    hw::SetRegistry(reg);
    sys = std::make_shared<hw::FakeSystem>();
    hw::SetSystem(sys);
    SetAdmin(true);
    // Languages() is shared by the whole process, so it is reset on both sides of a test.
    hw::Languages().Reset();
    dir.MakeFolder(L"prog");
    dir.MakeFolder(L"appdata");
    env.ProgramFolder = dir / L"prog";
    env.AppDataFolder = dir / L"appdata";
    env.Version = {11, 3, 3, 735};
    env.Now = [] { return kNow; };
    // The categories start unchecked, so a check mark seen after Load() was put there by loading.
    cats.Items = {{L"Activex", true, false}, {L"IEUrlHistory", false, false}, {L"Fonts", true, false}};
  }
  void TearDown() override {
    hw::SetFlags(hw::SystemFlags{});
    hw::Languages().Reset();
  }

  static void SetAdmin(bool admin) {
    // Starts from a default record, so a call also resets any other flag set before it.
    hw::SystemFlags f;
    f.isAdmin = admin;
    hw::SetFlags(f);
  }

  std::unique_ptr<hw::TConfig> Load() {
    // The config gets a pointer to cats, so configs loaded in one test share the same check marks.
    auto c = std::make_unique<hw::TConfig>(env, &cats);
    c->loadconfig();
    return c;
  }

  static constexpr const wchar_t* kConfigName = L"appdata\\Hivewarden\\Config.ini";
  static constexpr const wchar_t* kExclusionName = L"appdata\\Hivewarden\\Exclusion.dat";

  void WriteConfig(std::wstring_view text, hw::TextEncoding enc = hw::TextEncoding::Utf16Le) {
    dir.WriteText(kConfigName, text, enc);
  }
  hw::TMemIniFile ReadConfig() const {
    hw::TMemIniFile ini;
    ini.LoadFromBytes(dir.Read(kConfigName));
    return ini;
  }

  void SetHklmValue(std::wstring_view key, std::wstring_view name, std::wstring_view text) {
    hw::TOrvaRegistry r;
    r.SetRootKey(hw::HKEY_LOCAL_MACHINE_);
    // ASSERT_TRUE leaves just this helper when it fails; the calling test carries on.
    ASSERT_TRUE(r.OpenKey(key, true));
    r.WriteString(name, text);
  }
  void SetHklmDword(std::wstring_view key, std::wstring_view name, std::int32_t v) {
    hw::TOrvaRegistry r;
    r.SetRootKey(hw::HKEY_LOCAL_MACHINE_);
    ASSERT_TRUE(r.OpenKey(key, true));
    r.WriteInteger(name, v);
  }

  TempFolder dir;
  std::shared_ptr<hw::MemoryRegistry> reg;
  std::shared_ptr<hw::FakeSystem> sys;
  hw::TConfigEnvironment env;
  hw::TCategoryList cats;
};

}  // namespace hwtest
