/*
 * Runs a test against a memory registry, a fake system, a recording messenger and a configuration
 * in a private folder. A registry editor command ends up in the onRun handler, which takes the
 * file name from the command line and exports to that file or imports from it. TearDown puts
 * neutral replacements into the shared slots.
 */
#include "common/BackupFixture.h"

#include "backup/SysRestore.h"
#include "registry/RegFileReader.h"
#include "registry/RegFileWriter.h"
#include "shell/Config.h"
#include "shell/Messenger.h"

namespace hw::test {

std::wstring RegEditCommandFile(std::wstring_view command, std::wstring_view option) {
  const std::size_t at = command.find(std::wstring(L" ") + std::wstring(option) + L" \"");
  if (at == std::wstring_view::npos) return L"";
  // Skips the space, the option, the second space and the opening quote: with /e matched at 24,
  // the name starts at 24 + 2 + 3 = 29.
  const std::size_t start = at + option.size() + 3;
  const std::size_t end = command.find(L'"', start);
  return std::wstring(command.substr(start, end - start));
}

void BackupTest::SetUp() {
  registry = std::make_unique<MemoryRegistryScope>(L"[HKEY_CURRENT_USER\\Software\\Fixture]\n\"Kept\"=\"value\"\n");
  fake = std::make_shared<FakeSystem>();
  fake->tempFolder = Temp();
  fake->specialFolders[0x1A] = temp / L"appdata";
  temp.MakeFolder(L"tmp");
  temp.MakeFolder(L"appdata");
  fake->onRun = [this](std::wstring_view command) -> std::int64_t {
    if (!command.starts_with(L"\"C:\\Windows\\regedit.exe\" ")) return -1;
    if (auto file = RegEditCommandFile(command, L"/e"); !file.empty()) {
      TRegExportDocument doc;
      doc.ExportKey(HKEY_CURRENT_USER_, L"Software", nullptr);
      doc.WriteTo(file);
      // Runs after the file is written but before the editor returns, so a test can act while the
      // export still counts as running.
      if (duringExport) duringExport();
      return 0;
    }
    if (auto file = RegEditCommandFile(command, L"/s"); !file.empty()) {
      // Noted before loading, so a file that fails to load is listed too.
      imported.push_back(file);
      LoadRegFile(Registry(), file);
      return 0;   // the editor says 0 whatever happened
    }
    return 1;
  };
  SetSystem(fake);
  SetFlags(ComputeFlags(*fake));
  messenger = std::make_shared<RecordingMessenger>();
  SetMessenger(messenger);
  TConfigEnvironment env;
  env.ProgramFolder = temp / L"prog";
  env.AppDataFolder = temp / L"appdata";
  SetConfig(std::make_shared<TConfig>(env));
  SetRestorePoints(points);
  SetSrClientLoaded(false);
}

void BackupTest::TearDown() {
  SetRestorePoints(std::make_shared<FakeRestorePoints>());
  SetConfig(nullptr);
  SetMessenger(nullptr);
  SetSystem(std::make_shared<FakeSystem>());
  SetFlags(SystemFlags{});
  registry.reset();
}

}  // namespace hw::test
