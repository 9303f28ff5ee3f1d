#pragma once
// The interactive main window. For now only its frame: caption, class name
// (found by a second start) and the answer to 1321; the pages come later.
#include <windows.h>

namespace hw {

class TFrmHWD {
 public:
  // Window property counting the 1321 requests received, for diagnostics.
  static constexpr const wchar_t* kActivationsProperty = L"HivewardenActivations";

  bool Create(HINSTANCE instance, int showCommand);
  HWND Handle() const { return fHandle; }

 private:
  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  void ComeForward();

  HWND fHandle = nullptr;
};

}  // namespace hw
