// When the one-click desktop shortcut is made: the rules over the fake
// system (the real shell link is checked under Wine in win32/).
#include <gtest/gtest.h>

#include "schedule/OneClickShortcut.h"
#include "shell/FakeSystem.h"
#include "shell/Text.h"

using namespace hw;

namespace {

// Each case starts from a fresh fake system built from its three flags, so nothing carries over
// from the case before. One call is then checked three ways: its result, the links recorded, and
// what OneClickShortcutExists says afterwards.
TEST(OneClickShortcut, CreatedOnlyWithItsIconAndNeverTwice) {
  struct Case {
    const char* name;
    bool desktop, icon, linkThere;
    TOneClickResult want;
  };
  const Case cases[] = {
      {"all in place", true, true, false, TOneClickResult::Created},
      {"no icon file beside the program", true, false, false, TOneClickResult::NoIcon},
      {"a shortcut of the user's is kept", true, true, true, TOneClickResult::AlreadyThere},
      {"no desktop folder", false, true, false, TOneClickResult::NoDesktop},
  };
  for (const Case& c : cases) {
    auto sys = std::make_shared<FakeSystem>();
    SetSystem(sys);
    if (c.desktop) sys->specialFolders[kCsidlDesktop] = L"C:\\Users\\alice\\Desktop";
    if (c.icon) sys->AddFile(L"C:\\Program Files\\Hivewarden\\1c.ico");
    if (c.linkThere) sys->AddFile(L"C:\\Users\\alice\\Desktop\\Clean Registry - 1 Click.lnk");
    EXPECT_EQ(CreateOneClickShortcut(L"C:\\Program Files\\Hivewarden\\hivewarden.exe"), c.want) << c.name;
    // The result alone is not enough: a refusal that still wrote a link would fail here, as the
    // list must then be empty.
    const std::vector<std::wstring> made =
        c.want == TOneClickResult::Created ? std::vector<std::wstring>{L"C:\\Users\\alice\\Desktop\\Clean Registry - 1 Click.lnk"}
                                           : std::vector<std::wstring>{};
    EXPECT_EQ(sys->shortcuts, made) << c.name;
    // True in the third case too, where the planted link counts though nothing was made; false in
    // the last, which has no desktop.
    EXPECT_EQ(OneClickShortcutExists(), c.desktop && (c.linkThere || c.want == TOneClickResult::Created)) << c.name;
  }
  SetSystem(nullptr);
}

}  // namespace
