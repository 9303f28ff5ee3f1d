// The support window driven under Wine with the system's browser control
// (the test prefixes have the control, not an HTML engine to render pages):
// the page's navigations kept on the help desk, its commands leading only to
// files the user picks or a screenshot the user takes, each uploaded to a
// local server; the limit refused before any request.
#include "RecordingSystem.h"   // before <windows.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "WindowTestSupport.h"
#include "common/TempFolder.h"
#include "common/win32/LocalHttpServer.h"
#include "online/ServiceUrls.h"
#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/Folders.h"
#include "shell/win32/Win32Http.h"
#include "ui/kit/MessageDlg.h"
#include "ui/uCatch.h"
#include "ui/uSupportForm.h"

namespace {

using hwtest::Pump;
using hwtest::PumpUntil;
using hwtest::WindowText;

constexpr char kDesk[] = "/orvane_feedback/index.php";
// The query is part of the address the server is asked for, so the route and the filter in
// Uploads() compare the full text, and requests for pages do not count as uploads.
constexpr char kUpload[] = "/orvane_feedback/index.php?to=upload-file";

class SupportWindow : public testing::Test {
 protected:
  // Real HTTP is used, but against the local server. The configuration is replaced before the help
  // desk address is written into it, and both are in place before the form is created.
  void SetUp() override {
    hwtest::UseRealWindows();
    hw::SetHttp(std::make_shared<hw::Win32Http>());
    system = std::make_shared<hwtest::RecordingSystem>();
    hw::SetSystem(system);
    hw::TConfigEnvironment env;
    env.ProgramFolder = dir.Path();
    env.AppDataFolder = dir.Path();
    hw::SetConfig(std::make_shared<hw::TConfig>(env));
    // The local server speaks plain HTTP on this machine, which is let through for these tests
    // alone; TearDown turns it off again.
    hw::AllowLoopbackHttpForTests(true);
    hw::Config().MemCfgFile.WriteString(L"Online", L"HelpDeskURL", server.Url(kDesk));
    server.Route(kUpload, "{\"id\":12}");
    form = std::make_unique<hw::TOrvaSupportForm>(identity);
    // Skipping in SetUp also skips the test body, while TearDown still runs.
    if (!form->Create(nullptr)) GTEST_SKIP() << "no browser control in this prefix";
    ShowWindow(form->Handle(), SW_SHOW);
    Pump(200);
  }
  void TearDown() override {
    // The form goes first, while the configuration and the system it works with are still in
    // place.
    form.reset();
    hw::AllowLoopbackHttpForTests(false);
    hw::SetConfig(nullptr);
    hw::SetSystem(std::make_shared<hw::Win32System>());
  }
  // Returns copies of what the server has received so far; an empty result means that no upload
  // has arrived yet.
  std::vector<hw::test::TServedRequest> Uploads() {
    std::vector<hw::test::TServedRequest> out;
    for (const auto& r : server.Requests())
      if (r.target == kUpload) out.push_back(r);
    return out;
  }
  // Answers the open dialog with a file name, then runs `then` (from the
  // message loop, so also from inside the modal loops that follow).
  static void PickInOpenDialog(const std::wstring& path, std::function<void()> then = nullptr) {
    // Class #32770 is the standard dialog class, used by the file dialog. Path and `then` are
    // captured by value because they are used after this function has returned.
    hwtest::WhenWindowAppears(L"#32770", [path, then](HWND dlg) {
      SetDlgItemTextW(dlg, 1148, path.c_str());   // the file name box (a combo box)
      SetDlgItemTextW(dlg, 1152, path.c_str());   // its older form, an edit box
      // Posted, so the dialog is still open while `then` runs. That lets `then` arm the watch for
      // the next window before the dialog closes and that window can appear.
      PostMessageW(dlg, WM_COMMAND, IDOK, 0);
      if (then) then();
    });
  }
  // Counts the screenshot files left in the temp folder. Comparing before and after tolerates
  // files that were there already.
  std::size_t Screenshots() { return hw::FileSystem().List(hw::GetTempFolder(), L"orva*.png").size(); }

