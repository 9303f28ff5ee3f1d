#include "ui/ProgramInfo.h"

#include <string>
#include <vector>

namespace hw::ui {

TConfigEnvironment ProgramEnvironment() {
  TConfigEnvironment env;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  env.ProgramFolder = path.substr(0, path.find_last_of(L'\\') + 1);
  env.Version = {11, 0, 0, 0};
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size) {
    std::vector<unsigned char> data(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    if (GetFileVersionInfoW(path.c_str(), 0, size, data.data()) &&
        VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &len) && info && len >= sizeof *info) {
      env.Version = {HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS), HIWORD(info->dwFileVersionLS),
                     LOWORD(info->dwFileVersionLS)};
    }
  }
  return env;
}

HICON ProgramIcon(int size) {
  auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
  return icon ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

}  // namespace hw::ui
