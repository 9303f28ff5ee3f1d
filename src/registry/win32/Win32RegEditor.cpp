#include "registry/win32/Win32RegEditor.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace hw {
namespace {

using Wow64EnableFn = BOOLEAN(WINAPI*)(BOOLEAN);

Wow64EnableFn RedirectionSwitch() {
  return reinterpret_cast<Wow64EnableFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "Wow64EnableWow64FsRedirection")));
}

HWND StartEditor() {
  // A 32-bit process on 64-bit Windows must start the native editor.
  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  Wow64EnableFn sw = wow64 ? RedirectionSwitch() : nullptr;
  if (sw) sw(FALSE);
  SHELLEXECUTEINFOW sei{};
  sei.cbSize = sizeof sei;
  sei.fMask = SEE_MASK_NOCLOSEPROCESS;
  sei.lpVerb = L"open";
  sei.lpFile = L"regedit.exe";
  sei.nShow = SW_SHOWMAXIMIZED;
  const BOOL started = ShellExecuteExW(&sei);
  if (started && sei.hProcess) {
    WaitForInputIdle(sei.hProcess, INFINITE);
    CloseHandle(sei.hProcess);
  }
  if (sw) sw(TRUE);
  if (!started) return nullptr;
  // Idle for input does not always mean the main window exists yet (Wine
  // answers at once); give it a few seconds to appear.
  HWND editor = nullptr;
  for (int i = 0; i < 100 && !editor; ++i) {
    editor = FindWindowW(L"RegEdit_RegEdit", nullptr);
    if (!editor) Sleep(100);
  }
  return editor;
}

void KeyDown(HWND w, WPARAM vk) { SendMessageW(w, WM_KEYDOWN, vk, 0); }

// The first window of a class anywhere below the editor: some editors put
// their tree and list inside a pane window rather than directly below.
struct DescendantSearch {
  const wchar_t* cls;
  HWND found;
};

// A named CALLBACK function, not a lambda: 32-bit Windows calls it with
// the stdcall convention, which a lambda cannot convert to.
BOOL CALLBACK MatchDescendant(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<DescendantSearch*>(p);
  wchar_t name[64];
  if (GetClassNameW(w, name, 64) && lstrcmpiW(name, s->cls) == 0) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

HWND FindDescendant(HWND parent, const wchar_t* className) {
  DescendantSearch search{className, nullptr};
  EnumChildWindows(parent, MatchDescendant, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

bool Win32RegEditor::ShowKey(std::wstring_view keyPath, std::wstring_view valueName) {
  HWND editor = FindWindowW(L"RegEdit_RegEdit", nullptr);
  if (!editor) editor = StartEditor();
  if (!editor) return false;
  LockWindowUpdate(editor);
  ShowWindow(editor, SW_SHOWMAXIMIZED);
  SetForegroundWindow(editor);

  HWND tree = FindDescendant(editor, L"SysTreeView32");
  if (tree) {
    for (int i = 0; i < 20; ++i) KeyDown(tree, VK_LEFT);   // collapse to the top node
    Sleep(100);
    SetForegroundWindow(tree);
    SetFocus(tree);
    for (wchar_t c : keyPath) {
      if (c == L'\\') {
        KeyDown(tree, VK_RIGHT);   // opens the node reached so far
        Sleep(100);
      } else {
        SendMessageW(tree, WM_CHAR, c, 0);   // type-ahead selects the child
      }
    }
  }
  HWND list = FindDescendant(editor, L"SysListView32");
  if (list) {
    SetForegroundWindow(list);
    SetFocus(list);
    Sleep(100);
    KeyDown(list, VK_HOME);
    for (wchar_t c : valueName) {
      const wchar_t up = (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
      SendMessageW(list, WM_CHAR, up, 0);
    }
  }
  LockWindowUpdate(nullptr);
  return true;
}

}  // namespace hw
