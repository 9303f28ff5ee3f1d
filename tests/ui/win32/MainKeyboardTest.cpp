// The main window without a mouse, keys sent as the keyboard sends them and
// taken through the program's message loop: Tab walks the top buttons in
// their order, Alt and a marked letter presses one, Enter and Space press
// the focused button, Esc leaves the window open.
#include <windows.h>

#include <set>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "frontend/AccessKeys.h"
#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/IniFile.h"
#include "shell/Language.h"
#include "ui/ProgramInfo.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Modal.h"
#include "ui/uMain.h"

namespace {

class MainKeyboard : public testing::Test {
 protected:
  void SetUp() override {
    hwtest::UseRealWindows();
    hw::TConfig probe(hw::ui::ProgramEnvironment());
    hw::FileSystem().DeleteFile(probe.ConfigFile);
    hw::Languages().Reset();
    hw::TMemIniFile ini;
    ini.WriteInteger(L"General", L"CheckNewVer", 3);
    ASSERT_TRUE(ini.SaveToFile(probe.ConfigFile));
    form = std::make_unique<hw::TFrmHWD>();
    ASSERT_TRUE(form->Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL, {L"test"}));
    SetForegroundWindow(form->Handle());
    hwtest::Pump(300);
  }
  void TearDown() override {
    if (form && form->Handle()) SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    form.reset();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
  }
  // A key press to the focused control, as the keyboard driver queues it.
  void Key(UINT vk, bool alt = false, wchar_t ch = 0) {
    HWND to = GetFocus() ? GetFocus() : form->Handle();
    const LPARAM altBit = alt ? (1 << 29) : 0;
    PostMessageW(to, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1 | altBit);
    if (ch) PostMessageW(to, alt ? WM_SYSCHAR : WM_CHAR, ch, 1 | altBit);
    PostMessageW(to, alt ? WM_SYSKEYUP : WM_KEYUP, vk, 1 | altBit | (1u << 30) | (1u << 31));
    // The program's own loop, which gives keys to the dialog manager first.
    bool done = false;
    hwtest::AfterDelay(250, [&] { done = true; });
    hw::ui::RunMessageLoop(&done);
  }
  int Page() { return form->Presenter().State().Page; }
  std::unique_ptr<hw::TFrmHWD> form;
};

TEST_F(MainKeyboard, TabWalksTheTopButtonsInOrder) {
  SetFocus(form->PageButton(1));
  std::vector<std::wstring> order{hw::ui::ControlName(GetFocus())};
  for (int i = 0; i < 4; ++i) {
    Key(VK_TAB);
    order.push_back(hw::ui::ControlName(GetFocus()));
  }
  EXPECT_EQ(order, (std::vector<std::wstring>{L"btnregclean", L"btnadv", L"btnsilm", L"BtnMsg", L"pmsys"}));
}

TEST_F(MainKeyboard, AccessKeysEnterSpaceAndEsc) {
  // Each top button shows a marked letter, all different.
  std::set<wchar_t> keys;
  for (int page = 1; page <= 3; ++page) {
    const std::wstring text = hwtest::WindowText(form->PageButton(page));
    const auto amp = text.find(L'&');
    ASSERT_NE(amp, std::wstring::npos) << page;
    keys.insert(static_cast<wchar_t>(towupper(text[amp + 1])));
  }
  EXPECT_EQ(keys.size(), 3u);

  const std::wstring tuneup = hwtest::WindowText(form->PageButton(2));
  const wchar_t letter = static_cast<wchar_t>(towlower(tuneup[tuneup.find(L'&') + 1]));
  SetFocus(form->PageButton(1));
  Key(static_cast<UINT>(towupper(letter)), true, letter);
  EXPECT_EQ(Page(), 2) << "Alt+" << static_cast<char>(letter);

  SetFocus(form->PageButton(3));
  Key(VK_RETURN);
  EXPECT_EQ(Page(), 3) << "Enter on the focused button";
  SetFocus(form->PageButton(1));
  Key(VK_SPACE, false, L' ');
  EXPECT_EQ(Page(), 1) << "Space on the focused button";

  Key(VK_ESCAPE);
  EXPECT_TRUE(IsWindowVisible(form->Handle())) << "Esc closed the main window";
}

}  // namespace
