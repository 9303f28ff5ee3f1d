#pragma once
// A standard tree view whose items carry three-state check boxes (0 none,
// 1 ticked, 2 partly: some children ticked) as their state images, so that
// tools and screen readers read texts and states from the tree itself.
// Ticking an item ticks its whole branch; parents follow their children.
// A click on the box or Space toggles and sends WM_COMMAND with
// kCheckChanged to the parent. Window thread only.
#include <windows.h>
#include <commctrl.h>

#include <string>

namespace hw::ui {

inline constexpr WORD kCheckChanged = 0x0100;
enum TCheckState : int { csUnchecked = 0, csChecked = 1, csPartial = 2 };

class TCheckTree {
 public:
  bool Create(HWND parent, int id, const wchar_t* name);
  HWND Handle() const { return fTree; }
  HTREEITEM Add(HTREEITEM parent, const std::wstring& text, TCheckState state = csUnchecked);
  TCheckState State(HTREEITEM item) const;
  // Sets an item and its branch, then brings its parents in line.
  void SetState(HTREEITEM item, TCheckState state);
  // Toggles as a click does: a ticked item is cleared, anything else ticked.
  void Toggle(HTREEITEM item);

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self);
  void Put(HTREEITEM item, TCheckState state) const;
  void SetBranch(HTREEITEM item, TCheckState state) const;
  void FixParents(HTREEITEM item) const;
  void Changed() const;
  HWND fTree = nullptr;
  HIMAGELIST fImages = nullptr;
};

}  // namespace hw::ui
