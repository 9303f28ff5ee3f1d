#include "ui/kit/FileDialogs.h"

#include <commdlg.h>

namespace hw::ui {

std::wstring AskSaveFile(HWND owner, const wchar_t* filter, const wchar_t* extension, const std::wstring& suggested) {
  wchar_t file[MAX_PATH] = {};
  suggested.copy(file, MAX_PATH - 1);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrDefExt = extension;
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  return GetSaveFileNameW(&ofn) ? std::wstring(file) : std::wstring();
}

std::wstring AskOpenFile(HWND owner, const wchar_t* filter) {
  wchar_t file[MAX_PATH] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  return GetOpenFileNameW(&ofn) ? std::wstring(file) : std::wstring();
}

}  // namespace hw::ui
