// The rating form driven under Wine: a refused e-mail address, and a rating
// posted to a local server with no star given.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "WindowTestSupport.h"
#include "common/TempFolder.h"
#include "common/win32/LocalHttpServer.h"
#include "online/ServiceUrls.h"
#include "shell/Config.h"
#include "shell/win32/Win32Http.h"
#include "ui/kit/Controls.h"
#include "ui/kit/MessageDlg.h"
#include "ui/uFeedback.h"

namespace {

using hwtest::WindowText;

// Every text of a window's children, one after the other.
std::wstring AllTexts(HWND window) {
  // Goes through the direct children only, in z-order; the bar keeps neighbouring texts from
  // running together.
  std::wstring out;
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out += WindowText(c) + L"|";
  return out;
}

// The server and the folder are members, so each test gets new ones and the list of requests
// starts empty.
class FeedbackWindow : public testing::Test {
 protected:
  void SetUp() override {
    hwtest::UseRealWindows();
    hw::SetHttp(std::make_shared<hw::Win32Http>());   // the real client, whatever a test before installed
    // Both folders are the temporary one, which keeps the user's own settings out of the test.
    hw::TConfigEnvironment env;
    env.ProgramFolder = dir.Path();
    env.AppDataFolder = dir.Path();
    hw::SetConfig(std::make_shared<hw::TConfig>(env));
    hw::AllowLoopbackHttpForTests(true);
    // Sends the form to the local server; the path has to match the one routed below.
    hw::Config().MemCfgFile.WriteString(L"Online", L"FeedbackURL", server.Url("/index.php?to=add"));
    server.Route("/index.php?to=add", "ok");
  }
  void TearDown() override {
    hw::AllowLoopbackHttpForTests(false);
    // Drops the configuration while `dir`, which it points to, still exists: members are destroyed
    // after TearDown.
    hw::SetConfig(nullptr);
  }
  hwtest::TempFolder dir;
  hw::test::LocalHttpServer server;
  const hw::TFeedbackIdentity identity{L"Hivewarden", L"{ID}", 4, L"11.33.735"};
};

TEST_F(FeedbackWindow, AnAddressWithoutAFullStopIsRefused) {
  std::wstring caption, rate, box;
  hwtest::WhenWindowAppears(hw::kFeedbackWindowClass, [&](HWND form) {
    caption = WindowText(form);
    rate = WindowText(hw::ui::FindControl(form, L"lblrate"));
    SetWindowTextW(hw::ui::FindControl(form, L"edtemail"), L"a@b");
    SetWindowTextW(hw::ui::FindControl(form, L"memgood"), L"fast");
    // `form` is captured by value, since the outer handler's parameter is gone if this runs after
    // it returns.
    hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [&, form](HWND dlg) {
      box = AllTexts(dlg);
      PostMessageW(dlg, WM_CLOSE, 0, 0);
      // The refusal leaves the form open, so "btnno" ends it; the delay lets the message box close
      // first.
      hwtest::AfterDelay(200, [form] { SendMessageW(hw::ui::FindControl(form, L"btnno"), BM_CLICK, 0, 0); });
    });
    SendMessageW(hw::ui::FindControl(form, L"btnsubmit"), BM_CLICK, 0, 0);
  });
  EXPECT_FALSE(hw::ShowFeedbackForm(nullptr, identity));
  EXPECT_EQ(caption, L"Hivewarden");
  EXPECT_EQ(rate, L"How do you rate Hivewarden?");
  EXPECT_NE(box.find(L"Please enter correct email address."), std::wstring::npos) << box;
  // The address was refused before anything was sent.
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(FeedbackWindow, NoStarsPostsRateFiveAndThanks) {
  std::wstring thanks;
  hwtest::WhenWindowAppears(hw::kFeedbackWindowClass, [&](HWND form) {
    SetWindowTextW(hw::ui::FindControl(form, L"memwant"), L"dark mode");
    hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [&](HWND dlg) {
      thanks = AllTexts(dlg);
      PostMessageW(dlg, WM_CLOSE, 0, 0);
    });
    SendMessageW(hw::ui::FindControl(form, L"btnsubmit"), BM_CLICK, 0, 0);
  });
  EXPECT_TRUE(hw::ShowFeedbackForm(nullptr, identity));
  EXPECT_NE(thanks.find(L"Thanks for your feedback!"), std::wstring::npos) << thanks;
  const auto requests = server.Requests();
  // Must hold before requests[0] is read.
  ASSERT_EQ(requests.size(), 1u);
  // Braces are escaped as %7B and %7D, a space becomes a plus, and fields left empty are still
  // sent. The 4, the id and the version come from `identity`.
  EXPECT_EQ(requests[0].body, "pid=4&uid=%7BID%7D&rate=5&version=11.33.735&good=&bad=&want=dark+mode");
}

}  // namespace
