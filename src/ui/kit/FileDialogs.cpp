/*
 * Both dialogs run the same way: a local zeroed buffer receives the path, DialogFields fills the
 * shared settings, and the buffer comes back as a string. An empty result covers a failed call as
 * well as a cancel.
 */
#include "ui/kit/FileDialogs.h"

#include <commdlg.h>

namespace hw::ui {
namespace {

// The fields both dialogs share; `file` holds MAX_PATH characters.
OPENFILENAMEW DialogFields(HWND owner, const wchar_t* filter, wchar_t* file, DWORD flags) {
  // The structure only points at `file`, so the caller's buffer must outlive the dialog call.
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = flags | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  return ofn;
}

}  // namespace

std::wstring AskSaveFile(HWND owner, const wchar_t* filter, const wchar_t* extension, const std::wstring& suggested) {
  wchar_t file[MAX_PATH] = {};
  // Copies at most 259 characters, so the zeroed last one still ends the string.
  suggested.copy(file, MAX_PATH - 1);
  OPENFILENAMEW ofn = DialogFields(owner, filter, file, OFN_OVERWRITEPROMPT);
  ofn.lpstrDefExt = extension;
  return GetSaveFileNameW(&ofn) ? std::wstring(file) : std::wstring();
}

std::wstring AskOpenFile(HWND owner, const wchar_t* filter) {
  wchar_t file[MAX_PATH] = {};
  OPENFILENAMEW ofn = DialogFields(owner, filter, file, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  return GetOpenFileNameW(&ofn) ? std::wstring(file) : std::wstring();
}

}  // namespace hw::ui
