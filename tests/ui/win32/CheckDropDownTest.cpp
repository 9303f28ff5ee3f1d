// The drop-down with check marks on a real window: the list opens as a
// menu under the button with the marks set, a choice flips one mark and
// reopens the list, Esc closes it, and the owner can keep the last mark.
#include <windows.h>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "ui/kit/CheckDropDown.h"
#include "ui/kit/Window.h"

namespace {

class TDropHost : public hw::ui::TWindow {
 public:
  bool Make() {
    RegisterWindowClass(L"HwDropHost");
    if (!CreateWindowFor(WS_EX_CONTROLPARENT, L"HwDropHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 360,
                         200, nullptr))
      return false;
    drop.Create(fHandle, 7, L"cbdays");
    MoveWindow(drop.Handle(), 20, 20, 260, 28, TRUE);
    return true;
  }
  hw::ui::TCheckDropDown drop;

 protected:
  LRESULT HandleMessage(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_COMMAND && drop.HandleCommand(w, l)) return 0;
    return TWindow::HandleMessage(m, w, l);
  }
};

// The open menu's item states, read through the menu window.
std::vector<bool> MenuMarks(HWND menuWindow) {
  std::vector<bool> out;
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, 0x01E1 /* MN_GETHMENU */, 0, 0));
  for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) out.push_back(GetMenuState(menu, i, MF_BYPOSITION) & MF_CHECKED);
  return out;
}

TEST(CheckDropDown, ListOpensWithMarksAndChoicesFlipThem) {
  hwtest::UseRealWindows();
  TDropHost host;
  ASSERT_TRUE(host.Make());
  host.drop.SetItems({L"Sunday", L"Monday", L"Tuesday"});
  host.drop.SetChecked(1, true);
  EXPECT_EQ(hwtest::WindowText(host.drop.Handle()).rfind(L"Monday", 0), 0u);

  // First opening: Monday ticked; choose the first item (Sunday) with the
  // keyboard; the list comes back with both ticked; Esc ends it.
  std::vector<std::vector<bool>> seen;
  int opened = 0;
  std::function<void(HWND)> onMenu = [&](HWND menuWindow) {
    seen.push_back(MenuMarks(menuWindow));
    if (++opened == 1) {
      PostMessageW(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
      PostMessageW(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
      hwtest::AfterDelay(400, [&] { hwtest::WhenWindowAppears(L"#32768", onMenu); });
    } else {
      PostMessageW(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
      hwtest::AfterDelay(300, [] { EndMenu(); });   // in case the key went elsewhere
    }
  };
  hwtest::WhenWindowAppears(L"#32768", onMenu);
  SendMessageW(host.drop.Handle(), BM_CLICK, 0, 0);
  ASSERT_GE(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::vector<bool>{false, true, false}));
  ASSERT_EQ(seen.size(), 2u) << "the list did not open again after a choice";
  EXPECT_EQ(seen[1], (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(host.drop.Checked(0));
  EXPECT_EQ(hwtest::WindowText(host.drop.Handle()).rfind(L"Sunday, Monday", 0), 0u);
}

TEST(CheckDropDown, OwnerKeepsTheLastMark) {
  hwtest::UseRealWindows();
  TDropHost host;
  ASSERT_TRUE(host.Make());
  host.drop.SetItems({L"Sunday", L"Monday"});
  host.drop.SetChecked(0, true);
  int changes = 0;
  host.drop.OnChanging = [&](std::size_t, bool checked) {
    int ticked = 0;
    for (std::size_t i = 0; i < host.drop.Count(); ++i) ticked += host.drop.Checked(i);
    return checked || ticked > 1;
  };
  host.drop.OnChange = [&] { ++changes; };
  EXPECT_FALSE(host.drop.Toggle(0));
  EXPECT_TRUE(host.drop.Checked(0));
  EXPECT_TRUE(host.drop.Toggle(1));
  EXPECT_TRUE(host.drop.Toggle(0));
  EXPECT_FALSE(host.drop.Checked(0));
  EXPECT_EQ(changes, 2);
}

}  // namespace
