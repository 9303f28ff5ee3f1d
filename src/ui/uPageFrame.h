#pragma once
// The frame a page of the main window sits in: until the cleaner, tuneup
// and defragmenter pages arrive, it shows the page's title and its line of
// explanation. A page derives from it and makes its own controls instead.
// Window thread only.
#include <windows.h>

#include <string>

#include "shell/LangText.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Fonts.h"

namespace hw {

class TPageFrame : public ui::TPanel {
 public:
  // `windowName` and `infoName` find the explanation's text in the language
  // file (window + "." + name + ".caption").
  // A page may also replace Create when it makes its frame differently.
  virtual bool Create(HWND parent, const wchar_t* windowName, const TText& title, const wchar_t* infoName,
                      const TText& info);
  // Pages of their own override these; the main window calls them on every frame.
  virtual void Retranslate();
  virtual void Restyle();
  virtual void SetFonts(const ui::TFonts& fonts);

 protected:
  void LayoutControls() override;
  // The page's controls, made once by Create.
  virtual void CreateControls();

 private:
  std::wstring fWindowName;
  TText fTitleText{}, fInfoText{};
  const wchar_t* fInfoName = nullptr;
  HWND fPicture = nullptr, fTitle = nullptr, fInfo = nullptr;
};

}  // namespace hw
