// The online windows driven under Wine: a news item from the news service
// marking the messages button and opening where the page can be shown; the
// support button with its unread messages; the capture window taking a
// dragged area, a clicked window, or nothing. The test prefixes have no HTML
// engine, so pages go to the default browser (recorded here, never started).
#include "RecordingSystem.h"   // before <windows.h>

#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <memory>

#include "WindowTestSupport.h"
#include "online/ServiceUrls.h"
#include "shell/Config.h"
#include "shell/HttpPort.h"
#include "ui/kit/Controls.h"
#include "ui/kit/MessageDlg.h"
#include "ui/uCatch.h"
#include "ui/uMain.h"
#include "ui/uNewsletter.h"
#include "ui/uWebHost.h"
#include "online/SupportSession.h"

namespace {

using hwtest::Pump;
using hwtest::PumpUntil;

constexpr char kNewsAnswer[] =
    R"({"servertime":"2026-03-01","news":[)"
    R"({"id":3,"expired":"2026-02-28","lang":"","type":1,"title":"Old","url":"https://news.example/3"},)"
    R"({"id":5,"expired":"2099-12-31","lang":"","type":1,"title":"Spring","url":"https://news.example/5",)"
    R"("FormWidth":640,"FormHeight":420,"color":3355647}]})";

class OnlineWindows : public testing::Test {
 protected:
  void SetUp() override {
    hwtest::UseRealWindows();
    ASSERT_FALSE(hw::BrowserEngineAvailable()) << "these cases expect a prefix without an HTML engine";
    http = std::make_shared<hw::FakeHttp>();
    hw::SetHttp(http);
    system = std::make_shared<hwtest::RecordingSystem>();
    hw::SetSystem(system);
    ASSERT_FALSE(hwtest::WriteFreshConfig().empty());
  }
  void TearDown() override {
    if (form && form->Handle()) SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    form.reset();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    hw::SetSystem(std::make_shared<hw::Win32System>());
    hw::SetHttp(std::make_shared<hw::FakeHttp>());
  }
  void Open() {
    form = std::make_unique<hw::TFrmHWD>();
    ASSERT_TRUE(form->Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL, {L"test"}));
    Pump(300);
  }
  HWND Control(const wchar_t* name) { return hw::ui::FindControl(form->Handle(), name); }

  std::shared_ptr<hw::FakeHttp> http;
  std::shared_ptr<hwtest::RecordingSystem> system;
  std::unique_ptr<hw::TFrmHWD> form;
};

TEST_F(OnlineWindows, NewsItemMarksTheMessagesButtonAndOpens) {
  http->onSend = [](const hw::HttpRequest& q, hw::HttpResponse& r) {
    if (q.url.find(L"to=checknews&pid=2") == std::wstring::npos) return false;
    r.status = 200;
    r.body = kNewsAnswer;
    return true;
  };
  Open();
  HWND messages = Control(L"BtnMsg");
  ASSERT_TRUE(messages);
  EXPECT_TRUE(PumpUntil([&] { return hw::ui::IsButtonMarked(messages); }, 5000)) << "no red dot after 3475";

  SendMessageW(messages, BM_CLICK, 0, 0);
  Pump(200);
  EXPECT_FALSE(hw::ui::IsButtonMarked(messages));
  EXPECT_EQ(system->Opened(), (std::vector<std::wstring>{L"https://news.example/5?d=1"}));
  EXPECT_NE(hw::Config().Msgids.find(L",5"), std::wstring::npos) << hw::Config().Msgids;

  // Nothing waits any more: the button says so instead of opening a page.
  hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [](HWND dlg) { PostMessageW(dlg, WM_CLOSE, 0, 0); });
  SendMessageW(messages, BM_CLICK, 0, 0);
  EXPECT_EQ(system->Opened().size(), 1u);
}

TEST_F(OnlineWindows, SupportButtonOpensTheHelpDeskAndMarksUnreadMessages) {
  http->onLegacyGet = [](std::wstring_view url, std::string& body) {
    if (url.find(L"to=fetch-unread-message&guid=") == std::wstring_view::npos) return false;
    body = R"([{"id":4}])";
    return true;
  };
  Open();
  HWND support = Control(L"btnsupport");
  ASSERT_TRUE(support);
  SendMessageW(support, BM_CLICK, 0, 0);   // the first press starts the unread fetch
  ASSERT_EQ(system->Opened().size(), 1u);
  EXPECT_EQ(system->Opened()[0], hw::HelpDeskUrl(L"home"));
  EXPECT_TRUE(PumpUntil([&] { return hw::ui::IsButtonMarked(support); }, 5000)) << "no red dot after 3476";

  SendMessageW(support, BM_CLICK, 0, 0);   // the one unread message, with the installation's identity
  const auto opened = system->Opened();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].rfind(hw::HelpDeskUrl(L"question&id=4&guid="), 0), 0u) << opened[1];
  EXPECT_NE(opened[1].find(L"&product_id=4&version="), std::wstring::npos) << opened[1];
  EXPECT_FALSE(hw::ui::IsButtonMarked(support));
}

