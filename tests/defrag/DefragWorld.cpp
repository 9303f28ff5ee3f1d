/*
 * Builds a machine in memory for the defragmenter tests: drives, hive files, a registry that can
 * save and replace hives, and a recording messenger. DefragWorld installs these as the global
 * ports and takes them down again. AddHive sets up a hive, SaveKey turns its live key into hive
 * bytes in MemoryFiles, and ReplaceKey notes the swap as pending. FakeSystem decides whether a
 * file exists, while MemoryFiles keeps the contents under upper-case paths, so both must agree.
 */
#include "defrag/DefragWorld.h"

#include <gtest/gtest.h>

#include "registry/RegFileReader.h"
#include "registry/hive/HiveTree.h"
#include "registry/hive/HiveWriter.h"
#include "shell/Codec.h"
#include "shell/SystemFlags.h"
#include "shell/Text.h"

namespace hw::test {

bool MemoryFiles::Exists(std::wstring_view path, std::uint32_t* lastError) {
  const bool there = fSys.HasFile(path);
  if (lastError) *lastError = there ? 0 : 2;
  return there;
}

std::int64_t MemoryFiles::FileSize(std::wstring_view path) {
  auto it = fFiles.find(ToUpper(path));
  // A file known only to the fake system, such as a hive from AddHive, has no bytes here and gives
  // -1. The HasFile check hides bytes whose file was removed through the system port.
  return it == fFiles.end() || !fSys.HasFile(path) ? -1 : std::int64_t(it->second.size());
}

bool MemoryFiles::ReadFile(std::wstring_view path, Bytes& data, std::uint32_t* lastError) {
  auto it = fFiles.find(ToUpper(path));
  if (it == fFiles.end() || !fSys.HasFile(path)) {
    if (lastError) *lastError = 2;
    return false;
  }
  data = it->second;
  return true;
}

bool MemoryFiles::WriteFile(std::wstring_view path, const Bytes& data, bool append, std::uint32_t*) {
  Bytes& f = fFiles[ToUpper(path)];
  if (!append) f.clear();
  f.insert(f.end(), data.begin(), data.end());
  // The fake system must learn of the file and its new size, or the file would stay invisible to
  // every other call.
  fSys.AddFile(path);
  fSys.SetFileSize(path, f.size());
  return true;
}

bool MemoryFiles::DeleteFile(std::wstring_view path, std::uint32_t* lastError) {
  // The fake system may refuse, as for a file in use. The bytes are then kept.
  if (!fSys.DeleteFile(path, lastError)) return false;
  fFiles.erase(ToUpper(path));
  return true;
}

std::wstring HiveSavingRegistry::PathOf(RegHandle key) const {
  switch (key) {
    case HKEY_LOCAL_MACHINE_: return L"HKEY_LOCAL_MACHINE";
    case HKEY_USERS_: return L"HKEY_USERS";
    case HKEY_CURRENT_USER_: return L"HKEY_CURRENT_USER";
    default: break;
  }
  auto it = fPaths.find(key);
  return it == fPaths.end() ? L"" : it->second;
}

RegStatus HiveSavingRegistry::OpenKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access,
                                      RegHandle& result) {
  const RegStatus st = MemoryRegistry::OpenKey(parent, subKey, access, result);
  // Handles carry no names, so the path is noted here for PathOf. It is stored in upper case, and
  // paths in volatileKeys must be too. An empty subkey reopens the parent under the same path.
  if (st == 0) fPaths[result] = ToUpper(subKey.empty() ? PathOf(parent) : PathOf(parent) + L"\\" + std::wstring(subKey));
  return st;
}

RegStatus HiveSavingRegistry::CloseKey(RegHandle key) {
  fPaths.erase(key);
  return MemoryRegistry::CloseKey(key);
}

LiveKeyPort::Kind HiveSavingRegistry::KindOf(RegHandle key) {
  if (!reportKinds) return Kind::Unknown;
  return volatileKeys.count(PathOf(key)) ? Kind::Volatile : Kind::Stored;
}

