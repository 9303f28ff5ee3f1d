#pragma once
// The interactive main window TFrmHWD: the top bar with the three page
// buttons, the menu and messages buttons and the logo; the centre panel
// with the current page; the system menu. Its rules live in
// TMainPresenter; this class creates the controls, forwards events and
// carries out the presenter's actions. Window thread only.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/MainPresenter.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Menu.h"
#include "ui/kit/Window.h"

namespace hw {

class TPageFrame;
class TOnlineJobs;
class TFrmOrvaSupport;
class TFrmRegClean;

class TFrmHWD : public ui::TWindow {
 public:
  // Window property counting the 1321 requests received, for diagnostics.
  static constexpr const wchar_t* kActivationsProperty = L"HivewardenActivations";
  // Window property: milliseconds from process start to the first paint, plus one.
  static constexpr const wchar_t* kFirstPaintProperty = L"HivewardenFirstPaintMs";
  enum : int { kBtnRegClean = 101, kBtnAdv, kBtnSilm, kBtnAi, kBtnMenu = 110, kBtnMsg, kBtnSupport, kImgLogo,
               kFirstMenuId = 1000 };

  TFrmHWD();
  ~TFrmHWD() override;

  // Creates the configuration, the language and the window, and shows it.
  bool Create(HINSTANCE instance, int showCommand, std::vector<std::wstring> args = {});

  // For the window's tests and the screenshots.
  TMainPresenter& Presenter() { return *fPresenter; }
  HWND PageButton(int page) const;   // 1..3
  HWND CentrePanel() const;
  HWND PageWindow(int page) const;   // null until the page was shown
  TFrmRegClean* CleanerPage() const { return fCleaner; }
  // The menu as it would open now.
  const ui::TPopupMenu& BuildMenu();
  // Runs a menu command as if it had been chosen.
  void RunMenuCommand(UINT id);
  bool Painted() const { return fPainted; }
  // The settings changed the ticked categories: the cleaner page makes its
  // category nodes again. Counted for the window tests.
  void ReloadCleanerPage();
  int CleanerPageReloads() const { return fCleanerReloads; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void LayoutControls() override;
  void DpiChanged() override;

 private:
  void CreateControls();
  void ShowPage(int page);
  void OpenMenu();
  void Perform(const TMainActions& actions);
  void Perform(const TMainAction& action);
  void Retranslate();
  void Restyle();
  void ComeForward();
  void MakePortable();
  void OpenSettings();
  void ShowSupport();

  std::unique_ptr<TCategoryFlags> fCategoryFlags;   // the category table as the configuration's "Type" flags
  std::shared_ptr<TConfig> fConfig;
  std::unique_ptr<TMainPresenter> fPresenter;
  std::vector<std::wstring> fArgs;
  ui::TFonts fFonts;
  ui::TPanel fTop, fCentre;
  HWND fPageButtons[3] = {};
  HWND fBtnAi = nullptr, fBtnMenu = nullptr, fBtnMsg = nullptr, fLogo = nullptr;
  std::unique_ptr<TPageFrame> fPages[3];
  TFrmRegClean* fCleaner = nullptr;   // fPages[0] once made
  ui::TPopupMenu fMenu;
  std::unique_ptr<TOnlineJobs> fOnline;
  std::unique_ptr<TFrmOrvaSupport> fSupport;
  HWND fBtnSupport = nullptr;
  bool fPainted = false;
  bool fShown = false;
  int fCleanerReloads = 0;
};

}  // namespace hw