// Width and height of a PNG, from its header chunk.
std::pair<int, int> PngSize(const hw::Bytes& png) {
  if (png.size() < 24) return {0, 0};
  auto be32 = [&](std::size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
  return {be32(16), be32(20)};
}

void Post(HWND w, UINT message, WPARAM keys, int x, int y) { PostMessageW(w, message, keys, MAKELPARAM(x, y)); }

TEST_F(OnlineWindows, CaptureWindowTakesTheDraggedArea) {
  RECT covered{};
  hwtest::WhenWindowAppears(hw::kCatchWindowClass, [&](HWND w) {
    GetWindowRect(w, &covered);
    Post(w, WM_LBUTTONDOWN, MK_LBUTTON, 110, 70);
    Post(w, WM_MOUSEMOVE, MK_LBUTTON, 60, 40);
    Post(w, WM_LBUTTONUP, 0, 10, 20);   // dragged up and to the left
  });
  const hw::Bytes png = hw::CatchScreenArea(nullptr);
  EXPECT_EQ(PngSize(png), std::make_pair(100, 50));
  EXPECT_EQ(covered.right - covered.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(covered.bottom - covered.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

TEST_F(OnlineWindows, CaptureWindowCancels) {
  const struct {
    const char* name;
    std::function<void(HWND)> act;
  } rows[] = {
      {"Esc", [](HWND w) { PostMessageW(w, WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"right button", [](HWND w) { Post(w, WM_RBUTTONUP, 0, 50, 50); }},
      {"close", [](HWND w) { PostMessageW(w, WM_CLOSE, 0, 0); }},
      // A drag of zero height is no area: the window stays until Esc.
      {"flat drag, then Esc",
       [](HWND w) {
         Post(w, WM_LBUTTONDOWN, MK_LBUTTON, 10, 40);
         Post(w, WM_LBUTTONUP, 0, 90, 40);
         PostMessageW(w, WM_KEYDOWN, VK_ESCAPE, 0);
       }},
  };
  for (const auto& r : rows) {
    hwtest::WhenWindowAppears(hw::kCatchWindowClass, r.act);
    EXPECT_TRUE(hw::CatchScreenArea(nullptr).empty()) << r.name;
  }
}

TEST_F(OnlineWindows, CaptureWindowClickTakesTheProgramsWindowUnderTheCursor) {
  Open();
  RECT r;
  GetWindowRect(form->Handle(), &r);
  ASSERT_TRUE(SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  hwtest::WhenWindowAppears(hw::kCatchWindowClass, [](HWND w) {
    // After a few ticks of the window's 100 ms search.
    hwtest::AfterDelay(400, [w] {
      Post(w, WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
      Post(w, WM_LBUTTONUP, 0, 5, 5);
    });
  });
  const hw::Bytes png = hw::CatchScreenArea(form->Handle());
  EXPECT_EQ(PngSize(png), std::make_pair(int(r.right - r.left), int(r.bottom - r.top)));
}

// The browser control itself (the test prefixes have it, without an HTML
// engine to render pages): the support window's rules see every navigation
// before it starts, and a refused one never becomes the control's address.
TEST(WebHost, NavigationOffTheHelpDeskIsRefusedBeforeItStarts) {
  hwtest::UseRealWindows();
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(parent);
  const hw::TSupportSession session({L"{G}", 4, L"11.33.735", L"Windows 7", true});
  std::vector<std::wstring> seen;
  std::vector<hw::TSupportNav> decided;
  {
    hw::TWebHost web;
    const bool made = web.Create(parent, {[&](const std::wstring& url, bool topLevel) {
                                            EXPECT_TRUE(topLevel) << url;
                                            seen.push_back(url);
                                            decided.push_back(session.OnBeforeNavigate(url).action);
                                            return decided.back() != hw::TSupportNav::Pass;
                                          },
                                          nullptr});
    if (!made) {
      DestroyWindow(parent);
      OleUninitialize();
      GTEST_SKIP() << "no browser control in this prefix";
    }
    for (const wchar_t* url : {L"https://other.example/page", L"file:///C:/windows/win.ini", L"javascript:screenshot;"}) {
      web.Navigate(url);
      Pump(200);
      EXPECT_NE(web.LocationUrl(), url);
    }
    web.Destroy();
  }
  // The control may hand a file address over as a path; refused either way.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], L"https://other.example/page");
  EXPECT_EQ(seen[2], L"javascript:screenshot;");
  EXPECT_EQ(decided, (std::vector<hw::TSupportNav>{hw::TSupportNav::OpenOutside, hw::TSupportNav::Block,
                                                   hw::TSupportNav::Screenshot}));
  DestroyWindow(parent);
  OleUninitialize();
}

}  // namespace
