#pragma once
// Popup menus built from the presenters' menu lists, in the theme's colours:
// plain items in the light theme (as the system draws them), owner-drawn
// items in the dark one (menus have no dark colours of their own).
// Window thread only.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/SystemMenu.h"

namespace hw::ui {

class TPopupMenu {
 public:
  ~TPopupMenu();
  // Builds the menu; item n gets the command id firstId + n.
  void Build(const std::vector<TMenuItem>& items, UINT firstId);
  HMENU Handle() const { return fMenu; }
  // The item behind a command id, or null.
  const TMenuItem* ItemFor(UINT id) const;
  // Shows the menu at a screen point and answers the chosen command id (0: none).
  UINT Track(HWND owner, POINT at) const;

 private:
  void Add(HMENU menu, const TMenuItem& item, UINT firstId);
  HMENU fMenu = nullptr;
  UINT fFirstId = 0;
  std::vector<TMenuItem> fItems;   // by id - firstId
  std::vector<std::unique_ptr<std::wstring>> fTexts;   // owner-drawn captions
};

// WM_MEASUREITEM / WM_DRAWITEM of owner-drawn menu items; false for others.
bool MeasureMenuItem(HWND window, MEASUREITEMSTRUCT& item);
bool DrawMenuItem(const DRAWITEMSTRUCT& item);

}  // namespace hw::ui
