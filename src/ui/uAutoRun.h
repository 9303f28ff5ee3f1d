#pragma once
// The unattended form started with "-a". It stays hidden; the scan, clean
// and notice it runs come later. Closing it ends the program.
#include <windows.h>

namespace hw {

class TFrmAutoRun {
 public:
  bool Create(HINSTANCE instance);
  HWND Handle() const { return fHandle; }

 private:
  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND fHandle = nullptr;
};

}  // namespace hw
