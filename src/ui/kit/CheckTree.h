#pragma once
// A standard tree view whose items carry three-state check boxes (0 none,
// 1 ticked, 2 partly: some children ticked) as their state images, so that
// tools and screen readers read texts and states from the tree itself.
// Ticking an item ticks its whole branch; parents follow their children.
// Items may have no box (csNone): they are left out of both rules, and a
// parent whose children have no box keeps its own state.
// A click on the box or Space toggles and sends WM_COMMAND with
// kCheckChanged to the parent. Window thread only.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

namespace hw::ui {

inline constexpr WORD kCheckChanged = 0x0100;
enum TCheckState : int { csNone = -1, csUnchecked = 0, csChecked = 1, csPartial = 2 };

class TCheckTree {
 public:
  bool Create(HWND parent, int id, const wchar_t* name);
  HWND Handle() const { return fTree; }
  // `fixParents` false leaves the parents for one FixParents after a batch
  // (each fix walks all siblings).
  HTREEITEM Add(HTREEITEM parent, const std::wstring& text, TCheckState state = csUnchecked, bool fixParents = true);
  // Appends below `parent` with the caller's fields (text, pictures,
  // parameter, height...) and the box in one message. Some tree views search
  // every item for each message that names one, so a second message per row
  // makes a large tree quadratic. The parents are left to the caller.
  HTREEITEM Insert(HTREEITEM parent, TVITEMEXW item, TCheckState state);
  TCheckState State(HTREEITEM item) const;
  // Sets an item and its branch, then brings its parents in line.
  void SetState(HTREEITEM item, TCheckState state);
  // Toggles as a click does: a ticked item is cleared, anything else ticked.
  void Toggle(HTREEITEM item);
  // Brings the parents of `item` in line with their children.
  void FixParents(HTREEITEM item) const;
  // Removes or gives back an item's box (csNone or a state).
  void SetBox(HTREEITEM item, TCheckState state) const { Put(item, state); }

  // When set, a click or Space on a box calls this with the item and the
  // state it should get, and the tree changes nothing itself (nor sends
  // kCheckChanged): an owner that keeps the states of a large tree sets
  // only the boxes that change.
  std::function<void(HTREEITEM, TCheckState)> OnToggle;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self);
  void Put(HTREEITEM item, TCheckState state) const;
  void SetBranch(HTREEITEM item, TCheckState state) const;
  void Changed() const;
  HWND fTree = nullptr;
  HIMAGELIST fImages = nullptr;
};

}  // namespace hw::ui
