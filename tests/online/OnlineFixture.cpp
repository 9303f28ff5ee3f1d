/*
 * Sets up and takes down the fake surroundings of the online tests. SetUp works in order: the
 * flags are computed from the fake system, and the configuration gets folders inside the temporary
 * folder. Tests then steer requests through answers and the system through fake.
 */
#include "OnlineFixture.h"

#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/Language.h"
#include "shell/Messenger.h"
#include "shell/StdFileSystem.h"
#include "shell/SystemFlags.h"

namespace hw::test {

void OnlineTest::SetUp() {
  SetFileSystem(std::make_shared<StdFileSystem>());
  registry = std::make_unique<MemoryRegistryScope>();
  fake = std::make_shared<FakeSystem>();
  fake->tempFolder = Temp();
  temp.MakeFolder(L"tmp");
  temp.MakeFolder(L"appdata");
  temp.MakeFolder(L"prog");
  SetSystem(fake);
  SetFlags(ComputeFlags(*fake));
  http = std::make_shared<FakeHttp>();
  http->onSend = [this](const HttpRequest& q, HttpResponse& r) {
    // The map is walked in key order and the first match wins, so a short prefix hides a longer
    // one that begins with it.
    for (const auto& [prefix, body] : answers) {
      if (q.url.rfind(prefix, 0) != 0) continue;
      r.status = 200;
      r.body = body;
      return true;
    }
    // An address without an answer fails, which is how tests get a network error.
    r.error = 12029;
    return false;
  };
  SetHttp(http);
  messenger = std::make_shared<RecordingMessenger>();
  SetMessenger(messenger);
  TConfigEnvironment env;
  env.ProgramFolder = temp / L"prog\\";
  env.AppDataFolder = temp / L"appdata\\";
  // Tests expect this version to print as 11.33.735.
  env.Version = {11, 3, 3, 735};
  SetConfig(std::make_shared<TConfig>(env));
  Languages().Reset();
}

void OnlineTest::TearDown() {
  Languages().Reset();
  SetConfig(nullptr);
  SetMessenger(nullptr);
  SetHttp(std::make_shared<FakeHttp>());
  SetSystem(std::make_shared<FakeSystem>());
  SetFlags(SystemFlags{});
  registry.reset();
}

void OnlineTest::SetVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
  fake->version = OsVersion{true, major, minor, build};
  // Flags are derived from the version and would otherwise stay at the old one.
  SetFlags(ComputeFlags(*fake));
}

void OnlineTest::UseLanguageCodes(std::wstring_view codes) {
  temp.WriteText(L"prog\\Languages\\Test.ini", L"[Translation]\r\nLangCode=" + std::wstring(codes) + L"\r\n",
                 TextEncoding::Utf16Le);
  Languages().SetActiveFile(temp / L"prog\\Languages\\Test.ini");
}

}  // namespace hw::test
