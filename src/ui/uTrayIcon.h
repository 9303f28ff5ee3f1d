#pragma once
// TOrvaTrayIcon: the notification-area icon of the unattended mode. It
// owns a hidden window that receives the icon's mouse messages (1025), the
// balloon notices and the shell's "TaskbarCreated" broadcast, after which a
// visible icon is added again. Window thread only.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <functional>
#include <string>

#include "ui/kit/Window.h"

namespace hw {

inline constexpr UINT kTrayCallbackMessage = 1025;
inline constexpr wchar_t kTrayWindowClass[] = L"TOrvaTrayIconWindow";

class TOrvaTrayIcon : public ui::TWindow {
 public:
  enum class TButton { Left, Right, Middle };
  using TMouseEvent = std::function<void(TButton, unsigned shiftState)>;

  TOrvaTrayIcon();
  ~TOrvaTrayIcon() override;

  bool Visible() const { return fVisible; }
  // Adds or deletes the icon. False when the shell refused (the icon stays invisible).
  bool SetVisible(bool visible);
  void SetHint(const std::wstring& hint);
  void SetImages(HIMAGELIST images) { fImages = images; }
  void SetAnimate(bool animate);
  bool Animating() const { return fAnimate; }
  int ImageIndex() const { return fImageIndex; }
  // Title up to 63 characters, text up to 255; `flags` NIIF_*.
  void ShowBalloon(const std::wstring& title, const std::wstring& text, DWORD flags = NIIF_INFO);
  void SetPopupMenu(HMENU menu) { fPopup = menu; }
  const NOTIFYICONDATAW& Data() const { return fData; }

  std::function<void()> OnClick, OnDblClick, OnAnimate, OnBalloonClick;
  TMouseEvent OnMouseDown, OnMouseUp;
  std::function<void()> OnMouseMove;
  // A command of the popup menu was chosen.
  std::function<void(UINT id)> OnCommand;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Every shell call of the icon goes through here.
  bool Notify(DWORD message);
  void SetDefaultIcon();

  NOTIFYICONDATAW fData{};
  HICON fIcon = nullptr;
  HIMAGELIST fImages = nullptr;
  HMENU fPopup = nullptr;
  int fImageIndex = 0;
  bool fVisible = false, fAnimate = false, fClicked = false;
  UINT fTaskbarCreated = 0;
};

}  // namespace hw