RegStatus HiveSavingRegistry::SaveKey(RegHandle key, std::wstring_view file) {
  // Lets a test force a failure before anything is read or written.
  if (saveResult) return saveResult;
  if (fSys.HasFile(file)) return 183;   // ERROR_ALREADY_EXISTS: Windows never overwrites
  // The save needs the backup privilege, not rights on the handle: read through a handle of our own.
  RegHandle own = 0;
  if (RegStatus st = OpenKey(key, L"", regaccess::Read, own); st != 0) return st;
  hive::TreeKey tree;
  RegStatus st = 0;
  const bool read = hive::ReadTree(*this, own, tree, st, nullptr,
                                   [this](RegHandle k) { return volatileKeys.count(PathOf(k)) > 0; });
  // Closed before the result is looked at, so that a failed read does not leak the handle.
  CloseKey(own);
  if (!read) return st;
  Bytes bytes = hive::WriteHive(tree);
  if (afterSave) afterSave(file, bytes);
  fFiles.WriteFile(file, bytes);
  return regstatus::Success;
}

RegStatus HiveSavingRegistry::ReplaceKey(RegHandle, std::wstring_view, std::wstring_view newFile,
                                         std::wstring_view oldFile) {
  if (!fSys.HasFile(newFile)) return regstatus::FileNotFound;
  if (fSys.HasFile(oldFile)) return 183;
  // Nothing is moved: as on Windows, the swap waits for the next start. The key handle plays no
  // part here.
  pending.push_back({std::wstring(newFile), std::wstring(oldFile)});
  fSys.SetFileInUse(newFile);   // held open until the next start
  return regstatus::Success;
}

DefragWorld::DefragWorld()
    : sys(std::make_shared<FakeSystem>()),
      files(std::make_shared<MemoryFiles>(*sys)),
      reg(std::make_shared<HiveSavingRegistry>(*sys, *files)),
      messenger(std::make_shared<RecordingMessenger>()) {
  // Kept so that the destructor can give it back; it must be read before SetRegistry.
  fPrevRegistry = RegistryShared();
  SetRegistry(reg);
  SetSystem(sys);
  SetFileSystem(files);
  SetMessenger(messenger);
  SetLiveKeys(reg);
  SystemFlags flags;
  flags.isWin64 = true;
  flags.isAdmin = true;
  SetFlags(flags);
  // AddHive writes the same device name into the list, so C: paths can be found again from it.
  sys->SetDrive(L'C', 3, L"\\Device\\HarddiskVolume2");
  sys->SetDrive(L'D', 3, L"\\Device\\HarddiskVolume3");
}

DefragWorld::~DefragWorld() {
  SetMessenger(nullptr);
  SetLiveKeys(nullptr);
  SetRegistry(fPrevRegistry);
  SetSystem(std::make_shared<FakeSystem>());
  SetFlags(SystemFlags{});
}

void DefragWorld::AddListEntry(std::wstring_view keyEntry, std::wstring_view devicePath) {
  RegHandle list = 0;
  reg->CreateKey(HKEY_LOCAL_MACHINE_, L"SYSTEM\\CurrentControlSet\\Control\\hivelist", regaccess::AllAccess, list);
  const Bytes data = ToUtf16Le(devicePath, true);
  reg->SetValue(list, keyEntry, regtype::Sz, data.data(), std::uint32_t(data.size()));
  reg->CloseKey(list);
}

void DefragWorld::AddHive(std::wstring_view keyEntry, std::wstring_view filePath, std::uint64_t fileSize,
                          std::wstring_view regText) {
  std::wstring device(filePath);
  if (IStartsWith(device, L"C:")) device = L"\\Device\\HarddiskVolume2" + device.substr(2);
  AddListEntry(keyEntry, device);
  sys->AddFile(filePath);
  // This is only a stated size. The copy is written from the live keys, so its size does not
  // depend on it.
  sys->SetFileSize(filePath, fileSize);
  // The live key of the hive, so that it opens and saves.
  std::wstring root = IContains(keyEntry, L"\\REGISTRY\\MACHINE\\") ? L"HKEY_LOCAL_MACHINE\\" : L"HKEY_USERS\\";
  std::wstring sub(keyEntry.substr(IFind(keyEntry, IContains(keyEntry, L"\\MACHINE\\") ? L"\\MACHINE\\" : L"\\USER\\")));
  // For \REGISTRY\USER\S-1-5-21-1, sub starts as \USER\S-1-5-21-1. The search from index 1 skips
  // the leading backslash and finds the one at 5, which leaves S-1-5-21-1.
  sub = sub.substr(sub.find(L'\\', 1) + 1);
  std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n[" + root + sub + L"]\r\n";
  // Values given without a key header of their own land in the hive's root key, whose header comes
  // just before.
  text += regText;
  const RegImportResult r = ImportRegText(*reg, text);
  EXPECT_TRUE(r.Ok()) << Narrow(r.Describe());
}

}  // namespace hw::test
