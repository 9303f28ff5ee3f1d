/*
 * Checks the feedback form's input rules and two posts made by thread objects: the feedback itself
 * and the install record. The form tests call the functions directly with tables of input. The
 * OnlinePosts tests register an answer in the fixture, let the thread object post, and then read
 * the recorded request from http->sent. Clearing the fixture's answers makes the next post fail,
 * which is how the failure paths are reached.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "OnlineFixture.h"
#include "frontend/MainWindowRules.h"
#include "online/Feedback.h"
#include "online/InstallRecord.h"
#include "online/ServiceUrls.h"
#include "shell/Config.h"

namespace hw::test {
namespace {

TEST(FeedbackForm, EmailAndAnswers) {
  struct Case {
    const wchar_t* email;
    const wchar_t* good;
    const TText* error;
  } cases[] = {
      {L"", L"fast", nullptr},
      {L"a@b.c", L"fast", nullptr},
      {L"first.last@mail.example.org", L"fast", nullptr},
      {L"a@b", L"fast", &kInvalidEmail},
      {L"a.b@c", L"fast", &kInvalidEmail},   // the full stop must come after the at sign
      {L"ab.c", L"fast", &kInvalidEmail},
      {L" ", L"fast", &kInvalidEmail},
      {L"a@b.c", L" \t ", &kEmptyInput},
      {L"", L"", &kEmptyInput},
  };
  // Errors are compared by address, so CheckFeedback has to return the shared text object itself,
  // or nullptr when the input is fine. An empty email is accepted while a single space is not.
  for (const auto& c : cases) {
    TFeedbackInput in;
    in.email = c.email;
    in.good = c.good;
    EXPECT_EQ(CheckFeedback(in), c.error) << c.email << "|" << c.good;
  }
  // One filled answer is enough, so want alone passes with good left unset.
  TFeedbackInput onlyWant;
  onlyWant.want = L"dark mode";
  EXPECT_EQ(CheckFeedback(onlyWant), nullptr);
}

TEST(FeedbackForm, StarsBecomeRate) {
  // Half stars round up, so 2.5 gives 3. Zero is the exception and gives 5, the same as five
  // stars.
  const std::pair<double, int> cases[] = {{0, 5},   {0.5, 1}, {1, 1},   {1.5, 2}, {2, 2}, {2.5, 3},
                                          {3, 3},   {3.5, 4}, {4, 4},   {4.5, 5}, {5, 5}};
  for (const auto& [stars, rate] : cases) EXPECT_EQ(RateFromStars(stars), rate) << stars;
}

class OnlinePosts : public OnlineTest {};

TEST_F(OnlinePosts, FeedbackPostsTheFieldsInOrder) {
  const std::wstring url = ServiceUrl(TOnlineService::Feedback);
  EXPECT_NE(url.find(L"/index.php?to=add"), std::wstring::npos);
  Answer(url, "ok");
  TFeedbackInput in;
  in.email = L"a@b.c";
  in.good = L"fast & small";
  in.want = L"caf\u00e9";
  bool done = false;
  {
    // The inner block destroys the thread object before done is read; the test has no other wait.
    // The callback holds done by reference, so done is declared outside.
    TFeedbackThread t(FeedbackFields(kFeedbackProductId, L"{GUID}", RateFromStars(in.stars), L"11.33.735", in),
                      [&] { done = true; });
  }
  EXPECT_TRUE(done);
  ASSERT_EQ(http->sent.size(), 1u);
  EXPECT_EQ(http->sent[0].method, L"POST");
  // A space becomes +, & becomes %26 and é its two UTF-8 bytes. The unset bad is still sent, as an
  // empty field.
  EXPECT_EQ(http->sent[0].body,
            "pid=4&uid=%7BGUID%7D&rate=5&version=11.33.735&good=fast+%26+small&bad=&want=caf%C3%A9");

  // A failed post still ends the form's wait.
  answers.clear();
  done = false;
  { TFeedbackThread t(FeedbackFields(4, L"g", 3, L"v", in), [&] { done = true; }); }
  EXPECT_TRUE(done);
}

TEST_F(OnlinePosts, InstallRecordOncePerVersionOverHttps) {
  const std::wstring url = ServiceUrl(TOnlineService::InstallRecord);
  ASSERT_EQ(url.rfind(L"https://", 0), 0u);
  EXPECT_NE(url.find(L"/index.php?r=install-record/add-record"), std::wstring::npos);
  Answer(url, "");
  SetVersion(5, 1, 2600);   // Windows XP: still https

  struct Step {
    const wchar_t* recorded;
    bool firstRun;
    bool posts;
    const char* first;
  } steps[] = {
      {L"", false, true, "first=1"},          // no version recorded yet
      {L"11.33.735", false, false, ""},       // the running version: nothing
      {L"11.33.700", false, true, "first=0"}, // an update
      {L"11.33.700", true, true, "first=1"},  // a first run
  };
  for (const auto& s : steps) {
    http->sent.clear();
    Config().SetupVer = s.recorded;
    bool isNew = false;
    // When a report is due, the call also stores the running version in SetupVer, and isNew
    // decides between first=1 and first=0.
    const bool due = TakeInstallReport(Config(), s.firstRun, isNew);
    EXPECT_EQ(due, s.posts) << s.recorded;
    if (!due) continue;
    EXPECT_EQ(Config().SetupVer, Config().VerStr());
    TSetupPostThread post(Config().SetupVer, L"{ID}", isNew);
    post.WaitFor();
    EXPECT_FALSE(post.Error());
    ASSERT_EQ(http->sent.size(), 1u);
    const HttpRequest& q = http->sent[0];
    EXPECT_EQ(q.url, url);
    EXPECT_EQ(q.body, "version=11.33.735&pid=3&guid=%7BID%7D&" + std::string(s.first));
    EXPECT_EQ(q.timeoutMs, 10000u);
    EXPECT_NE(std::find(q.headers.begin(), q.headers.end(), L"Content-Type: application/x-www-form-urlencoded "),
              q.headers.end());
  }
  answers.clear();
  TSetupPostThread failed(L"1", L"g", false);
  failed.WaitFor();
  EXPECT_TRUE(failed.Error());
}

}  // namespace
}  // namespace hw::test
