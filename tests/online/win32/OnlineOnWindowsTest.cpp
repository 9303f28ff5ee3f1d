// The online services over the real HTTP client (WinHTTP, WinINet) against
// a local server on 127.0.0.1, run under Wine.
#include <gtest/gtest.h>

#include <memory>

#include <windows.h>

#include "common/TempFolder.h"
#include "common/win32/LocalHttpServer.h"
#include "frontend/MainWindowRules.h"
#include "online/Feedback.h"
#include "online/InstallRecord.h"
#include "online/News.h"
#include "online/ServiceUrls.h"
#include "online/Support.h"
#include "online/UpdateCheck.h"
#include "online/UpdateOffer.h"
#include "registry/MemoryRegistry.h"
#include "shell/Codec.h"
#include "shell/Config.h"
#include "shell/FakeSystem.h"
#include "shell/FileSystemPort.h"
#include "shell/Folders.h"
#include "shell/HttpPort.h"
#include "shell/Language.h"
#include "shell/Messenger.h"
#include "shell/RecordingMessenger.h"
#include "shell/SystemFlags.h"
#include "shell/Text.h"
#include "shell/win32/InstallWin32.h"

namespace hw {
namespace {

// Runs the online services' threads over the Windows HTTP clients against a server inside the test
// process. The fixture writes local addresses into a fresh configuration, and the tests register
// an answer for a path, run a thread to its end with WaitFor, then compare the result with the
// requests the server recorded and the notices the messenger recorded. The configuration, ports
// and plain-http switch are shared by the whole process, so SetUp and TearDown must stay a pair. A
// route has to match the path and query that the service code builds, which is why the tests
// derive it from the same address functions.
std::string Path(const std::wstring& url) {
  const std::size_t at = url.find(L'/', url.find(L"://") + 3);
  return ToUtf8(url.substr(at));
}

class OnlineOnWindows : public testing::Test {
 protected:
  // The order matters: the server must be up before its addresses are asked for, and the
  // configuration must be in place before Set writes to it.
  void SetUp() override {
    InstallWin32Adapters();
    PrepareProgramValues();
    // A fatal failure here skips the test body, but TearDown still runs, so the shared settings
    // are put back either way.
    ASSERT_TRUE(server.Running());
    TConfigEnvironment env;
    // Both folders are the test's temporary one, which keeps configuration files out of the user's
    // real folders.
    env.ProgramFolder = dir.Path();
    env.AppDataFolder = dir.Path();
    // The last part, 735, is the build number that the update tests pass as the installed one.
    env.Version = {11, 3, 3, 735};
    SetConfig(std::make_shared<TConfig>(env));
    // The services point at the local server; only tests may use plain http there.
    AllowLoopbackHttpForTests(true);
    Set(TOnlineService::Update, "/software_update/getinfo_v6.php?p_id=5&win32=1");
    Set(TOnlineService::News, "/messages/index.php");
    Set(TOnlineService::Feedback, "/index.php?to=add");
    Set(TOnlineService::HelpDesk, "/orvane_feedback/index.php");
    Set(TOnlineService::InstallRecord, "/index.php?r=install-record/add-record");
    // The fixture keeps its own reference, so a test can read the recorded notices after the
    // threads have ended.
    messenger = std::make_shared<RecordingMessenger>();
    SetMessenger(messenger);
  }
  // Turns the switch off and puts fakes and empty settings back, so that a later test in this
  // process does not inherit real adapters or local addresses. The server and the folder still
  // exist here, as members are destroyed after TearDown.
  void TearDown() override {
    AllowLoopbackHttpForTests(false);
    SetMessenger(nullptr);
    SetConfig(nullptr);
    SetSystem(std::make_shared<FakeSystem>());
    SetHttp(std::make_shared<FakeHttp>());
    SetRegistry(std::make_shared<MemoryRegistry>());
    SetFlags(SystemFlags{});
  }
  // Stores the full local address under the service's own setting name, where ServiceUrl finds it
  // while the loopback switch is on. With the switch off the stored address is passed over for the
  // default one.
  void Set(TOnlineService s, const char* path) {
    Config().MemCfgFile.WriteString(L"Online", ServiceSettingName(s), server.Url(path));
  }
  // Runs one update check for build 735 and returns what the callback delivered. If OnFinish is
  // not called, the caller gets a default TUpdateInfo.
  TUpdateInfo Check() {
    TUpdateInfo got;
    TCheckUpdate check(735, ServiceUrl(TOnlineService::Update));
    // Set before Start, as the check may finish at once. The lambda writes to a local by
    // reference, so WaitFor has to come before the return.
    check.OnFinish = [&](const TUpdateInfo& i) { got = i; };
    check.Start();
    check.WaitFor();
    return got;
  }

