/*
 * Checks the help desk's helper functions and its two network jobs, the file upload and the fetch
 * of unread messages. Unread ids choose the first page, and DecideSupportNavigation sorts an
 * address into an action, adding the user's identity to some help desk pages. The table tests need
 * no fixture. The SupportUploads tests run against the fake client and look at what was requested
 * and what was posted to the window.
 */
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "online/ServiceUrls.h"
#include "online/Support.h"
#include "shell/Codec.h"

namespace hw::test {
namespace {

TEST(SupportCentre, UnreadMessagesAndFirstPage) {
  struct Case {
    const wchar_t* answer;
    std::vector<int> ids;
  } cases[] = {
      {L"[]", {}},
      {L"[{\"id\":7}]", {7}},
      {L"[{\"id\":7,\"title\":\"x\"},{\"id\":\"12\"}]", {7, 12}},
      {L"[{\"id\":\"12a\"}]", {}},
      {L"[{\"id\":7},{\"id\":null}]", {}},
      {L"{\"id\":7}", {}},
      {L"[7]", {}},
      {L"<html>", {}},
      {L"", {}},
  };
  // Reading is all or nothing: a null id after a good 7 gives an empty list, not {7}. An id may be
  // a number or a string of digits, so "12" counts and "12a" does not.
  for (const auto& c : cases) EXPECT_EQ(ParseUnreadMessages(c.answer), c.ids) << c.answer;

  // A single unread message opens its own question, several open the list, and none opens the home
  // page.
  EXPECT_EQ(FirstSupportPage({}), HelpDeskUrl(L"home"));
  EXPECT_EQ(FirstSupportPage({7}), HelpDeskUrl(L"question&id=7"));
  EXPECT_EQ(FirstSupportPage({7, 8}), HelpDeskUrl(L"my-feedback"));
  EXPECT_NE(HelpDeskUrl(L"home").find(L"/orvane_feedback/index.php?to=home"), std::wstring::npos);
}

TEST(SupportCentre, NavigationStaysOnTheHelpDesk) {
  const TSupportIdentity id{L"{A-B}", 4, L"11.33.735", L"Windows 10 (x64)", true};
  const std::wstring desk = HelpDeskUrl(L"");   // ".../index.php?to="
  // The identity is form encoded: the spaces in "Windows 10 (x64)" become +, the parentheses %28
  // and %29, and the final true becomes vip=1.
  const std::wstring identity = L"&guid=%7BA-B%7D&product_id=4&version=11.33.735&system_info=Windows+10+%28x64%29&vip=1";
  // target stays empty for Pass, Block and the commands, and the decision's url must then be empty
  // too.
  struct Case {
    std::wstring url;
    TSupportNav action;
    std::wstring target = L"";
  } cases[] = {
      {desk + L"home", TSupportNav::Pass},
      {desk + L"question&id=3", TSupportNav::Reopen, desk + L"question&id=3" + identity},
      {desk + L"write-question", TSupportNav::Reopen, desk + L"write-question" + identity},
      {desk + L"my-feedback", TSupportNav::Reopen, desk + L"my-feedback" + identity},
      {desk + L"my-feedback&page=2", TSupportNav::Pass},                 // only the bare address
      {desk + L"question&id=3&guid=x", TSupportNav::Pass},               // already carries the identity
      {L"JAVASCRIPT:screenshot;", TSupportNav::Screenshot},
      {L"javascript:add-image;", TSupportNav::AddImage},
      {L"javascript:add-file;", TSupportNav::AddFile},
      {L"javascript:add-file;C:\\Windows\\win.ini", TSupportNav::Block},  // commands carry no path
      {L"javascript:alert(1)", TSupportNav::Block},
      {L"file:///C:/Windows/win.ini", TSupportNav::Block},
      {L"about:blank", TSupportNav::Pass},
      {L"https://other.example/page", TSupportNav::OpenOutside, L"https://other.example/page"},
      {L"http://support.hivewarden.app/orvane_feedback/index.php?to=home", TSupportNav::OpenOutside,
       L"http://support.hivewarden.app/orvane_feedback/index.php?to=home"},
      {L"https://support.hivewarden.app.evil.example/x", TSupportNav::OpenOutside,
       L"https://support.hivewarden.app.evil.example/x"},
      {L"https://support.hivewarden.app@evil.example/x", TSupportNav::Block},
      {L"https://other.example/\" --new-window", TSupportNav::Block},   // would split the browser's command line
  };
  // A question page is reopened with the identity added. The new address carries a guid and
  // therefore passes, as the row with guid=x shows; otherwise it would be reopened again and
  // again. The host must match as a whole and over https: the same host with more text after it,
  // or over http, opens outside.
  for (const auto& c : cases) {
    const TSupportNavDecision d = DecideSupportNavigation(c.url, id);
    EXPECT_EQ(d.action, c.action) << c.url;
    EXPECT_EQ(d.url, c.target) << c.url;
  }
}

TEST(SupportCentre, UploadTexts) {
  // An empty answer becomes the error object {"err":"upload failure"}. Here a space is written
  // %20, not + as in a form body.
  EXPECT_EQ(UploadCallbackText(L""), "%7B%22err%22%3A%22upload%20failure%22%7D");
  EXPECT_EQ(UploadCallbackText(L"{\"url\":\"a b\u00e9\"}"), "%7B%22url%22%3A%22a%20b%C3%A9%22%7D");
  // Quotes and line breaks are dropped from the file name, so the name arrives as shot.png. Left
  // in, they would end the quoted value or begin a new header line.
  EXPECT_EQ(MultipartBody("XX", L"sh\"ot\r\n.png", "\x89PNG"),
            "--XX\r\nContent-Disposition: form-data; name=\"file\"; filename=\"shot.png\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n\x89PNG\r\n--XX--\r\n");
}

TEST(SupportCentre, OnlyWebLinksGoToTheDefaultBrowser) {
  const struct {
    const wchar_t* link;
    bool opens;
  } rows[] = {
      {L"https://news.example/offer", true},
      {L"HTTP://news.example/a?b=c", true},
      {L"file:///C:/Windows/System32/calc.exe", false},
      {L"C:\\Windows\\System32\\calc.exe", false},
      {L"javascript:alert(1)", false},
      {L"mailto:a@b.example", false},
      {L"https://news.example/\" --x", false},
      {L"https://", false},
      {L"", false},
  };
  for (const auto& r : rows) EXPECT_EQ(OpensInDefaultBrowser(r.link), r.opens) << r.link;
}

class SupportUploads : public OnlineTest {};

TEST_F(SupportUploads, LimitAndMultipart) {
  const std::wstring url = HelpDeskUrl(L"upload-file");
  Answer(url, "{\"ok\":1}");
  temp.Write(L"big.zip", Bytes(kMaxUploadBytes + 1, 'x'));
  temp.Write(L"limit.zip", Bytes(kMaxUploadBytes, 'x'));
  temp.Write(L"small.png", Bytes{'P', 'N', 'G'});

  EXPECT_EQ(UploadFile(url, temp / L"big.zip").outcome, TUploadOutcome::TooLarge);
  EXPECT_TRUE(http->sent.empty());
  EXPECT_EQ(UploadFile(url, temp / L"missing.png").outcome, TUploadOutcome::Unreadable);

  const TUploadResult small = UploadFile(url, temp / L"small.png");
  EXPECT_EQ(small.outcome, TUploadOutcome::Posted);
  EXPECT_EQ(small.answer, L"{\"ok\":1}");
  // Still one request after three uploads, so neither the oversized nor the missing file reached
  // the client.
  ASSERT_EQ(http->sent.size(), 1u);
  const HttpRequest& q = http->sent[0];
  EXPECT_EQ(q.url, url);
  const std::wstring type = q.headers[1];
  ASSERT_EQ(type.rfind(L"Content-Type: multipart/form-data; boundary=", 0), 0u);
  // UploadFile picks the boundary itself, so the test reads it back from the header and rebuilds
  // the expected body with it.
  const std::string boundary = ToUtf8(type.substr(type.find(L'=') + 1));
  EXPECT_EQ(q.body, MultipartBody(boundary, L"small.png", "PNG"));

  EXPECT_EQ(UploadFile(url, temp / L"limit.zip").outcome, TUploadOutcome::Posted);   // exactly 5 MiB goes
}

TEST_F(SupportUploads, UnreadFetchPostsTheCount) {
  // This fetch goes through onLegacyGet, so the fixture's Answer has no effect on it. Returning
  // false fails a request for an address without the encoded guid.
  http->onLegacyGet = [](std::wstring_view url, std::string& body) {
    if (url.find(L"to=fetch-unread-message&guid=%7BG%7D") == std::wstring_view::npos) return false;
    body = "[{\"id\":4},{\"id\":9}]";
    return true;
  };
  SetVersion(6, 1, 7601);
  TUnreadFetch fetch(77, L"{G}");
  fetch.WaitFor();
  EXPECT_EQ(fetch.Ids(), (std::vector<int>{4, 9}));
  const auto m = messenger->Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].message, kUnreadMessagesMessage);
  // The message carries just the number of unread messages; the ids themselves come from Ids(). It
  // must be posted, not sent, as the last check shows.
  EXPECT_EQ(m[0].wParam, 2u);
  EXPECT_EQ(m[0].window, 77u);
  EXPECT_FALSE(m[0].sent);
}

}  // namespace
}  // namespace hw::test
