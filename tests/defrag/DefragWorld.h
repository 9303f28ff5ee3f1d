#pragma once
// A machine for the defragmenter's engine that behaves as Windows does where
// Wine cannot: RegSaveKeyExW writes a real compacted hive file (refusing an
// existing one with 183), RegReplaceKeyW schedules the swap for the next
// start and keeps the copy open until then (so it cannot be deleted). The
// live hives are keys of a memory registry; files live in memory and in the
// fake system, which answers existence, sizes and deletions.
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>

#include "common/RegFixture.h"
#include "defrag/LiveKeyPort.h"
#include "registry/MemoryRegistry.h"
#include "shell/FakeSystem.h"
#include "shell/FileSystemPort.h"
#include "shell/RecordingMessenger.h"

namespace hw::test {

class DefragWorld;

class MemoryFiles : public FileSystemPort {
 public:
  explicit MemoryFiles(FakeSystem& sys) : fSys(sys) {}
  bool Exists(std::wstring_view path, std::uint32_t* lastError = nullptr) override;
  bool IsDirectory(std::wstring_view) override { return false; }
  std::int64_t FileSize(std::wstring_view path) override;
  bool ReadFile(std::wstring_view path, Bytes& data, std::uint32_t* lastError = nullptr) override;
  bool WriteFile(std::wstring_view path, const Bytes& data, bool append = false,
                 std::uint32_t* lastError = nullptr) override;
  bool ReplaceFile(std::wstring_view, std::wstring_view, std::uint32_t* = nullptr) override { return false; }
  bool DeleteFile(std::wstring_view path, std::uint32_t* lastError = nullptr) override;
  bool CreateDirectories(std::wstring_view) override { return true; }
  std::vector<FileEntry> List(std::wstring_view, std::wstring_view = L"*") override { return {}; }

 private:
  FakeSystem& fSys;
  std::map<std::wstring, Bytes> fFiles;
};

// The registry of that machine: a memory registry whose hive saving and
// replacing act on the memory files as Windows acts on the disk.
// Keys named in `volatileKeys` (full paths) are kept out of saved copies and
// reported as volatile, as Windows does.
class HiveSavingRegistry : public MemoryRegistry, public LiveKeyPort {
 public:
  HiveSavingRegistry(FakeSystem& sys, FileSystemPort& files) : fSys(sys), fFiles(files) {}
  RegStatus OpenKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access, RegHandle& result) override;
  RegStatus CloseKey(RegHandle key) override;
  RegStatus SaveKey(RegHandle key, std::wstring_view file) override;
  Kind KindOf(RegHandle key) override;
  std::set<std::wstring> volatileKeys;   // upper-cased "HKEY_USERS\S-1\VOLATILE ENVIRONMENT"
  bool reportKinds = true;               // false: the kind of every key is unknown
  RegStatus ReplaceKey(RegHandle key, std::wstring_view subKey, std::wstring_view newFile,
                       std::wstring_view oldFile) override;
  struct Pending {
    std::wstring newFile, oldFile;
  };
  std::vector<Pending> pending;
  RegStatus saveResult = 0;   // non-zero: every save fails with it
  // Called after a copy is written, to tamper with it (tests of the copy check).
  std::function<void(std::wstring_view file, Bytes& bytes)> afterSave;

 private:
  std::wstring PathOf(RegHandle key) const;
  FakeSystem& fSys;
  FileSystemPort& fFiles;
  std::map<RegHandle, std::wstring> fPaths;
};

class DefragWorld {
 public:
  DefragWorld();
  ~DefragWorld();
  // A loaded hive: its hive-list entry, its file (as an NT device path on
  // drive C:, \Device\HarddiskVolume2) and its contents as registration text
  // under the key the entry names.
  void AddHive(std::wstring_view keyEntry, std::wstring_view filePath, std::uint64_t fileSize,
               std::wstring_view regText = L"");
  void AddListEntry(std::wstring_view keyEntry, std::wstring_view devicePath);

  std::shared_ptr<FakeSystem> sys;
  std::shared_ptr<MemoryFiles> files;
  std::shared_ptr<HiveSavingRegistry> reg;
  std::shared_ptr<RecordingMessenger> messenger;

 private:
  std::shared_ptr<RegistryPort> fPrevRegistry;
};

}  // namespace hw::test