  // Members are destroyed in reverse order, so the server is gone before the folder is.
  hwtest::TempFolder dir;
  test::LocalHttpServer server;
  std::shared_ptr<RecordingMessenger> messenger;
};

// Build 800 against 735 leads to a download offer with the answer's url, while an equal build
// leads to none.
TEST_F(OnlineOnWindows, UpdateOfferOnlyForANewerBuild) {
  const std::string path = Path(ServiceUrl(TOnlineService::Update));
  server.Route(path, "{\"stopped\":0,\"build\":800,\"url\":\"https://dl.example/x\",\"blog_url\":\"https://b/n\"}");
  const TUpdateInfo newer = Check();
  EXPECT_EQ(newer.Build, 800);
  // Fatal, because the lines below use the file name.
  ASSERT_FALSE(newer.InfoFile.empty());
  EXPECT_TRUE(IStartsWith(newer.InfoFile, GetTempFolder()));
  EXPECT_TRUE(FileSystem().Exists(newer.InfoFile));
  // The check leaves its info file in the temporary folder, so the test removes it.
  FileSystem().DeleteFile(newer.InfoFile);
  TUpdateOffer offer = DecideUpdateOffer(Config(), 735, newer, false, 46000);
  EXPECT_EQ(offer.kind, TUpdateOfferKind::OpenDownload);
  EXPECT_EQ(offer.program, L"https://dl.example/x");
  // The address comes out of Config(), so the blog_url of the answer has been stored there by this
  // point.
  EXPECT_EQ(ReleaseNotesAddress(Config()), L"https://b/n");

  // The same path gets a second answer, and the next check must see 735 instead of 800.
  server.Route(path, "{\"stopped\":0,\"build\":735}");
  const TUpdateInfo same = Check();
  EXPECT_EQ(same.Build, 735);
  FileSystem().DeleteFile(same.InfoFile);
  // The two calls differ in the fourth argument alone: with false an equal build stays silent,
  // with true the result is one to report.
  EXPECT_EQ(DecideUpdateOffer(Config(), 735, same, false, 46000).kind, TUpdateOfferKind::None);
  EXPECT_EQ(DecideUpdateOffer(Config(), 735, same, true, 46000).kind, TUpdateOfferKind::ReportNone);
}

TEST_F(OnlineOnWindows, NewsReachesTheWindow) {
  // The route is built with the product id that the thread gets below; another id could ask for a
  // path without an answer. The item expires in 2099, well after the servertime given.
  server.Route(Path(NewsUrl(kNewsProductId)),
               "{\"servertime\":\"2026-12-14\",\"news\":[{\"id\":3,\"expired\":\"2099-01-01\",\"lang\":\"\","
               "\"type\":1,\"title\":\"Hello\",\"url\":\"https://news.example/3\",\"FormWidth\":500,"
               "\"FormHeight\":400,\"color\":0}]}");
  TNewsInfo first;
  // Installed before Start so that the message cannot be missed. wParam carries the address of the
  // TGetNews object itself, so the handler copies the item out while that object is alive.
  messenger->handler = [&](const TRecordedMessage& m) -> std::intptr_t {
    if (m.message == kNewsReadyMessage) first = reinterpret_cast<TGetNews*>(m.wParam)->GetFirstNews();
    return 0;
  };
  TGetNews news(0, kNewsProductId, L"1");
  news.Start();
  news.WaitFor();
  EXPECT_EQ(first.id, 3);
  EXPECT_EQ(first.url, L"https://news.example/3");
}

// Compares whole request bodies, so a renamed, reordered or differently encoded field fails the
// test.
TEST_F(OnlineOnWindows, FeedbackAndInstallRecordPostTheExactFields) {
  server.Route(Path(ServiceUrl(TOnlineService::Feedback)), "ok");
  server.Route(Path(ServiceUrl(TOnlineService::InstallRecord)), "ok");
  TFeedbackInput in;
  in.good = L"quick scan";
  // Half stars are rounded up for the wire: 3.5 arrives as rate=4 in the body below.
  in.stars = 3.5;
  { TFeedbackThread t(FeedbackFields(kFeedbackProductId, L"{ID}", RateFromStars(in.stars), L"11.33.735", in), {}); }
  // The feedback thread's block has closed before this one starts, and the test counts on that for
  // the order of the two requests. The last argument, true, shows up as first=1.
  TSetupPostThread record(L"11.33.735", L"{ID}", true);
  record.WaitFor();
  EXPECT_FALSE(record.Error());

  const auto requests = server.Requests();
  // Fatal, because both entries are indexed below.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/index.php?to=add");
  // Braces become %7B and %7D and a space becomes a plus sign. The unanswered questions are still
  // sent, as empty fields.
  EXPECT_EQ(requests[0].body, "pid=4&uid=%7BID%7D&rate=4&version=11.33.735&good=quick+scan&bad=&want=");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[1].target, "/index.php?r=install-record/add-record");
  EXPECT_EQ(requests[1].body, "version=11.33.735&pid=3&guid=%7BID%7D&first=1");
  // rfind with position 0 tests for a prefix, so a parameter such as a charset may follow the type
  // here, unlike in the feedback request.
  EXPECT_EQ(requests[1].Header("Content-Type").rfind("application/x-www-form-urlencoded", 0), 0u);
}

// A file one byte over the limit is refused before any request, and a small one is posted as a
// multipart form.
TEST_F(OnlineOnWindows, UploadsAreLimitedAndPostedAsMultipart) {
  const std::wstring url = HelpDeskUrl(L"upload-file");
  server.Route(Path(url), "{\"url\":\"https://files/1\"}");
  {
    // Share mode 0 keeps the file to this handle, so it must be closed before UploadFile can open
    // it.
    HANDLE h = CreateFileW((dir / L"big.zip").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = static_cast<LONGLONG>(kMaxUploadBytes) + 1;
    // Moving the pointer and setting the end there gives the file its size without writing the
    // data.
    SetFilePointerEx(h, size, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    CloseHandle(h);
  }
  dir.Write(L"shot.png", Bytes{0x89, 'P', 'N', 'G'});

  EXPECT_EQ(UploadFile(url, dir / L"big.zip").outcome, TUploadOutcome::TooLarge);
  // The size is checked before the server is contacted.
  EXPECT_TRUE(server.Requests().empty());

  TUploadThread upload(0, url, dir / L"shot.png");
  upload.WaitFor();
  EXPECT_EQ(upload.Result().outcome, TUploadOutcome::Posted);
  EXPECT_EQ(upload.Result().answer, L"{\"url\":\"https://files/1\"}");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string type = requests[0].Header("Content-Type");
  ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
  // The boundary is chosen by the sender, so it is taken from the header and used to rebuild the
  // expected body. The first equals sign is the one after "boundary".
  const std::string boundary = type.substr(type.find('=') + 1);
  EXPECT_EQ(requests[0].body, MultipartBody(boundary, L"shot.png", "\x89PNG"));
  EXPECT_EQ(messenger->Notices(kUploadMessage), (std::vector<std::uintptr_t>{0, 1}));
}

// The ids are parsed from a JSON array, and the notice carries 2, the number of ids found.
TEST_F(OnlineOnWindows, UnreadMessagesThroughWinInet) {
  // The id goes out percent-encoded, so the route has to spell it that way too.
  server.Route(Path(HelpDeskUrl(L"fetch-unread-message")) + "&guid=%7BID%7D", "[{\"id\":12},{\"id\":13}]");
  TUnreadFetch fetch(0, L"{ID}");
  fetch.WaitFor();
  EXPECT_EQ(fetch.Ids(), (std::vector<int>{12, 13}));
  EXPECT_EQ(messenger->Notices(kUnreadMessagesMessage), (std::vector<std::uintptr_t>{2}));
}

// With the switch off, the local address is refused in two places: when the setting is read and
// when the check runs.
TEST_F(OnlineOnWindows, PlainHttpIsRefusedWithoutTheTestSwitch) {
  AllowLoopbackHttpForTests(false);
  server.Route(Path(ServiceUrl(TOnlineService::Update)), "{\"stopped\":0,\"build\":800}");
  // SetUp has stored a local http address, yet the default one is returned.
  EXPECT_EQ(ServiceUrl(TOnlineService::Update), DefaultServiceUrl(TOnlineService::Update));
  // Hands the local address straight to the check, going past ServiceUrl, so the refusal must come
  // from further down.
  TCheckUpdate check(735, server.Url("/software_update/getinfo_v6.php?p_id=5&win32=1"));
  check.Start();
  check.WaitFor();
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace hw
