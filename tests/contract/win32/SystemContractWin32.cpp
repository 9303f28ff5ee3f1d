/*
 * Runs the system contract on the real Win32 adapter. Each test gets its own folder under the
 * user's temporary path, and cleanup removes that folder and the environment variables again.
 */
#include <windows.h>

#include <atomic>

#include "../SystemContract.h"
#include "shell/win32/Win32System.h"

namespace hw::contract {
namespace {

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      // A read-only file cannot be deleted, and makeFile can set that attribute, so it is cleared
      // first.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(child);
      else DeleteFileW(child.c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  // Works only on an empty folder, hence the children go first and the search handle is closed
  // before this call.
  RemoveDirectoryW(path.c_str());
}

SystemWorld RealWorld() {
  static std::atomic<int> counter{0};
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  SystemWorld w;
  w.port = std::make_shared<Win32System>();
  // GetTempPathW ends its path with a backslash. Process id and counter keep parallel runs and
  // successive tests apart.
  w.scratch = std::wstring(temp) + L"hw-contract-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++counter);
  CreateDirectoryW(w.scratch.c_str(), nullptr);
  w.makeFile = [](const std::wstring& p, std::uint32_t a) {
    HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    SetFileAttributesW(p.c_str(), a);
  };
  w.makeFolder = [](const std::wstring& p) { CreateDirectoryW(p.c_str(), nullptr); };
  w.setEnv = [](const std::wstring& n, const std::wstring& v) { SetEnvironmentVariableW(n.c_str(), v.c_str()); };
  const std::wstring scratch = w.scratch;
  w.cleanup = [scratch] {
    RemoveTree(scratch);
    // Environment variables belong to the process and would otherwise be seen by the next test.
    SetEnvironmentVariableW(L"HW_CONTRACT_X", nullptr);
    SetEnvironmentVariableW(L"HW_CONTRACT_LONG", nullptr);
  };
  return w;
}

INSTANTIATE_TEST_SUITE_P(Win32, SystemContract, testing::Values(SystemWorldMaker{"Win32", RealWorld}), WorldName);

}  // namespace
}  // namespace hw::contract
