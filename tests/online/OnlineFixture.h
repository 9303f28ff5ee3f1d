#pragma once
// The online services against a fake HTTP client: answers by address, every
// request recorded; a private temporary folder, a configuration, the memory
// registry and a language file whose "LangCode" a test sets.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "common/RegFixture.h"
#include "common/TempFolder.h"
#include "shell/FakeSystem.h"
#include "shell/HttpPort.h"
#include "shell/RecordingMessenger.h"

namespace hw::test {

class OnlineTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Every request whose address starts with `prefix` gets this body (status 200).
  void Answer(const std::wstring& prefix, std::string body) { answers[prefix] = std::move(body); }
  // Makes a language file active with this "LangCode".
  void UseLanguageCodes(std::wstring_view codes);
  std::wstring Temp() const { return temp / L"tmp\\"; }
  void SetVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t build);

  hwtest::TempFolder temp;
  std::unique_ptr<MemoryRegistryScope> registry;
  std::shared_ptr<FakeSystem> fake;
  std::shared_ptr<FakeHttp> http;
  std::shared_ptr<RecordingMessenger> messenger;
  std::map<std::wstring, std::string> answers;
};

}  // namespace hw::test
