// The one-click shortcut through the real shell link object: made on the
// prefix's desktop (a private home folder), read back with its target,
// arguments, working folder and icon, and left alone the second time.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "schedule/OneClickShortcut.h"
#include "shell/win32/InstallWin32.h"

using namespace hw;

namespace {

// Keeps the trailing backslash, so a file name can be appended directly: C:\t\a.exe gives C:\t\.
// Without a backslash in the path, npos + 1 wraps to 0 and the result is empty.
std::wstring ProgramFolder() {
  wchar_t buf[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf);
  return p.substr(0, p.find_last_of(L'\\') + 1);
}

TEST(OneClickShortcutWin32, CreatedWithTargetArgumentsAndIcon) {
  InstallWin32Adapters();
  const std::wstring link = OneClickShortcutFile();
  ASSERT_FALSE(link.empty());
  // Must come before anything is made: the end of the test deletes the link, which would otherwise
  // be the user's own.
  if (GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "a shortcut of the user's is there";
  const std::wstring folder = ProgramFolder();
  const std::wstring exe = folder + L"hivewarden.exe", icon = folder + kOneClickIconName;
  const bool hadIcon = GetFileAttributesW(icon.c_str()) != INVALID_FILE_ATTRIBUTES;
  // The test compares just the icon's path and index, so a copy of an existing file serves. TRUE
  // refuses to overwrite, and hadIcon limits the later delete to this copy.
  if (!hadIcon) ASSERT_TRUE(CopyFileW((folder + L"test_automode.exe").c_str(), icon.c_str(), TRUE));

  EXPECT_EQ(CreateOneClickShortcut(exe), TOneClickResult::Created);
  EXPECT_TRUE(OneClickShortcutExists());

  // The shell link object needs COM on this thread; both interfaces are released before
  // CoUninitialize.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* shell = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void**>(&shell))));
  IPersistFile* file = nullptr;
  ASSERT_TRUE(SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
  ASSERT_TRUE(SUCCEEDED(file->Load(link.c_str(), STGM_READ)));
  wchar_t text[MAX_PATH] = {};
  // Starts at -1 so that a call leaving it untouched cannot pass the check for 0.
  int index = -1;
  shell->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
  EXPECT_EQ(_wcsicmp(text, exe.c_str()), 0) << "target";
  shell->GetArguments(text, MAX_PATH);
  EXPECT_STREQ(text, L"-a");
  shell->GetWorkingDirectory(text, MAX_PATH);
  // The link holds the folder without its final backslash, hence the shortened string; case is
  // ignored, as Windows paths do.
  EXPECT_EQ(_wcsicmp(text, folder.substr(0, folder.size() - 1).c_str()), 0) << "working folder";
  shell->GetIconLocation(text, MAX_PATH, &index);
  EXPECT_EQ(_wcsicmp(text, icon.c_str()), 0) << "icon";
  EXPECT_EQ(index, 0);
  file->Release();
  shell->Release();
  CoUninitialize();

  // The user's shortcut, once there, is never replaced.
  EXPECT_EQ(CreateOneClickShortcut(folder + L"other.exe"), TOneClickResult::AlreadyThere);

  DeleteFileW(link.c_str());
  if (!hadIcon) DeleteFileW(icon.c_str());
}

}  // namespace
