/*
 * Lets scanner tests run against planted data instead of the machine's registry, files and users.
 * Setup installs the fakes before it builds the environment strings, tests then plant keys through
 * the helpers, and a scanner passed to Capture before it starts leaves its findings in the shared
 * results list.
 */
#pragma once
// A memory registry, a fake system and a recording messenger installed as
// the process-wide ports, with small helpers to plant keys and values.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "registry/MemoryRegistry.h"
#include "registry/OrvaRegistry.h"
#include "registry/UserList.h"
#include "scanner/EnvironmentStrings.h"
#include "scanner/RegScanner.h"
#include "shell/FakeSystem.h"
#include "shell/RecordingMessenger.h"
#include "shell/SystemFlags.h"

namespace hw::test {

class ScanFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    reg = std::make_shared<MemoryRegistry>();
    SetRegistry(reg);
    sys = std::make_shared<FakeSystem>();
    sys->SetDrive(L'D', 5);   // CD drive
    sys->SetDrive(L'E', 3);   // second hard disk
    SetSystem(sys);
    SystemFlags f;
    f.isWin64 = true;
    f.isAdmin = true;
    f.major = 10;
    SetFlags(f);
    messenger = std::make_shared<RecordingMessenger>();
    SetMessenger(messenger);
    UserList() = {TUserInfo{true, L"alice", L"S-1-5-21-1-2-3-1001", L"C:\\Users\\alice", true}};
    SetCurrentUserName(L"alice");
    // Comes after the system and user are in place. A derived fixture that adds known folders
    // calls it again to rebuild the table.
    CreateEnvironmentStrings();
  }
  void TearDown() override {
    ClearEnvironmentStrings();
    SetMessenger(nullptr);
  }

  void SetText(RegHandle root, const std::wstring& key, const std::wstring& name, const std::wstring& text) {
    TOrvaRegistry r;
    r.SetRootKey(root);
    ASSERT_TRUE(r.OpenKey(key, true)) << std::string(key.begin(), key.end());
    r.WriteString(name, text);
  }
  // Type and bytes are stored as given, so a test can plant mismatches such as a one-byte Dword or
  // a string without a terminator.
  void SetRaw(RegHandle root, const std::wstring& key, const std::wstring& name, std::uint32_t type,
              const std::vector<std::uint8_t>& data) {
    TOrvaRegistry r;
    r.SetRootKey(root);
    ASSERT_TRUE(r.OpenKey(key, true));
    r.WriteRaw(name, type, data.data(), static_cast<std::uint32_t>(data.size()));
  }
  void MakeKey(RegHandle root, const std::wstring& key) {
    TOrvaRegistry r;
    r.SetRootKey(root);
    ASSERT_TRUE(r.OpenKey(key, true));
  }

  // The scanner's results as "reason|key|value|params" lines, captured on notice 1029.
  void Capture(TRegScanner& s) {
    // The handler keeps references to the fixture and the scanner, so both must outlive the
    // notices. The finding is copied while its notice is being handled, and before onNotice runs,
    // so that hook already sees it in results. Calling Capture again replaces the handler.
    messenger->handler = [this, &s](const TRecordedMessage& m) -> std::intptr_t {
      if (m.message == notice::kScanner && m.wParam == notice::kProblemFound) results.push_back(s.CurData());
      if (onNotice) onNotice(m);
      return 0;
    };
  }

  std::shared_ptr<MemoryRegistry> reg;
  std::shared_ptr<FakeSystem> sys;
  std::shared_ptr<RecordingMessenger> messenger;
  std::vector<TResultData> results;
  std::function<void(const TRecordedMessage&)> onNotice;
};

}  // namespace hw::test
