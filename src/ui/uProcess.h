#pragma once
// The defragmenter's analysis window TFrmProcess (caption "Defragment") and
// the grey snapshot of the screen TFrmFullSceen shown behind it. The window
// owns the engine through TProcessPresenter: it starts the analysis when
// first shown, shows the progress from the engine's notices (2025, sent to
// it from the worker and handled here on the window thread) and closes
// itself when the analysis ends, after 20 minutes, or when the user closes
// it (which stops the analysis after the hive at hand). It is kept after
// that: the page's compaction runs through it.
// Window thread only.
#include <windows.h>

#include <memory>

#include "defrag/ProcessPresenter.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Modal.h"

namespace hw {

inline constexpr wchar_t kProcessWindowClass[] = L"TFrmProcess";
inline constexpr wchar_t kFullScreenWindowClass[] = L"TFrmFullSceen";

class TFrmProcess : public ui::TModalWindow {
 public:
  bool Create(HWND owner);
  TProcessPresenter& Presenter() { return *fPresenter; }
  // The page's Defrag: the compaction runs now, on this thread; `page` hears 2025/1126 at its end.
  void StartDefrag(HWND page);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void LayoutControls() override;
  void DpiChanged() override;
  void Shown() override;

 private:
  void Render();
  void Cancel();

  std::unique_ptr<TProcessPresenter> fPresenter;
  ui::TFonts fFonts;
  HWND fAnimation = nullptr, fWait = nullptr, fInfo = nullptr, fBar = nullptr;
};

// A borderless, topmost picture of the primary screen in grey, drawn once
// when it is created.
class TFrmFullSceen : public ui::TWindow {
 public:
  ~TFrmFullSceen() override;
  bool Create();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HBITMAP fBitmap = nullptr;
  int fWidth = 0, fHeight = 0;
};

}  // namespace hw
