// Drives the registry editor under Wine: a path that does not open is
// refused; otherwise the editor is started, its tree found and the path
// typed. Where the tree ends is not read back (as the jump itself does not).
#include <gtest/gtest.h>
#include <windows.h>

#include "registry/RegEditorPort.h"
#include "registry/RegPaths.h"
#include "registry/win32/Win32RegEditor.h"
#include "registry/win32/Win32Registry.h"

namespace hw::test {
namespace {

TEST(RegEditJump, OpensTheEditorAtAKey) {
  auto previous = RegistryShared();
  SetRegistry(std::make_shared<Win32Registry>());
  SetRegEditor(std::make_shared<Win32RegEditor>());
  EXPECT_FALSE(JumpToRegEdit(L"HKEY_CURRENT_USER\\Software\\NoSuchKeyAnywhere", L""));
  EXPECT_EQ(RootOfPath(L"HKEY_CURRENT_USER\\Software\\Wine"), 2);
  EXPECT_TRUE(JumpToRegEdit(L"HKEY_CURRENT_USER\\Software\\Wine", L""));
  HWND editor = FindWindowW(L"RegEdit_RegEdit", nullptr);
  ASSERT_NE(editor, nullptr);
  HWND pane = FindWindowExW(editor, nullptr, nullptr, nullptr);
  HWND tree = nullptr;
  for (HWND w = pane; w && !tree; w = GetWindow(w, GW_HWNDNEXT)) {
    tree = FindWindowExW(w, nullptr, L"SysTreeView32", nullptr);
  }
  ASSERT_NE(tree, nullptr);
  PostMessageW(editor, WM_CLOSE, 0, 0);
  SetRegEditor(nullptr);
  SetRegistry(previous);
}

}  // namespace
}  // namespace hw::test