  hwtest::TempFolder dir;
  hw::test::LocalHttpServer server;
  std::shared_ptr<hwtest::RecordingSystem> system;
  // Its values come back in the query of each help desk page, as HelpDeskPagesCarryTheIdentity
  // checks.
  const hw::TSupportIdentity identity{L"{G}", 4, L"11.33.735", L"Windows 7", true};
  std::unique_ptr<hw::TOrvaSupportForm> form;
};

TEST_F(SupportWindow, OtherAddressesLeaveForTheDefaultBrowserOrGoNowhere) {
  form->Navigate(L"https://other.example/page");
  form->Navigate(L"file:///C:/windows/win.ini");
  form->Navigate(L"javascript:alert(1)");
  // Time for a stray request or a browser start to show up, since the checks below are about
  // things that must not happen.
  Pump(500);
  // Just the https page is handed to the browser; the local file and the unknown script command
  // lead nowhere.
  EXPECT_EQ(system->Opened(), (std::vector<std::wstring>{L"https://other.example/page"}));
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(SupportWindow, HelpDeskPagesCarryTheIdentity) {
  form->Navigate(server.Url(kDesk) + L"?to=my-feedback");
  // Navigation is asynchronous, so the test waits for the request instead of reading the list at
  // once.
  ASSERT_TRUE(PumpUntil([&] { return !server.Requests().empty(); }, 5000)) << "the page was never asked for";
  // The address has a query already, so the identity is joined with \"&\". The values are encoded:
  // braces become %7B and %7D, the blank becomes \"+\", and true becomes 1.
  EXPECT_EQ(server.Requests()[0].target,
            std::string(kDesk) + "?to=my-feedback&guid=%7BG%7D&product_id=4&version=11.33.735&system_info=Windows+7&vip=1");
  EXPECT_TRUE(system->Opened().empty());
}

TEST_F(SupportWindow, AddFileUploadsTheFileTheUserPicked) {
  dir.Write(L"logs.zip", hw::Bytes{'P', 'K', 3, 4, 'x'});
  PickInOpenDialog(dir / L"logs.zip");
  form->Navigate(L"javascript:add-file;");
  // Both conditions are needed: the server can have the request before the form has taken in the
  // answer.
  ASSERT_TRUE(PumpUntil([&] { return !Uploads().empty() && !form->Uploading(); }, 10000)) << "no upload";
  const auto uploads = Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_NE(uploads[0].body.find("name=\"file\"; filename=\"logs.zip\""), std::string::npos) << uploads[0].body;
  EXPECT_NE(uploads[0].body.find(std::string("PK\x03\x04x", 5)), std::string::npos);
  EXPECT_NE(uploads[0].Header("Content-Type").find("multipart/form-data; boundary="), std::string::npos);
}

TEST_F(SupportWindow, AFileOverTheLimitIsRefusedWithoutARequest) {
  // One byte over the limit, the smallest size that must be refused.
  dir.Write(L"big.zip", hw::Bytes(hw::kMaxUploadBytes + 1, 'x'));
  std::wstring box;
  bool closed = false;
  // The box is modal: it is read and closed from inside its own message loop.
  PickInOpenDialog(dir / L"big.zip", [&] {
    hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [&](HWND dlg) {
      // The texts of all direct children are joined, so the message is found whichever control
      // shows it.
      for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) box += WindowText(c) + L"|";
      PostMessageW(dlg, WM_CLOSE, 0, 0);
      closed = true;
    });
  });
  form->Navigate(L"javascript:add-file;");
  ASSERT_TRUE(PumpUntil([&] { return closed; }, 10000));
  // Leaves time for an upload that should not come before its absence is checked.
  Pump(300);
  EXPECT_NE(box.find(L"The file can't be larger than 5M"), std::wstring::npos) << box;
  EXPECT_TRUE(Uploads().empty());
  EXPECT_FALSE(form->Uploading());
}

TEST_F(SupportWindow, ScreenshotUploadsTheTakenAreaAndLeavesNoFile) {
  // Taken before the screenshot, so that the count at the end shows whether its temporary file was
  // removed.
  const std::size_t before = Screenshots();
  bool hidden = false;
  hwtest::WhenWindowAppears(hw::kCatchWindowClass, [&](HWND w) {
    // Read at the moment the capture window is up, because the support window is shown again
    // later.
    hidden = !IsWindowVisible(form->Handle());
    PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    PostMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 40));
    // The drag starts at (10, 10) and ends here at (74, 42), which makes an area of 64 by 32. The
    // release decides the size, not the move to (60, 40) before it.
    PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(74, 42));
  });
  form->Navigate(L"javascript:screenshot;");
  ASSERT_TRUE(PumpUntil([&] { return !Uploads().empty() && !form->Uploading(); }, 10000)) << "no upload";
  EXPECT_TRUE(hidden) << "the support window stays out of the picture";
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  const std::string& body = Uploads()[0].body;
  const std::size_t name = body.find("filename=\"orva");
  ASSERT_NE(name, std::string::npos) << body.substr(0, 200);
  // The opening filename=\" is 10 characters long, so the search starts inside the name and finds
  // its closing quote; the four characters before that are the extension.
  EXPECT_EQ(body.substr(body.find('"', name + 10) - 4, 4), ".png");
  // The picture: PNG, 64 x 32 pixels.
  const std::size_t png = body.find("\x89PNG");
  ASSERT_NE(png, std::string::npos);
  // A PNG holds its width and height as big-endian 32-bit numbers from byte 16 on: 0x40 is 64 and
  // 0x20 is 32.
  EXPECT_EQ(body.substr(png + 16, 8), std::string("\0\0\0\x40\0\0\0\x20", 8));
  EXPECT_EQ(Screenshots(), before);
}

TEST_F(SupportWindow, CancelledScreenshotUploadsNothing) {
  bool shown = false;
  hwtest::WhenWindowAppears(hw::kCatchWindowClass, [&](HWND w) {
    shown = true;
    PostMessageW(w, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  form->Navigate(L"javascript:screenshot;");
  // The support window is visible before the screenshot begins, so visibility alone would end the
  // wait too soon; `shown` makes sure that the capture window has been there.
  ASSERT_TRUE(PumpUntil([&] { return shown && IsWindowVisible(form->Handle()); }, 5000));
  Pump(500);
  EXPECT_TRUE(Uploads().empty());
}

}  // namespace
