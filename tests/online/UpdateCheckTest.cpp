/*
 * Follows an update check from the service address to the offer made to the user. ServiceUrl picks
 * the address, TCheckUpdate fetches the answer, ParseUpdateAnswer fills a TUpdateInfo, the answer
 * is saved in the temporary folder, and DecideUpdateOffer chooses what to do with the result. The
 * running build doubles as the "nothing newer" value, so a failed check must leave it in place.
 * The parser tests work on plain text, while the rest use the fixture's fake client, registry and
 * configuration.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "OnlineFixture.h"
#include "online/ServiceUrls.h"
#include "online/UpdateCheck.h"
#include "online/UpdateOffer.h"
#include "shell/Codec.h"
#include "shell/Config.h"
#include "shell/FileSystemPort.h"

namespace hw::test {
namespace {

constexpr int kRunning = 735;

TEST(UpdateAnswer, StoppedBuildAndMemberTypes) {
  // read is the expected return value; build, url and force are what info must hold afterwards,
  // even when the answer was refused.
  struct Case {
    const char* answer;
    int build;
    bool read;
    std::wstring url = L"";
    bool force = false;
  } cases[] = {
      {"", kRunning, false},
      {"{\"build\":800,\"url\":\"https://x/d\"}", kRunning, false},                 // no stopped: nothing is read
      {"{\"stopped\":1,\"build\":800,\"url\":\"https://x/d\"}", kRunning, true, L"https://x/d"},
      {"{\"stopped\":0,\"build\":800,\"url\":\"https://x/d\"}", 800, true, L"https://x/d"},
      {"{\"stopped\":0,\"build\":800,\"forceupdate\":1}", 800, true, L"", true},
      {"{\"stopped\":0,\"build\":800,\"forceupdate\":2}", 800, true, L"", false},
      {"{\"stopped\":\"0\",\"build\":800}", kRunning, false},                       // stopped of another type
      {"{\"stopped\":0,\"build\":\"800\",\"url\":\"https://x/d\"}", kRunning, true},  // a wrong type ends the reading
      {"{\"stopped\":0,\"build\":800.5}", kRunning, true},
      {"{\"stopped\":0,\"build\":99999999999}", kRunning, true},
      {"{\"stopped\":0,\"build\":-1}", -1, true},
      {"{\"stopped\":0,\"build\":800,\"url\":7}", 800, true},
      {"{\"stopped\":0,\"build\":800", kRunning, false},
      {"[{\"stopped\":0,\"build\":800}]", kRunning, false},
      {"{\"stopped\":0,\"build\":800,\"url\":\"\\ud800\"}", kRunning, false},       // lone surrogate: not JSON
      {"{\"stopped\":0,\"build\":800,\"url\":\"caf\xC3\xA9\"}", 800, true, L"caf\u00e9"},
      {"{\"stopped\":0,\"stopped\":1,\"build\":800}", kRunning, true},              // the last duplicate wins
  };
  // A member of the wrong type ends the reading but keeps what was taken before it: a url of 7
  // still leaves build 800, while a build of "800" leaves 735 and no url. 800.5 and 99999999999
  // count as wrong too, as neither fits an int. With stopped at 1 the build stays 735, yet the url
  // is still taken.
  for (const auto& c : cases) {
    TUpdateInfo info;
    // Set before parsing, because ParseUpdateAnswer leaves Build alone when it finds no usable
    // one.
    info.Build = kRunning;
    EXPECT_EQ(ParseUpdateAnswer(FromUtf8(c.answer), info), c.read) << c.answer;
    EXPECT_EQ(info.Build, c.build) << c.answer;
    EXPECT_EQ(info.DownLink, c.url) << c.answer;
    EXPECT_EQ(info.ForceUpdate, c.force) << c.answer;
  }
}

TEST(UpdateAnswer, ReleaseNotesSplitIntoLines) {
  TUpdateInfo info;
  ASSERT_TRUE(ParseUpdateAnswer(L"{\"stopped\":0,\"build\":9,\"blog_url\":\"https://b/n\","
                                L"\"update_info\":\"one\\r\\ntwo\\nthree\\r\\n\"}",
                                info));
  // Both \r\n and a bare \n end a line, and the break at the very end adds no empty fourth line.
  EXPECT_EQ(info.VerInfo, (std::vector<std::wstring>{L"one", L"two", L"three"}));
  EXPECT_EQ(info.BlogURL, L"https://b/n");
}

TEST(UpdateAnswer, OversizedOrDeepAnswersAreRefused) {
  TUpdateInfo info;
  info.Build = kRunning;
  // Spaces before the closing brace are valid JSON, so only the length can be the reason for
  // refusal.
  const std::wstring padded = L"{\"stopped\":0,\"build\":800" + std::wstring(kMaxUpdateAnswerBytes, L' ') + L"}";
  EXPECT_FALSE(ParseUpdateAnswer(padded, info));
  // The brackets are balanced, so this one must be refused for its 100 levels of nesting.
  const std::wstring deep = L"{\"stopped\":0,\"build\":800,\"x\":" + std::wstring(100, L'[') +
                            std::wstring(100, L']') + L"}";
  EXPECT_FALSE(ParseUpdateAnswer(deep, info));
  // A refused answer must not leave its 800 behind.
  EXPECT_EQ(info.Build, kRunning);
  const std::wstring huge = L"{\"stopped\":0,\"build\":800,\"x\":[" + std::wstring(20000, L'0') + L"]}";
  EXPECT_FALSE(ParseUpdateAnswer(huge, info));   // "00..." is not a number
}

class UpdateCheck : public OnlineTest {
 protected:
  // Runs one check to its end and returns what OnFinish received. It expects exactly one begin and
  // one finish, and since the failure tests use it as well, a check that fails must still report
  // back.
  TUpdateInfo RunCheck(const std::wstring& url) {
    TUpdateInfo got;
    int begun = 0, finished = 0;
    {
      // The callbacks write to variables declared outside this block, so those outlive the check.
      // They are set before Start, which may call them at once.
      TCheckUpdate check(kRunning, url);
      check.OnBegin = [&] { ++begun; };
      check.OnFinish = [&](const TUpdateInfo& i) { got = i, ++finished; };
      check.Start();
      check.WaitFor();
      EXPECT_FALSE(check.Busy());
    }
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(finished, 1);
    return got;
  }
};

TEST_F(UpdateCheck, NewerBuildIsReportedAndTheAnswerSavedUnderAFreshName) {
  const std::wstring url = ServiceUrl(TOnlineService::Update);
  ASSERT_EQ(url.rfind(L"https://", 0), 0u);
  EXPECT_NE(url.find(L"/software_update/getinfo_v6.php?p_id=5&win32=1"), std::wstring::npos);
  Answer(url, "{\"stopped\":0,\"build\":800,\"url\":\"https://dl/x\",\"update_info\":\"a\\nb\"}");
  const TUpdateInfo first = RunCheck(url);
  EXPECT_EQ(first.Build, 800);
  EXPECT_EQ(first.DownLink, L"https://dl/x");
  ASSERT_EQ(http->sent.size(), 1u);
  // The limit also travels with the request, so the client can stop an oversized answer.
  EXPECT_EQ(http->sent[0].maxBytes, kMaxUpdateAnswerBytes);

  const std::wstring name = ExtractFileName(first.InfoFile);
  EXPECT_EQ(ExtractFilePath(first.InfoFile), Temp());
  // Eight random-looking letters plus ".ini" make 12 characters.
  ASSERT_EQ(name.size(), 12u);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(name[i] >= L'a' && name[i] <= L'z') << name;
  EXPECT_EQ(name.substr(8), L".ini");
  Bytes saved;
  ASSERT_TRUE(FileSystem().ReadFile(first.InfoFile, saved));
  // The file holds the whole answer as received plus one line end. Comparing decoded text leaves
  // the file's encoding open.
  EXPECT_EQ(DecodeText(saved), L"{\"stopped\":0,\"build\":800,\"url\":\"https://dl/x\",\"update_info\":\"a\\nb\"}\r\n");

  // The same answer fetched again must go to another file.
  EXPECT_NE(RunCheck(url).InfoFile, first.InfoFile);
}

TEST_F(UpdateCheck, FailuresKeepTheRunningBuild) {
  const TUpdateInfo refused = RunCheck(ServiceUrl(TOnlineService::Update));   // no answer
  EXPECT_EQ(refused.Build, kRunning);
  EXPECT_EQ(refused.InfoFile, L"");

  // A plain http address is never asked.
  http->sent.clear();
  // This prefix would answer any plain http address with build 800, so the result of 735 shows
  // that the answer was not used.
  Answer(L"http://", "{\"stopped\":0,\"build\":800}");
  EXPECT_EQ(RunCheck(L"http://updates.example/check").Build, kRunning);
  EXPECT_TRUE(http->sent.empty());

  // An answer past the limit is dropped by the client before it is parsed.
  Answer(L"https://big/", "{\"stopped\":0,\"build\":800}" + std::string(kMaxUpdateAnswerBytes, ' '));
  // The body is 25 bytes of valid JSON plus as many spaces as the limit allows, so without the
  // limit it would read as build 800.
  EXPECT_EQ(RunCheck(L"https://big/check").Build, kRunning);
}

TEST_F(UpdateCheck, AnswerIsNeverSavedOutsideTheTemporaryFolder) {
  // The variable is not expanded here, so this is no real folder, and a path built on it would be
  // relative to the current directory.
  fake->tempFolder = L"%TEMP%\\";
  EXPECT_EQ(SaveUpdateAnswer(L"{}"), L"");
  // A missing folder makes the save fail; it must not be created along the way.
  fake->tempFolder = temp / L"missing\\";
  EXPECT_EQ(SaveUpdateAnswer(L"{}"), L"");
  EXPECT_FALSE(temp.Exists(L"missing"));
}

TEST_F(UpdateCheck, AddressOverridesMustBeHttps) {
  registry->Load(L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\HWD]\n\"UpdateURL\"=\"https://mirror.example/u\"\n");
  EXPECT_EQ(ServiceUrl(TOnlineService::Update), L"https://mirror.example/u");
  // A refused override counts as absent, so the default address is used rather than none.
  registry->Load(L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\HWD]\n\"UpdateURL\"=\"http://mirror.example/u\"\n");
  EXPECT_EQ(ServiceUrl(TOnlineService::Update), DefaultServiceUrl(TOnlineService::Update));
  Config().MemCfgFile.WriteString(L"Online", L"UpdateURL", L"https://config.example/u");
  EXPECT_EQ(ServiceUrl(TOnlineService::Update), L"https://config.example/u");
  // A loopback address over http is refused as well unless the test switch used below is on.
  Config().MemCfgFile.WriteString(L"Online", L"NewsURL", L"http://127.0.0.1:80/n");
  EXPECT_EQ(ServiceUrl(TOnlineService::News), DefaultServiceUrl(TOnlineService::News));

  struct Case {
    const wchar_t* url;
    bool plain, loopbackAllowed;
  } cases[] = {
      {L"https://a.example/x", true, true},   {L"HTTPS://a.example/x", true, true},
      {L"https://", false, false},            {L"http://a.example/x", false, false},
      {L"http://127.0.0.1:8080/x", false, true}, {L"http://127.0.0.1.evil.example/x", false, false},
      {L"ftp://a.example/x", false, false},   {L"mailto:a@b.c", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAllowedServiceUrl(c.url), c.plain) << c.url;
    AllowLoopbackHttpForTests(true);
    EXPECT_EQ(IsAllowedServiceUrl(c.url), c.loopbackAllowed) << c.url;
    // The switch outlasts the call, so it is turned off again before the next row, whose first
    // check needs it off.
    AllowLoopbackHttpForTests(false);
  }
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

class UpdateOffers : public OnlineTest {};

TEST_F(UpdateOffers, NewerBuildIsOfferedThroughTheUpdaterOrTheDownloadPage) {
  TConfig& config = Config();
  config.LanguageFile = L"C:\\P\\Languages\\English.ini";
  TUpdateInfo info;
  info.Build = 800;
  info.InfoFile = L"C:\\Temp\\abcdefgh.ini";
  info.DownLink = L"https://dl/x";
  info.BlogURL = L"https://blog/notes";

  // updater says whether LiveUpdate.exe is in the program folder. A newer build goes to the
  // updater if it is there and to the download page if not. With 800 or 801 running nothing is
  // offered, and only a check from the menu says so.
  struct Case {
    int running;
    bool fromMenu, updater;
    TUpdateOfferKind kind;
  } cases[] = {
      {735, false, false, TUpdateOfferKind::OpenDownload}, {735, false, true, TUpdateOfferKind::RunUpdater},
      {800, false, true, TUpdateOfferKind::None},          {800, true, true, TUpdateOfferKind::ReportNone},
      {801, true, false, TUpdateOfferKind::ReportNone},
  };
  for (const auto& c : cases) {
    // Creating or deleting the file in each round keeps the rows independent of their order.
    if (c.updater) temp.Write(L"prog\\LiveUpdate.exe", Bytes{'M', 'Z'});
    else FileSystem().DeleteFile(temp / L"prog\\LiveUpdate.exe");
    // Both values are cleared so that the checks below see what this row wrote.
    config.MemCfgFile.WriteString(L"Update", L"verinfo", L"");
    config.CheckNewVerTime = 0;
    const TUpdateOffer o = DecideUpdateOffer(config, c.running, info, c.fromMenu, 46000.5);
    EXPECT_EQ(o.kind, c.kind) << c.running;
    // The time passed in is stored for each outcome, even when there is nothing to offer.
    EXPECT_EQ(config.CheckNewVerTime, 46000.5);
    // The notes address is kept only for a newer build: 735 stores it, while 800 and 801 leave the
    // entry empty.
    EXPECT_EQ(config.MemCfgFile.ReadString(L"Update", L"verinfo", L""), c.running < 800 ? info.BlogURL : L"");
    if (o.kind == TUpdateOfferKind::RunUpdater) {
      EXPECT_EQ(o.program, temp / L"prog\\LiveUpdate.exe");
      // Both paths are quoted so that a space in a folder name cannot split them. The saved answer
      // comes first, then the language file.
      EXPECT_EQ(o.parameters, L"\"C:\\Temp\\abcdefgh.ini\" \"C:\\P\\Languages\\English.ini\"");
    }
    if (o.kind == TUpdateOfferKind::OpenDownload) EXPECT_EQ(o.program, L"https://dl/x");
  }
}

}  // namespace
}  // namespace hw::test
