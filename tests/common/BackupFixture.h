#pragma once
// A fake system whose "registry editor" works on the memory registry:
// "/e FILE" writes HKEY_CURRENT_USER\Software as a registration file, "/s FILE"
// imports a file with the project's reader. The temporary and application
// data folders are a private folder on disk, with a configuration of its
// own and the fake System Restore.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "backup/RestorePointPort.h"
#include "common/RegFixture.h"
#include "common/TempFolder.h"
#include "shell/FakeSystem.h"
#include "shell/RecordingMessenger.h"
#include "shell/SystemFlags.h"

namespace hw::test {

// The quoted file name after the option in a registry editor command line.
std::wstring RegEditCommandFile(std::wstring_view command, std::wstring_view option);

class BackupTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  hwtest::TempFolder temp;
  std::unique_ptr<MemoryRegistryScope> registry;
  std::shared_ptr<FakeSystem> fake;
  std::shared_ptr<RecordingMessenger> messenger;
  std::shared_ptr<FakeRestorePoints> points = std::make_shared<FakeRestorePoints>();
  std::vector<std::wstring> imported;      // files given to "/s", with their text at that time
  std::function<void()> duringExport;      // runs inside the fake editor's export
  std::wstring Temp() const { return temp / L"tmp\\"; }
  std::wstring BackupDir() const { return temp / L"backups\\"; }
};

}  // namespace hw::test
