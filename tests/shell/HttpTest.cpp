/*
 * Exercises the HTTP helpers against a fake client, so no request leaves the process. The fixture
 * installs the fake before each test; a test scripts the answer through onSend or onLegacyGet,
 * calls a helper and then reads the recorded requests in sent or legacyUrls. Debug output goes to
 * a list, which separates a reported failure from a silent one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ShellFixture.h"
#include "shell/Http.h"
#include "shell/HttpPort.h"

namespace hw {
namespace {

class HttpClients : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    http = std::make_shared<FakeHttp>();
    SetHttp(http);
    // The sink captures this, so it must be removed before the fixture dies; ShellTest::TearDown
    // does that by setting a null sink.
    SetDebugSink([this](std::wstring_view t) { debug.emplace_back(t); });
  }
  void TearDown() override {
    // Puts an unscripted client in place, so that handlers set by one test are out of reach of
    // code that runs later.
    SetHttp(std::make_shared<FakeHttp>());
    ShellTest::TearDown();
  }
  // Compares the whole header line, so name, colon, space and value must match exactly, case
  // included.
  static bool HasHeader(const HttpRequest& r, const wchar_t* h) {
    return std::find(r.headers.begin(), r.headers.end(), h) != r.headers.end();
  }
  std::shared_ptr<FakeHttp> http;
  std::vector<std::wstring> debug;
};

TEST_F(HttpClients, FormFieldsArePercentEncodedUtf8) {
  struct Case {
    const wchar_t* text;
    const char* encoded;
  } cases[] = {
      {L"abcXYZ019", "abcXYZ019"},
      {L"a b&c=d+e", "a+b%26c%3Dd%2Be"},
      {L"*-._~!", "*-._%7E%21"},
      {L"caf\u00e9", "caf%C3%A9"},
      {L"\u20ac\u4e2d", "%E2%82%AC%E4%B8%AD"},
      {L"line\r\nnext", "line%0D%0Anext"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormUrlEncode(c.text), c.encoded);
  // Splits at the first "=" and encodes name and value apart: "eq=a=b" keeps its first "=" and
  // turns the second into %3D, while "bare" gains an empty value.
  EXPECT_EQ(EncodeFormFields({L"name=J\u00fcrg M", L"mail=a@b.c", L"empty=", L"bare", L"eq=a=b"}),
            "name=J%C3%BCrg+M&mail=a%40b.c&empty=&bare=&eq=a%3Db");
}

TEST_F(HttpClients, GetTextDecodesUtf8AndAsksForIt) {
  http->onSend = [](const HttpRequest&, HttpResponse& r) {
    r.status = 200;
    r.body = "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC";
    return true;
  };
  EXPECT_EQ(HttpGetText(L"https://example.com/news"), L"gr\u00fc\u00df \u20ac");
  ASSERT_EQ(http->sent.size(), 1u);
  EXPECT_EQ(http->sent[0].method, L"GET");
  EXPECT_EQ(http->sent[0].url, L"https://example.com/news");
  EXPECT_EQ(http->sent[0].timeoutMs, 30000u);
  EXPECT_TRUE(HasHeader(http->sent[0], L"Accept-Charset: utf-8"));
  // The handler is still installed, so this is the second recorded request, at index 1, with twice
  // the timeout of the text getter.
  ASSERT_TRUE(HttpGetStream(L"https://example.com/f").has_value());
  EXPECT_EQ(http->sent[1].timeoutMs, 60000u);
}

TEST_F(HttpClients, FailuresGiveEmptyResults) {
  http->onSend = [](const HttpRequest&, HttpResponse& r) {
    r.error = 12029;
    r.errorText = L"cannot connect";
    return false;
  };
  EXPECT_EQ(HttpGetText(L"http://127.0.0.1:1/x"), L"");
  EXPECT_EQ(debug, std::vector<std::wstring>{L"http://127.0.0.1:1/x cannot connect"});
  // The stream getter reports nothing either: the count of one checked below still comes from the
  // text getter.
  EXPECT_FALSE(HttpGetStream(L"http://127.0.0.1:1/x").has_value());
  EXPECT_EQ(HttpPostForm(L"http://127.0.0.1:1/x", {L"a=b"}), L"");
  EXPECT_EQ(debug.size(), 1u);   // the form post fails silently
}

TEST_F(HttpClients, PostFormSendsAnEncodedBody) {
  http->onSend = [](const HttpRequest& q, HttpResponse& r) {
    r.status = 200;
    // Echoing the body makes the return value show the encoded form; it is plain ASCII, so
    // decoding it as UTF-8 changes nothing.
    r.body = q.body;
    return true;
  };
  EXPECT_EQ(HttpPostForm(L"https://example.com/fb", {L"rate=5", L"text=sch\u00f6n & gut"}, 500),
            L"rate=5&text=sch%C3%B6n+%26+gut");
  ASSERT_EQ(http->sent.size(), 1u);
  EXPECT_EQ(http->sent[0].method, L"POST");
  EXPECT_EQ(http->sent[0].timeoutMs, 500u);
  EXPECT_TRUE(HasHeader(http->sent[0], L"Content-Type: application/x-www-form-urlencoded"));
  EXPECT_TRUE(HasHeader(http->sent[0], L"Accept-Charset: utf-8"));
}

// Before Windows 7 the text comes through WinINet; an https address keeps
// its scheme rather than travelling in clear.
TEST_F(HttpClients, BeforeWindows7TheOlderClientServes) {
  SetVersion(6, 0, 6002);
  http->onLegacyGet = [](std::wstring_view, std::string& body) {
    body = "\xC3\xA9t\xC3\xA9";
    return true;
  };
  EXPECT_EQ(HttpGetText(L"https://example.com/news"), L"\u00e9t\u00e9");
  // An empty list proves that the ordinary client was bypassed, not tried first.
  EXPECT_TRUE(http->sent.empty());
  EXPECT_EQ(http->legacyUrls, std::vector<std::wstring>{L"https://example.com/news"});
  http->onLegacyGet = nullptr;
  EXPECT_EQ(WinInetGetText(L"http://example.com/"), L"");
}

}  // namespace
}  // namespace hw
