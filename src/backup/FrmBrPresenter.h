#pragma once
// The rules of the full backup window (caption "Backup And Restore"): its
// folder, caption and animation, the registry editor lock question, the
// worker's start, status line and progress, Cancel and the end message.
// The window renders State() after each command and shows State().dialog
// when it is not None (answering a question with OnUnlockAnswer).
// Thread use: the window thread only.
#include <cstdint>
#include <string>

#include "backup/BackupDialogs.h"
#include "shell/LangText.h"
#include "shell/Messenger.h"

namespace hw {

inline constexpr TText kTxtFrmBrCaption{L"Translation", L"Frm_Br.caption", L"Backup And Restore"};
inline constexpr TText kTxtFrmBrCancel{L"Translation", L"Frm_Br.btnCancel.caption", L"Cancel"};
inline constexpr TText kTxtRegBackup{L"Message", L"RegBackup", L"Backup the registry"};
inline constexpr TText kTxtRegRestore{L"Message", L"RegRestore", L"Restore the registry"};
inline constexpr TText kTxtRegeditorLocked{L"Message", L"RegeditorLocked",
                                           L"Your regeditor has been disabled, do you want to unlock the regeditor?"};
inline constexpr TText kTxtFailToUnlock{L"Message", L"failtounLock",
                                        L"Can not unlock your regeditor, may be you need more privilege."};
inline constexpr std::wstring_view kRegEditLockHelp = L"https://www.hivewarden.com/help/registry-editing-disabled.html";

struct TFrmBrState {
  std::wstring caption, title, cancelCaption;
  bool restoreAnimation = false;   // else the backup animation
  bool animating = false;
  bool timerRunning = false;       // the 200 ms one-shot timer
  bool busyCursor = false;
  std::wstring status;
  int progress = 0;
  bool closed = false;
  TDialogRequest dialog;
  std::wstring openUrl;            // the help article to open with the shell
};

class TFrm_brPresenter {
 public:
  // Set by the opener before FormShow.
  std::wstring path;
  std::wstring FileName;
  bool Bak = true;
  bool Act = true;

  // `window` receives the worker's messages.
  void FormShow(WindowHandle window, std::wstring_view programFolder);
  void OnTimer();
  void OnUnlockAnswer(bool yes);
  // 2024 (wParam 0): the worker ended; 3024 (wParam 3027): refresh.
  void OnNotice(std::uint32_t message, std::uintptr_t wParam);
  // Cancel and closing the window: the worker is marked terminated.
  void OnCancel();
  const TFrmBrState& State() const { return fState; }

 private:
  void StartWork();
  WindowHandle fWindow = 0;
  TFrmBrState fState;
};

}  // namespace hw
