// The shell utilities on the real Windows API (run under Wine).
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <windows.h>
#include <objbase.h>

#include "common/win32/LocalHttpServer.h"
#include "registry/MemoryRegistry.h"
#include "shell/FakeSystem.h"
#include "shell/FileUtils.h"
#include "shell/Folders.h"
#include "shell/Http.h"
#include "shell/HttpPort.h"
#include "shell/Processes.h"
#include "shell/SystemFlags.h"
#include "shell/SystemMessage.h"
#include "shell/WinVersion.h"
#include "shell/win32/InstallWin32.h"
#include "shell/win32/Win32Http.h"
#include "shell/win32/Win32System.h"

namespace hw {
namespace {

class OnWindows : public testing::Test {
 protected:
  void SetUp() override {
    InstallWin32Adapters();
    PrepareProgramValues();
  }
  void TearDown() override {
    SetSystem(std::make_shared<FakeSystem>());
    SetHttp(std::make_shared<FakeHttp>());
    SetRegistry(std::make_shared<MemoryRegistry>());
    SetDebugSink(nullptr);
    SetSystemMessageSource(nullptr);
    SetFlags(SystemFlags{});
  }
};

TEST_F(OnWindows, ProgramValuesAreFilled) {
  // Both builds run on 64-bit Windows (a WoW64 prefix): the 64-bit one is
  // never redirected, the 32-bit one runs under WOW64 on x64.
  EXPECT_TRUE(Flags().isWin64);
  EXPECT_EQ(Flags().fileRedirection, sizeof(void*) == 4);
  EXPECT_TRUE(Flags().isAdmin);            // Wine's token is an elevated administrator
  EXPECT_GE(Flags().major, 5u);
  EXPECT_NE(GetWinVersion(), osAll);
  EXPECT_FALSE(GetWinVersionText().empty());

  const ProgramFolders& f = Folders();
  for (const std::wstring* path : {&f.programFiles, &f.commonFiles, &f.programFiles64, &f.commonFiles64,
                                   &f.userProfile, &f.appData, &f.commonDocuments}) {
    ASSERT_GE(path->size(), 4u);
    EXPECT_EQ(path->substr(1, 2), L":\\") << *path;
    EXPECT_EQ(path->back(), L'\\') << *path;
  }
  bool hasPath = false;
  for (const auto& [name, value] : StartupEnvironment()) hasPath |= name == L"PATH" || name == L"Path";
  EXPECT_TRUE(hasPath);
}

TEST_F(OnWindows, FoldersAndEnvironment) {
  const std::wstring windows = GetWindowsFolder();
  EXPECT_EQ(windows.back(), L'\\');
  EXPECT_EQ(ExpandEnvText(L"%SystemRoot%\\"), windows);
  EXPECT_EQ(GetTempFolder().back(), L'\\');
  EXPECT_EQ(GetKnownFolder(L"{F38BF404-1D43-42F2-9305-67DE0B28FC23}") + L"\\", windows);   // FOLDERID_Windows
  EXPECT_EQ(GetKnownFolder(L"{00000000-0000-0000-0000-000000000001}"), L"");
  EXPECT_FALSE(GetDesktopFolder().empty());
  EXPECT_EQ(GetSpecialFolder(0, kCsidlLocalAppDataCreate), ExpandEnvText(L"%USERPROFILE%\\AppData\\LocalLow"));
  EXPECT_GT(GetPhysicalMemoryMiB(), 0u);
  EXPECT_NE(SystemMessage(5).find(L"ccess"), std::wstring::npos) << SystemMessage(5);   // the system's own text
}

// Shortcuts are left out here: saving a shell link under Wine starts its
// menu builder and costs some twenty seconds per run.
TEST_F(OnWindows, ForcedDeletionSizeAndUse) {
  const std::wstring folder = GetTempFolder() + L"hw-shell-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring file = folder + L"\\data.bin";
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(h, "0123456789", 10, &written, nullptr);
  EXPECT_TRUE(IsFileInUse(file));   // our handle shares nothing
  CloseHandle(h);
  EXPECT_FALSE(IsFileInUse(file));
  EXPECT_EQ(GetFileSize64(file), 10u);
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(DeleteFileForced(file));
  EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(DeleteFileForced(file));   // already gone

  EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
}

class HttpOnWindows : public OnWindows {
 protected:
  void SetUp() override {
    OnWindows::SetUp();
    ASSERT_TRUE(server.Running());
    SetDebugSink([this](std::wstring_view t) { debug.emplace_back(t); });
  }
  test::LocalHttpServer server;
  std::vector<std::wstring> debug;
};

TEST_F(HttpOnWindows, GetDecodesUtf8) {
  const std::wstring expected = L"gr\u00fc\u00dfe \u20ac \u4e2d";
  EXPECT_EQ(HttpGetText(server.Url("/text")), expected);
  EXPECT_EQ(HttpGetText(server.Url("/charset")), L"utf-8");
  EXPECT_EQ(WinInetGetText(server.Url("/text")), expected);
  EXPECT_EQ(WinInetGetText(server.Url("/charset")), L"utf-8");
  const auto stream = HttpGetStream(server.Url("/text"));
  ASSERT_TRUE(stream.has_value());
  EXPECT_EQ(std::string(stream->begin(), stream->end()), test::LocalHttpServer::kText);
}

TEST_F(HttpOnWindows, PostSendsAnEncodedForm) {
  EXPECT_EQ(HttpPostForm(server.Url("/echo"), {L"name=J\u00fcrg & Co", L"rate=5", L"mail=a@b.c"}),
            L"application/x-www-form-urlencoded|name=J%C3%BCrg+%26+Co&rate=5&mail=a%40b.c");
}

TEST_F(HttpOnWindows, TimeOutAndRefusedConnection) {
  EXPECT_EQ(HttpGetText(server.Url("/slow"), 300), L"");
  EXPECT_FALSE(server.SlowAnswered());   // the client gave up while the server still held the request
  HttpRequest request;
  request.url = server.Url("/slow");
  request.timeoutMs = 300;
  HttpResponse response;
  EXPECT_FALSE(Win32Http().Send(request, response));
  // ERROR_WINHTTP_TIMEOUT on Windows; Wine passes the socket's WSAETIMEDOUT through.
  EXPECT_TRUE(response.error == 12002u || response.error == 10060u) << response.error;

  const std::wstring refused = L"http://127.0.0.1:" + std::to_wstring(test::LocalHttpServer::ClosedPort()) + L"/x";
  EXPECT_EQ(HttpGetText(refused), L"");
  EXPECT_FALSE(HttpGetStream(refused).has_value());
  EXPECT_EQ(HttpPostForm(refused, {L"a=b"}), L"");
  EXPECT_EQ(WinInetGetText(refused), L"");
  ASSERT_EQ(debug.size(), 2u);   // the two text fetches; the form post fails silently
  EXPECT_EQ(debug[1].rfind(refused + L" ", 0), 0u) << debug[1];
}

// A worker prepared by the system port is inside a COM apartment until it
// ends; file queries never leave the thread's error mode changed.
TEST(Win32SystemThreads, WorkerApartmentAndQuietFileQueries) {
  Win32System sys;
  HRESULT again = E_FAIL, afterEnd = E_FAIL;
  std::thread worker([&] {
    sys.BeginWorkerThread();
    again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);   // S_FALSE: already initialised
    if (SUCCEEDED(again)) CoUninitialize();
    sys.EndWorkerThread();
    afterEnd = CoInitializeEx(nullptr, COINIT_MULTITHREADED);    // S_OK: the apartment was left
    if (SUCCEEDED(afterEnd)) CoUninitialize();
  });
  worker.join();
  EXPECT_EQ(again, S_FALSE);
  EXPECT_EQ(afterEnd, S_OK);

  const DWORD before = GetThreadErrorMode();
  std::uint32_t error = 0;
  EXPECT_EQ(sys.FileAttributes(L"Q:\\Tools\\usbtool.exe", &error), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(error, 0u);
  std::uint64_t size = 0;
  EXPECT_FALSE(sys.FindFileSize(L"Q:\\Tools\\usbtool.exe", size));
  EXPECT_EQ(GetThreadErrorMode(), before);
}

// The system's code page and GUID generator, as the report and the
// installation identifier use them.
TEST(Win32SystemText, AnsiCodePageAndGuids) {
  Win32System sys;
  EXPECT_EQ(sys.FromAnsiCodePage(sys.ToAnsiCodePage(L"Software\\Acme")), L"Software\\Acme");
  EXPECT_EQ(sys.ToAnsiCodePage(L"\u4e2d"), sys.AnsiCodePage() == 936 ? "\xd6\xd0" : "?");
  const std::wstring a = sys.CreateGuid(), b = sys.CreateGuid();
  EXPECT_EQ(a.size(), 38u);
  EXPECT_EQ(a.front(), L'{');
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace hw
