/*
 * Gives each cleaner test its own registry, system, messenger and disk folder, installed as the
 * program's shared services before the test and cleared away after it. A test loads registry text,
 * builds entries, passes them through Setup to a cleaner it owns, and calls Execute itself. The
 * checks then open the memory registry or read the files through a plain StdFileSystem, so the
 * failure switches affect the code under test but not what the test reads back. The cleaner gets
 * pointers to the entries, so the test's vector must outlive the run.
 */
#pragma once
// A memory registry, a recording messenger, a fake system and a private
// folder on the real disk (behind a file system that a test can make
// fail), with helpers to build scan entries directly.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "cleaner/RegCleaner.h"
#include "common/RegFixture.h"
#include "shell/FakeSystem.h"
#include "shell/FileSystemPort.h"
#include "shell/RecordingMessenger.h"
#include "shell/StdFileSystem.h"
#include "shell/SystemFlags.h"
#include "shell/Text.h"

namespace hw::test {

// The real disk, with switches that make single operations fail.
class FailingFileSystem : public StdFileSystem {
 public:
  bool failCreateDirectories = false;
  bool failDelete = false;
  bool failWrite = false;         // every write (also appends)
  // Writes that replace a whole file still succeed, so a test can tell an append from a rewrite.
  bool failAppend = false;        // appends only
  bool shortReads = false;        // every file read loses its last third
  bool CreateDirectories(std::wstring_view p) override {
    return !failCreateDirectories && StdFileSystem::CreateDirectories(p);
  }
  bool DeleteFile(std::wstring_view p, std::uint32_t* e = nullptr) override {
    // The caller may pass no place for the error code; the file is left untouched either way.
    if (failDelete) { if (e) *e = 5; return false; }
    return StdFileSystem::DeleteFile(p, e);
  }
  bool WriteFile(std::wstring_view p, const Bytes& d, bool append = false, std::uint32_t* e = nullptr) override {
    if (failWrite || (append && failAppend)) { if (e) *e = 112; return false; }
    return StdFileSystem::WriteFile(p, d, append, e);
  }
  bool ReadFile(std::wstring_view p, Bytes& d, std::uint32_t* e = nullptr) override {
    if (!StdFileSystem::ReadFile(p, d, e)) return false;
    // Halving and doubling rounds the length down to an even number, so UTF-16 text is not cut
    // inside a code unit: 8 bytes give 16 / 3 = 5, then 4. The read still reports success, so the
    // caller has to notice the loss itself.
    if (shortReads) d.resize(d.size() * 2 / 3 / 2 * 2);
    return true;
  }
};

// A ticked entry.
inline TResultData TickedEntry(RegHandle root, std::wstring key, std::wstring value, TTrashType type,
                               bool safe = true) {
  TResultData r;
  r.RegData = TRegData{root, std::move(key), std::move(value), L"", type};
  r.SafeToFix = safe;
  r.Checked = true;
  return r;
}

class CleanFixture : public ::testing::Test {
 public:
  void SetUp() override {
    scope = std::make_unique<MemoryRegistryScope>();
    sys = std::make_shared<FakeSystem>();
    SetSystem(sys);
    SetFlags(SystemFlags{});
    messenger = std::make_shared<RecordingMessenger>();
    SetMessenger(messenger);
    // Kept under its own type so that a test can flip the switches after it is installed.
    files = std::make_shared<FailingFileSystem>();
    SetFileSystem(files);
    static std::atomic<int> n{0};
    // The clock separates runs and the counter separates tests within a run, so no two tests share
    // a folder.
    folder = std::filesystem::temp_directory_path() /
             ("hw-clean-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    SetMessenger(nullptr);
    SetFileSystem(nullptr);
    std::error_code ec;
    // With an error code the removal does not throw, so a file that cannot be deleted does not
    // fail the test.
    std::filesystem::remove_all(folder, ec);
  }

  MemoryRegistry& reg() { return scope->reg(); }
  // A fresh memory registry loaded from the text.
  void Reset(std::wstring_view text) {
    // The old scope must be gone before the new one is built. Assignment alone would build the new
    // one first and destroy the old one after it.
    scope.reset();
    scope = std::make_unique<MemoryRegistryScope>(text);
  }
  void Load(std::wstring_view text) { scope->Load(text); }
  // Ends with a slash, so callers append a file name directly. It only builds the path and does
  // not create the subfolder.
  std::wstring Dir(std::string_view sub = "") const { return Widen((folder / sub).string()) + L"/"; }

  static TResultData Entry(RegHandle root, std::wstring key, std::wstring value, TTrashType type, bool safe = true) {
    return TickedEntry(root, std::move(key), std::move(value), type, safe);
  }
  // The pointers refer to elements of v; adding to v or destroying it afterwards leaves them
  // dangling.
  static std::vector<const TResultData*> Pointers(const std::vector<TResultData>& v) {
    std::vector<const TResultData*> out;
    for (const auto& e : v) out.push_back(&e);
    return out;
  }
  // A cleaner on the calling thread, writing its backup and log into the private folder.
  void Setup(TRegCleaner& c, const std::vector<TResultData>& entries, bool backup = true) {
    c.SetEntriesList(Pointers(entries));
    c.SetBackupPath(Dir("Backup"));
    c.SetAppPath(Dir());
    c.SetCreateData(backup);
    // Without a thread, Execute has finished its work when it returns, and the test can check the
    // results at once.
    c.SetThreaded(false);
    // The fixed time gives the backup a known name; kStampName must change together with it.
    c.SetClock([] { return TStampParts{2024, 3, 7, 9, 5, 2, 45}; });
  }
  bool KeyExists(RegHandle root, std::wstring_view path) {
    RegHandle h = 0;
    // Any failure to open counts as absent, including a key that denies read access.
    if (reg().OpenKey(root, path, regaccess::Read, h) != 0) return false;
    reg().CloseKey(h);
    return true;
  }
  bool ValueExists(RegHandle root, std::wstring_view path, std::wstring_view name) {
    RegHandle h = 0;
    if (reg().OpenKey(root, path, regaccess::Read, h) != 0) return false;
    // With no buffers given, only the result code matters. An empty name asks for the default
    // value.
    const bool ok = reg().QueryValue(h, name, nullptr, nullptr, nullptr) == 0;
    reg().CloseKey(h);
    return ok;
  }
  std::wstring ReadText(const std::wstring& file) {
    Bytes b;
    StdFileSystem().ReadFile(file, b);
    return DecodeText(b);
  }
  std::vector<std::wstring> ReadLines(const std::wstring& file) {
    std::vector<std::wstring> lines = Split(ReplaceAll(ReadText(file), L"\r\n", L"\n"), L'\n');
    // Text that ends with a line break splits into a last empty piece, which is not a line; blank
    // lines further up stay.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
  // The backup that Setup's clock names, and its key lines.
  std::wstring BackupFile() const { return Dir("Backup") + std::wstring(kStampName) + L".reg"; }
  std::vector<std::wstring> BackupKeys() {
    std::vector<std::wstring> out;
    for (const auto& l : ReadLines(BackupFile()))
      if (l.starts_with(L"[")) out.push_back(l);
    return out;
  }
  static constexpr std::wstring_view kStampName = L"2024-3-7 9-5-2-45";   // Setup's clock

  std::unique_ptr<MemoryRegistryScope> scope;
  std::shared_ptr<FakeSystem> sys;
  std::shared_ptr<RecordingMessenger> messenger;
  std::shared_ptr<FailingFileSystem> files;
  std::filesystem::path folder;
};

}  // namespace hw::test
