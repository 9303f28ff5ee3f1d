// The support window's session: new-window requests, the one upload at a
// time, and the script calls that carry file names and answers into the page.
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "online/Catch.h"
#include "online/ServiceUrls.h"
#include "shell/FileSystemPort.h"
#include "online/SupportSession.h"

namespace hw::test {
namespace {

const TSupportIdentity kId{L"{A-B}", 4, L"11.33.735", L"Windows 10", true};

TEST(SupportScript, ArgumentsCannotLeaveTheirQuotes) {
  struct Case {
    std::vector<std::wstring> args;
    std::wstring script;
  } cases[] = {
      {{L"shot.png", L".png"}, L"f('shot.png','.png');"},
      {{L"a'b.zip"}, L"f('a\\u0027b.zip');"},
      {{L"x\\');alert(1);//"}, L"f('x\\u005C\\u0027\\u0029\\u003Balert\\u00281\\u0029\\u003B\\u002F\\u002F');"},
      {{L"</script>\r\n"}, L"f('\\u003C\\u002Fscript\\u003E\\u000D\\u000A');"},
      {{L"%7B%22err%22%7D"}, L"f('%7B%22err%22%7D');"},
      {{L"\u00e9\u2028"}, L"f('\\u00E9\\u2028');"},
      {{}, L"f();"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptCall(L"f", c.args), c.script) << c.script;
}

TEST(SupportSessionNavigation, FirstPageAndNewWindows) {
  const TSupportSession s(kId);
  const std::wstring desk = HelpDeskUrl(L"");
  EXPECT_EQ(s.FirstPage({}), desk + L"home");
  EXPECT_EQ(s.FirstPage({5}).rfind(desk + L"question&id=5&guid=%7BA-B%7D&product_id=4", 0), 0u);

  struct Case {
    std::wstring url;
    TSupportNav action;
  } cases[] = {
      {desk + L"home", TSupportNav::Reopen},          // in this window instead
      {desk + L"my-feedback", TSupportNav::Reopen},
      {L"https://other.example/", TSupportNav::OpenOutside},
      {L"javascript:screenshot;", TSupportNav::Block},   // commands never come through a new window
      {L"file:///C:/Windows/win.ini", TSupportNav::Block},
      {L"", TSupportNav::Block},
  };
  for (const auto& c : cases) EXPECT_EQ(s.OnNewWindow(c.url).action, c.action) << c.url;
  EXPECT_EQ(s.OnNewWindow(desk + L"home").url, desk + L"home");

  // Frames of the page: one from another host is refused quietly instead of
  // opening a browser window; the page's own frames and commands are as before.
  EXPECT_EQ(s.OnBeforeNavigate(L"https://ads.example/frame", false).action, TSupportNav::Block);
  EXPECT_EQ(s.OnBeforeNavigate(L"https://ads.example/frame", true).action, TSupportNav::OpenOutside);
  EXPECT_EQ(s.OnBeforeNavigate(desk + L"home", false).action, TSupportNav::Pass);
  EXPECT_EQ(s.OnBeforeNavigate(L"javascript:add-file;", false).action, TSupportNav::AddFile);
}

class SupportSessionUploads : public OnlineTest {};

TEST_F(SupportSessionUploads, OneAtATimeWithTheLimit) {
  temp.Write(L"big.zip", Bytes(kMaxUploadBytes + 1, 'x'));
  temp.Write(L"shot.png", Bytes{'P'});
  TSupportSession s(kId);

  const auto big = s.OnFilePicked(temp / L"big.zip");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->errorBox, L"The file can't be larger than 5M");
  const auto missing = s.OnFilePicked(temp / L"gone.zip");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->errorBox, temp / L"gone.zip" + L" can't be load");
  EXPECT_FALSE(s.Uploading());

  EXPECT_FALSE(s.OnFilePicked(temp / L"shot.png"));   // may start
  EXPECT_TRUE(s.Uploading());
  // A second pick while one runs is dropped without a word.
  const auto second = s.OnFilePicked(temp / L"shot.png");
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->errorBox.empty() && second->script.empty());

  // The page learns the name, not the folder.
  EXPECT_EQ(s.OnUploadBegin().script, L"uploadBegain('shot.png','.png');");
  EXPECT_EQ(s.OnUploadEnd({TUploadOutcome::Posted, L""}).script,
            L"uploadCallback('shot.png','%7B%22err%22%3A%22upload%20failure%22%7D');");
  EXPECT_FALSE(s.Uploading());
  EXPECT_TRUE(s.OnUploadEnd({TUploadOutcome::Posted, L"late"}).script.empty());   // nothing was running

  EXPECT_FALSE(s.OnFilePicked(temp / L"shot.png"));
  EXPECT_EQ(s.OnUploadEnd({TUploadOutcome::Posted, L"{\"id\":3}"}).script,
            L"uploadCallback('shot.png','%7B%22id%22%3A3%7D');");
  // The file grew past the limit after it was picked.
  EXPECT_FALSE(s.OnFilePicked(temp / L"shot.png"));
  EXPECT_EQ(s.OnUploadEnd({TUploadOutcome::TooLarge, L""}).errorBox, L"The file can't be larger than 5M");
}

TEST_F(SupportSessionUploads, ScreenshotGoesToAFreshTemporaryFile) {
  const Bytes png{0x89, 'P', 'N', 'G'};
  const std::wstring first = SaveCatchPicture(png), second = SaveCatchPicture(png);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(ExtractFilePath(first), Temp());
  const std::wstring name = ExtractFileName(first);
  EXPECT_EQ(name.substr(0, 4), L"orva");
  EXPECT_EQ(name.substr(name.size() - 4), L".png");
  Bytes saved;
  ASSERT_TRUE(FileSystem().ReadFile(first, saved));
  EXPECT_EQ(saved, png);
  EXPECT_EQ(SaveCatchPicture({}), L"");   // a cancelled capture leaves no file
  fake->tempFolder = L"%TEMP%\\";
  EXPECT_EQ(SaveCatchPicture(png), L"");
}

}  // namespace
}  // namespace hw::test
