/*
 * Checks how a news answer becomes the list of entries to show, and how a fetch hands that list to
 * a window. Entry and NewsAnswer build the JSON text; Ids runs ParseNews on it with the fixed
 * clock kNow and keeps just the ids, so a table row needs an answer, the seen ids and the language
 * codes. The NewsFetch tests run TGetNews against the fixture's fake client and read the outcome
 * through GetFirstNews.
 */
#include <gtest/gtest.h>

#include <string>

#include "OnlineFixture.h"
#include "online/News.h"
#include "online/ServiceUrls.h"
#include "shell/Codec.h"
#include "shell/DateTime.h"

namespace hw::test {
namespace {

// Stands in for the server's time when that cannot be read. The 15:30 matters: an entry that
// expires on 2026-12-14 must still pass then, so the comparison has to go by day.
const TDateTime kNow = EncodeDateTime(2026, 12, 14, 15, 30);

// One entry; the defaults make it pass every filter on 2026-12-14 in English.
std::string Entry(int id, const char* expired = "2026-12-31", const char* lang = "", int type = 1) {
  // The texts are pasted in unescaped, so arguments must not contain quotes or backslashes.
  return "{\"id\":" + std::to_string(id) + ",\"expired\":\"" + expired + "\",\"lang\":\"" + lang +
         "\",\"type\":" + std::to_string(type) +
         ",\"title\":\"T\",\"url\":\"https://news/" + std::to_string(id) +
         "\",\"FormWidth\":400,\"FormHeight\":300,\"color\":16711680}";
}

// servertime goes in as raw JSON: a caller supplies the quotes itself and can also pass a bare
// number.
std::string NewsAnswer(const std::string& entries, const char* servertime = "\"2026-12-14\"") {
  return std::string("{\"servertime\":") + servertime + ",\"news\":[" + entries + "]}";
}

std::vector<int> Ids(const std::string& answer, const wchar_t* seen = L"", const wchar_t* codes = L"EN") {
  std::vector<int> ids;
  for (const TNewsInfo& n : ParseNews(FromUtf8(answer), seen, codes, kNow)) ids.push_back(n.id);
  return ids;
}

TEST(NewsFilter, EachRule) {
  using V = std::vector<int>;
  // codes holds alternatives split by |, matched without regard to case, while an entry's lang is
  // one value: "en" fits EN|FR, but "EN|DE" does not fit EN. The seen ids are separated by commas.
  struct Case {
    const char* what;
    std::string answer;
    const wchar_t* seen;
    const wchar_t* codes;
    V ids;
  } cases[] = {
      {"plain", NewsAnswer(Entry(5)), L"", L"EN", V{5}},
      {"expires on the server's day", NewsAnswer(Entry(5, "2026-12-14")), L"", L"EN", V{5}},
      {"expired the day before", NewsAnswer(Entry(5, "2026-12-13")), L"", L"EN", V{}},
      {"expiry that does not parse", NewsAnswer(Entry(5, "14.12.2026")), L"", L"EN", V{}},
      {"impossible expiry", NewsAnswer(Entry(5, "2026-02-30")), L"", L"EN", V{}},
      {"expiry with a time", NewsAnswer(Entry(5, "2026-12-31 10:00")), L"", L"EN", V{}},
      {"lang compared whole", NewsAnswer(Entry(5, "2026-12-31", "EN|DE")), L"", L"EN", V{}},
      {"one of the language's codes", NewsAnswer(Entry(5, "2026-12-31", "en")), L"", L"EN|FR", V{5}},
      {"another language", NewsAnswer(Entry(5, "2026-12-31", "DE")), L"", L"EN|FR", V{}},
      {"type 0", NewsAnswer(Entry(5, "2026-12-31", "", 0)), L"", L"EN", V{}},
      {"seen", NewsAnswer(Entry(5) + "," + Entry(6)), L"3,5", L"EN", V{6}},
      {"seen ids are whole numbers", NewsAnswer(Entry(5) + "," + Entry(55)), L"55,50", L"EN", V{5}},
      {"server time unreadable: today", NewsAnswer(Entry(5, "2026-12-14"), "\"someday\""), L"", L"EN", V{5}},
      {"server time a number: today", NewsAnswer(Entry(5, "2026-12-13"), "20261214"), L"", L"EN", V{}},
      {"no server time", "{\"news\":[" + Entry(5) + "]}", L"", L"EN", V{}},
      {"news not an array", "{\"servertime\":\"2026-12-14\",\"news\":{}}", L"", L"EN", V{}},
      {"a bad entry ends the list", NewsAnswer(Entry(5) + ",{\"id\":\"6\",\"type\":1}," + Entry(7)), L"", L"EN", V{5}},
      {"an entry not an object", NewsAnswer(Entry(5) + ",3," + Entry(7)), L"", L"EN", V{5}},
      {"title of another type", NewsAnswer(Entry(5) + ",{\"id\":6,\"type\":1,\"title\":[]}," + Entry(7)), L"", L"EN",
       V{5}},
      {"malformed JSON", NewsAnswer(Entry(5)).substr(10), L"", L"EN", V{}},
      {"lone surrogate", NewsAnswer(Entry(5) + ",{\"id\":6,\"type\":1,\"title\":\"\\udc00\"}"), L"", L"EN", V{}},
      {"empty", "", L"", L"EN", V{}},
  };
  // An unusable entry ends the list but keeps what came before it, so 5, a bad 6 and 7 give {5}.
  // Text that is not valid JSON loses everything, entry 5 included.
  for (const auto& c : cases) EXPECT_EQ(Ids(c.answer, c.seen, c.codes), c.ids) << c.what;
}

TEST(NewsFilter, EntryFields) {
  // Type 2 passes the filter as well, and langcode keeps the entry's own spelling, fr, not the FR
  // it matched.
  const TNewsResult list = ParseNews(FromUtf8(NewsAnswer(Entry(9, "2027-01-02", "fr", 2))), L"", L"EN|FR", kNow);
  ASSERT_EQ(list.size(), 1u);
  const TNewsInfo& n = list[0];
  EXPECT_EQ(n.mtype, 2);
  EXPECT_EQ(n.title, L"T");
  EXPECT_EQ(n.url, L"https://news/9");
  EXPECT_EQ(n.width, 400);
  EXPECT_EQ(n.height, 300);
  EXPECT_EQ(n.color, 16711680);
  EXPECT_EQ(n.langcode, L"fr");
  EXPECT_EQ(n.expired, EncodeDateTime(2027, 1, 2));
}

TEST(NewsFilter, LargeListsWithinTheLimit) {
  std::string entries;
  // id % 2 alternates types 1 and 0, and type 0 is filtered out, so 1500 entries leave 750.
  for (int id = 1; id <= 1500; ++id) entries += (id > 1 ? "," : "") + Entry(id, "2026-12-31", "", id % 2);
  const std::string answer = NewsAnswer(entries);
  ASSERT_LT(answer.size(), kMaxNewsAnswerBytes);
  EXPECT_EQ(Ids(answer).size(), 750u);
  // The text grows just past the limit and is then closed properly, so its size is what must empty
  // the list.
  std::string big = "{\"servertime\":\"2026-12-14\",\"news\":[";
  while (big.size() <= kMaxNewsAnswerBytes) big += Entry(1) + ",";
  big += Entry(1) + "]}";
  EXPECT_TRUE(Ids(big).empty());
}

class NewsFetch : public OnlineTest {};

TEST_F(NewsFetch, AnswerGoesToTheWindowWhichPicksTheFirstEntry) {
  UseLanguageCodes(L"EN|US");
  const std::wstring url = NewsUrl(kNewsProductId);
  EXPECT_NE(url.find(L"/messages/index.php?to=checknews&pid=2"), std::wstring::npos);
  // Entry 4 expired before the server's date, so 5 is the first one left; its "us" matches the
  // code US.
  Answer(url, NewsAnswer(Entry(4, "2000-01-01") + "," + Entry(5, "2099-01-01", "us") + "," + Entry(6, "2099-01-01")));
  TNewsInfo first;
  // wParam carries a pointer to the TGetNews object, which is gone after the block below, so the
  // handler takes its entry during the call.
  messenger->handler = [&](const TRecordedMessage& m) -> std::intptr_t {
    if (m.message == kNewsReadyMessage) first = reinterpret_cast<TGetNews*>(m.wParam)->GetFirstNews();
    return 0;
  };
  {
    TGetNews news(42, kNewsProductId, L"1,2");
    EXPECT_EQ(news.NewsUrl(), url);
    news.Start();
    news.WaitFor();
  }
  EXPECT_EQ(first.id, 5);
  const auto sent = messenger->Messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].window, 42u);
  ASSERT_EQ(http->sent.size(), 1u);
  EXPECT_EQ(http->sent[0].maxBytes, kMaxNewsAnswerBytes);
}

TEST_F(NewsFetch, FailureGivesNoEntry) {
  // No answer is registered, so the request fails. The window still gets its one message, and id
  // -1 means there is no entry.
  TGetNews news(42, kNewsProductId, L"");
  news.Start();
  news.WaitFor();
  EXPECT_EQ(news.GetFirstNews().id, -1);
  EXPECT_EQ(messenger->Notices(kNewsReadyMessage).size(), 1u);
}

}  // namespace
}  // namespace hw::test
