/*
 * Puts three-state boxes on a plain tree view by way of its state images; the tree itself is the
 * only store of the states. Clicks and Space are caught in a subclass procedure and go to Toggle,
 * which either hands the new state to OnToggle or applies it and tells the parent window. Applying
 * it goes down the branch first and then up through the parents, since a parent's state is worked
 * out from its children. Create must succeed before items are added.
 */
#include "ui/kit/CheckTree.h"

#include "ui/kit/Controls.h"
#include "ui/kit/Window.h"

namespace hw::ui {
namespace {

// The state images: index 1 empty, 2 ticked, 3 partly ticked (index 0 is "no box").
HIMAGELIST MakeBoxes(int size) {
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32, 4, 0);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  for (int i = 0; i < 4; ++i) {
    HBITMAP bmp = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, size, size};
    // The list has no mask, so each picture carries the window colour as its background.
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    InflateRect(&r, -1, -1);
    const UINT state = i == 2 ? DFCS_CHECKED : i == 3 ? DFCS_CHECKED | DFCS_INACTIVE : 0;
    if (i > 0) DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | state);
    SelectObject(dc, old);
    ImageList_Add(list, bmp, nullptr);
    DeleteObject(bmp);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return list;
}

}  // namespace

bool TCheckTree::Create(HWND parent, int id, const wchar_t* name) {
  fTree = CreateWindowExW(0, WC_TREEVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                              TVS_SHOWSELALWAYS,
                          0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), nullptr);
  if (!fTree) return false;
  SetControlName(fTree, name);
  // The boxes are 16 pixels at 96 dpi and 24 at 144.
  fImages = MakeBoxes(MulDiv(16, WindowDpi(fTree), 96));
  TreeView_SetImageList(fTree, fImages, TVSIL_STATE);
  SetWindowSubclass(fTree, Proc, 0, reinterpret_cast<DWORD_PTR>(this));
  return true;
}

HTREEITEM TCheckTree::Add(HTREEITEM parent, const std::wstring& text, TCheckState state, bool fixParents) {
  TVINSERTSTRUCTW ins{};
  ins.hParent = parent ? parent : TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_STATE;
  ins.item.pszText = const_cast<wchar_t*>(text.c_str());
  ins.item.stateMask = TVIS_STATEIMAGEMASK;
  // The image index is the state plus one: csNone (-1) gives 0, no box, and csPartial (2) gives 3.
  ins.item.state = INDEXTOSTATEIMAGEMASK(state + 1);
  HTREEITEM item = TreeView_InsertItem(fTree, &ins);
  if (parent && fixParents && state != csNone) FixParents(item);
  return item;
}

HTREEITEM TCheckTree::Insert(HTREEITEM parent, TVITEMEXW item, TCheckState state) {
  TVINSERTSTRUCTW ins{};
  ins.hParent = parent ? parent : TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  item.mask |= TVIF_STATE;
  item.stateMask |= TVIS_STATEIMAGEMASK;
  // Only the image bits are replaced; other state bits set by the caller, such as bold or
  // expanded, survive.
  item.state = (item.state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(state + 1);
  ins.itemex = item;
  return TreeView_InsertItem(fTree, &ins);
}

TCheckState TCheckTree::State(HTREEITEM item) const {
  // The image index sits in bits 12 to 15: 0x3000 gives 3 and so csPartial, 0x1000 gives 1 and so
  // csUnchecked.
  const UINT image = (TreeView_GetItemState(fTree, item, TVIS_STATEIMAGEMASK) >> 12) & 0xF;
  return image >= 2 ? static_cast<TCheckState>(image - 1) : image == 1 ? csUnchecked : csNone;
}

void TCheckTree::Put(HTREEITEM item, TCheckState state) const {
  TreeView_SetItemState(fTree, item, INDEXTOSTATEIMAGEMASK(state + 1), TVIS_STATEIMAGEMASK);
}

void TCheckTree::SetBranch(HTREEITEM item, TCheckState state) const {
  // An item without a box keeps none, but its children are still visited.
  if (State(item) != csNone) Put(item, state);
  for (HTREEITEM c = TreeView_GetChild(fTree, item); c; c = TreeView_GetNextSibling(fTree, c)) SetBranch(c, state);
}

void TCheckTree::FixParents(HTREEITEM item) const {
  for (HTREEITEM p = TreeView_GetParent(fTree, item); p; p = TreeView_GetParent(fTree, p)) {
    // One ticked and one empty child give csPartial, as does a single partly ticked child, because
    // it counts for `any` but not for `all`.
    bool any = false, all = true, boxes = false;
    for (HTREEITEM c = TreeView_GetChild(fTree, p); c; c = TreeView_GetNextSibling(fTree, c)) {
      const TCheckState s = State(c);
      if (s == csNone) continue;
      boxes = true;
      any = any || s != csUnchecked;
      all = all && s == csChecked;
    }
    // This parent keeps its state, so nothing changes for the ones above it and the walk can stop.
    if (!boxes) return;
    Put(p, all ? csChecked : any ? csPartial : csUnchecked);
  }
}

void TCheckTree::SetState(HTREEITEM item, TCheckState state) {
  // A branch cannot be set to partly ticked as a whole, so that request ticks it.
  SetBranch(item, state == csPartial ? csChecked : state);
  FixParents(item);
}

void TCheckTree::Toggle(HTREEITEM item) {
  const TCheckState now = State(item);
  if (now == csNone) return;
  // A partly ticked item becomes fully ticked, not empty.
  const TCheckState next = now == csChecked ? csUnchecked : csChecked;
  if (OnToggle) {
    OnToggle(item, next);
    return;
  }
  SetState(item, next);
  Changed();
}

void TCheckTree::Changed() const {
  // Sent synchronously after the states are set, so the handler already reads the new ones.
  // SetState alone does not send it.
  SendMessageW(GetParent(fTree), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(fTree), kCheckChanged),
               reinterpret_cast<LPARAM>(fTree));
}

LRESULT CALLBACK TCheckTree::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR selfData) {
  auto* self = reinterpret_cast<TCheckTree*>(selfData);
  switch (msg) {
    case WM_LBUTTONDOWN: {
      TVHITTESTINFO hit{};
      // The casts to short keep the sign of coordinates left of or above the client area.
      hit.pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      // Only the box is handled here; a click on the text goes on to the tree and selects as
      // usual.
      if (TreeView_HitTest(h, &hit) && (hit.flags & TVHT_ONITEMSTATEICON)) {
        self->Toggle(hit.hItem);
        return 0;
      }
      break;
    }
    case WM_KEYDOWN:
      if (wp == VK_SPACE) {
        if (HTREEITEM item = TreeView_GetSelection(h)) self->Toggle(item);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wp == L' ') return 0;   // no beep, no search for a blank
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(h, Proc, 0);
      // A tree view does not destroy its state image list, so it is released here, with the
      // window.
      if (self->fImages) ImageList_Destroy(self->fImages);
      self->fImages = nullptr;
      self->fTree = nullptr;
      break;
    default:
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

}  // namespace hw::ui
