#pragma once
// The settings window TFrmSettings: the row of page buttons, the page in
// the middle, "Ok" and "Cancel". Its rules live in TSettingsPresenter; the
// pages (uSettingsPages.h) render the presenter's state and forward their
// events. Shown modally over the main window. Window thread only.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/SettingsPresenter.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Modal.h"

namespace hw {

inline constexpr wchar_t kSettingsWindowClass[] = L"TFrmSettings";

class TSettingsFrame;

// What the window asks of its owner and of the user; each has a real
// default (the common dialogs), which tests may replace.
struct TSettingsHooks {
  std::function<void()> CheckForUpdate;
  // The file picked in the open (save = false) or save dialog; empty: cancelled.
  std::function<std::wstring(HWND owner, bool save)> PickTextFile;
};

class TFrmSettings : public ui::TModalWindow {
 public:
  enum : int { kFirstPageButton = 101, kBtnOk = IDOK, kBtnCancel = IDCANCEL };

  TFrmSettings(TConfig& config, TCheckTypeManager& categories, std::vector<TUserInfo>& users, bool isAdmin,
               TSettingsHooks hooks = {});
  ~TFrmSettings() override;
  bool Create(HWND owner);

  TSettingsPresenter& Presenter() { return fPresenter; }
  HWND PageButton(TSettingsPage page) const;
  // Null until the page was shown once.
  HWND PageWindow(TSettingsPage page) const;
  void ShowPage(TSettingsPage page);
  // Carries out the presenter's answers (messages, addresses, closing).
  void Perform(const TSettingsActions& actions);
  const TSettingsHooks& Hooks() const { return fHooks; }
  const ui::TFonts& Fonts() const { return fFonts; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void LayoutControls() override;
  void DpiChanged() override;
  void Shown() override;

 private:
  RECT PageRect() const;

  TSettingsPresenter fPresenter;
  TSettingsHooks fHooks;
  ui::TFonts fFonts;
  HWND fPageButtons[kSettingsPageCount] = {};
  HWND fOk = nullptr, fCancel = nullptr;
  std::unique_ptr<TSettingsFrame> fPages[kSettingsPageCount];
};

// Shows the settings window over `owner`. Answers whether "Ok" closed it;
// `categoriesChanged` tells whether Ok changed the ticked categories.
bool ShowSettings(HWND owner, TConfig& config, const TSettingsHooks& hooks, bool& categoriesChanged);

}  // namespace hw
