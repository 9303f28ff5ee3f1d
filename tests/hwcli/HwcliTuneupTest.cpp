// "hwcli tuneup" on the memory registry: its arguments, the list in text
// and JSON, and apply/revert by name with their exit codes.
#include <gtest/gtest.h>

#include <sstream>

#include "app/hwcli/HwcliTuneup.h"
#include "shell/Json.h"
#include "tuneup/TuneupFixture.h"

using namespace hw;
using namespace hw::cli;
using namespace hw::test;

TEST(HwcliTuneupArgs, Table) {
  using A = TTuneupRequest::Action;
  // The action, json and ids columns count only in accepted rows; refused rows just need some
  // error text. The refusals cover apply without an id, --json together with apply, an id without
  // an action, and --data-dir without its folder.
  struct Case {
    std::vector<std::wstring> args;
    bool ok;
    A action;
    bool json;
    std::vector<std::wstring> ids;
  } cases[] = {
      {{L"tuneup"}, true, A::List, false, {}},
      {{L"tuneup", L"--json"}, true, A::List, true, {}},
      {{L"tuneup", L"apply", L"OptTTL", L"ShowSpeed"}, true, A::Apply, false, {L"OptTTL", L"ShowSpeed"}},
      {{L"tuneup", L"revert", L"OptTTL", L"--data-dir", L"D"}, true, A::Revert, false, {L"OptTTL"}},
      {{L"tuneup", L"apply"}, false, A::Apply, false, {}},
      {{L"tuneup", L"apply", L"--json", L"X"}, false, A::Apply, false, {}},
      {{L"tuneup", L"OptTTL"}, false, A::List, false, {}},
      {{L"tuneup", L"--data-dir"}, false, A::List, false, {}},
  };
  for (const Case& c : cases) {
    TTuneupRequest r;
    std::wstring error;
    EXPECT_EQ(ParseTuneup(c.args, r, error), c.ok) << std::wstring(c.args.back());
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.json, c.json);
    EXPECT_EQ(r.ids, c.ids);
  }
  EXPECT_FALSE(IsTuneupCommand({L"scan"}));
}

TEST(HwcliTuneup, ListApplyRevert) {
  // 250 is neither the optimized 0 nor the default 400, so the check after the revert can tell the
  // restored value from both.
  TuneupMachine m(L"[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"MenuShowDelay\"=\"250\"\n");
  TTuneupRequest list;
  list.json = true;
  list.dataDir = m.temp.Path();
  std::ostringstream out, err;
  ASSERT_EQ(RunTuneup(list, out, err), 0);
  const auto doc = ParseJsonAnswer(out.str());
  ASSERT_TRUE(doc.has_value()) << out.str();
  EXPECT_EQ((*doc)["version"], "6.1.7601");
  // Points into doc, which outlives its uses; the loop must go on taking items by reference, or
  // the pointer would be left dangling.
  const Json* showSpeed = nullptr;
  for (const Json& item : (*doc)["items"]) {
    EXPECT_NE(item["id"], "BootDelay");   // Windows 7
    if (item["id"] == "ShowSpeed") showSpeed = &item;
  }
  ASSERT_NE(showSpeed, nullptr);
  EXPECT_EQ((*showSpeed)["category"], "SystemSpeedup");
  EXPECT_EQ((*showSpeed)["state"], "unoptimized");
  EXPECT_EQ((*showSpeed)["recommended"], true);

  // The id is typed in lower case here and must still match; the answer uses the spelling of the
  // list, ShowSpeed.
  TTuneupRequest apply{TTuneupRequest::Action::Apply, false, {L"showspeed"}, m.temp.Path()};
  std::ostringstream a;
  ASSERT_EQ(RunTuneup(apply, a, err), 0) << a.str();
  EXPECT_NE(a.str().find("ShowSpeed is now optimized"), std::string::npos) << a.str();
  EXPECT_EQ(m.Text(HKEY_CURRENT_USER_, L"Control Panel\\Desktop", L"MenuShowDelay"), L"0");

  // The request carries only the id and the folder, not the earlier value, so the revert has to
  // find the 250 by itself. It depends on the apply above having run on the same machine and
  // folder.
  TTuneupRequest revert{TTuneupRequest::Action::Revert, false, {L"ShowSpeed"}, m.temp.Path()};
  std::ostringstream r;
  ASSERT_EQ(RunTuneup(revert, r, err), 0) << r.str();
  EXPECT_EQ(m.Text(HKEY_CURRENT_USER_, L"Control Panel\\Desktop", L"MenuShowDelay"), L"250");   // not the default 400

  // An unknown id gives exit code 2, while an apply without administrator rights gives 1.
  TTuneupRequest unknown{TTuneupRequest::Action::Apply, false, {L"Nothing"}, m.temp.Path()};
  EXPECT_EQ(RunTuneup(unknown, r, err), 2);
  // Rights are withdrawn only now, since the apply and revert above had to succeed. The value must
  // still be 250 afterwards, not 0, so the refused apply has changed nothing.
  m.system->admin = false;
  EXPECT_EQ(RunTuneup(apply, r, err), 1);
  EXPECT_EQ(m.Text(HKEY_CURRENT_USER_, L"Control Panel\\Desktop", L"MenuShowDelay"), L"250");
}
