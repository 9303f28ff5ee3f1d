/*
 * Checks the decisions made at program start: how the command line is split, whether it asks for
 * unattended mode, and whether another instance is already running. The fake system supplies
 * mutexes and windows and records window switches and posted messages, so a test arranges these,
 * calls DecideStartMode and reads the records.
 */
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "shell/Startup.h"

namespace hw {
namespace {

using Startup = ShellTest;
using Args = std::vector<std::wstring>;

TEST_F(Startup, SplitsCommandLines) {
  // Outside the folder cases, backslashes matter just before a quote: three and a quote give one
  // backslash and a literal quote. Quotes may open inside a word, so x"y z" is one argument, and
  // an empty line still gives one empty argument.
  struct Case {
    const wchar_t* line;
    Args args;
  } cases[] = {
      {L"hw.exe", {L"hw.exe"}},
      {L"\"C:\\Program Files\\hw.exe\" -a  all", {L"C:\\Program Files\\hw.exe", L"-a", L"all"}},
      {L"C:\\hw.exe \"two words\" x\"y z\"", {L"C:\\hw.exe", L"two words", L"xy z"}},
      {L"hw.exe a\\\\\\\"b c\\d \"e\\\\\"", {L"hw.exe", L"a\\\"b", L"c\\d", L"e\\"}},
      {L"hw.exe \"\" \t-A", {L"hw.exe", L"", L"-A"}},
      // A quoted folder ending in a backslash keeps the next argument apart.
      {L"hw.exe \"C:\\dir\\\" -a", {L"hw.exe", L"C:\\dir\\", L"-a"}},
      {L"hw.exe \"C:\\dir\\\"", {L"hw.exe", L"C:\\dir\\"}},
      {L"hw.exe \"say \\\"hi\\\" now\"", {L"hw.exe", L"say \"hi\" now"}},
      {L"", {L""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << testing::PrintToString(std::wstring(c.line));
}

TEST_F(Startup, UnattendedOnlyForAOrDashA) {
  struct Case {
    Args args;
    bool unattended;
  } cases[] = {
      {{L"hw.exe"}, false},       {{L"hw.exe", L"-a"}, true},   {{L"hw.exe", L"-A"}, true},
      {{L"hw.exe", L"a"}, true},  {{L"hw.exe", L"A"}, true},    {{L"hw.exe", L"/a"}, false},
      {{L"hw.exe", L"--a"}, false}, {{L"hw.exe", L"-all"}, false}, {{L"hw.exe", L"up", L"-a", L"-all"}, true},
      {{L"a"}, true},             // argument 0 counts too
  };
  for (const auto& c : cases) EXPECT_EQ(IsUnattendedCommandLine(c.args), c.unattended) << testing::PrintToString(c.args);
}

TEST_F(Startup, FirstInstanceChoosesItsForm) {
  EXPECT_EQ(DecideStartMode({L"hw.exe"}), StartMode::Interactive);
  ASSERT_EQ(fake->mutexes, Args{kInstanceMutexName});
  // The first call left its mutex in the old fake, so a second start there would count as a second
  // instance.
  auto second = std::make_shared<FakeSystem>();
  SetSystem(second);
  EXPECT_EQ(DecideStartMode({L"hw.exe", L"-a"}), StartMode::Unattended);
}

TEST_F(Startup, SecondInstanceActivatesTheRunningWindow) {
  fake->mutexes.push_back(kInstanceMutexName);
  fake->windows[L"TFRMHWD"] = 0x1234;
  // A running instance takes precedence over -a, so no second unattended run starts.
  EXPECT_EQ(DecideStartMode({L"hw.exe", L"-a"}), StartMode::SecondInstance);
  EXPECT_EQ(fake->switchedTo, std::vector<std::uintptr_t>{0x1234});
  ASSERT_EQ(fake->posted.size(), 1u);
  EXPECT_EQ(fake->posted[0].window, 0x1234u);
  EXPECT_EQ(fake->posted[0].message, 1321u);
  EXPECT_EQ(fake->posted[0].wParam, 1u);
  EXPECT_EQ(fake->posted[0].lParam, 1);
}

TEST_F(Startup, SecondInstanceBesideUnattendedModeEndsQuietly) {
  fake->mutexes.push_back(kInstanceMutexName);
  fake->windows[L"TFRMAUTORUN"] = 0x99;   // only the unattended form runs
  EXPECT_EQ(DecideStartMode({L"hw.exe"}), StartMode::SecondInstance);
  // The unattended form is not a window to bring forward, so nothing is switched to and no message
  // is posted.
  EXPECT_TRUE(fake->switchedTo.empty());
  EXPECT_TRUE(fake->posted.empty());
}

}  // namespace
}  // namespace hw
