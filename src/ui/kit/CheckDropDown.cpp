/*
 * Keeps the item texts and their marks in two parallel lists and shows them as a button caption
 * and a popup menu. A click reaches Open through HandleCommand, the keyboard through a subclass of
 * the button; both end in Toggle, which asks the owner, changes the mark, renews the caption and
 * reports. The button holds a raw pointer to this object, so the object must outlive its window.
 */
#include "ui/kit/CheckDropDown.h"

#include <commctrl.h>

#include "frontend/SystemMenu.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Menu.h"

namespace hw::ui {
namespace {

// Ids start at 1 so that 0 can mean that nothing was chosen.
constexpr UINT kFirstItemId = 1;
// The subclass that opens the list from the keyboard as combo boxes do.
constexpr UINT_PTR kKeysSubclass = 0x4844;

LRESULT CALLBACK ButtonKeys(HWND w, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  if ((message == WM_SYSKEYDOWN && wParam == VK_DOWN) || (message == WM_KEYDOWN && wParam == VK_F4)) {
    reinterpret_cast<TCheckDropDown*>(self)->Open();
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(w, ButtonKeys, kKeysSubclass);
  return DefSubclassProc(w, message, wParam, lParam);
}

}  // namespace

HWND TCheckDropDown::Create(HWND parent, int id, const wchar_t* name) {
  fId = id;
  fButton = CreateButton(parent, id, L"", name);
  if (fButton) SetWindowSubclass(fButton, ButtonKeys, kKeysSubclass, reinterpret_cast<DWORD_PTR>(this));
  UpdateCaption();
  return fButton;
}

void TCheckDropDown::SetItems(std::vector<std::wstring> texts) {
  fTexts = std::move(texts);
  // New items start unticked, and the two lists stay equally long, as Summary and Open rely on.
  fChecked.assign(fTexts.size(), false);
  UpdateCaption();
}

void TCheckDropDown::SetChecked(std::size_t index, bool checked) {
  if (index >= fChecked.size()) return;
  fChecked[index] = checked;
  // Setting a mark from code asks and tells the owner nothing, unlike Toggle.
  UpdateCaption();
}

bool TCheckDropDown::Toggle(std::size_t index) {
  if (index >= fChecked.size()) return false;
  const bool next = !fChecked[index];
  // A refusal comes before any change, so mark and caption stay and OnChange is not called.
  if (OnChanging && !OnChanging(index, next)) return false;
  fChecked[index] = next;
  UpdateCaption();
  if (OnChange) OnChange();
  return true;
}

std::wstring TCheckDropDown::Summary() const {
  std::wstring s;
  for (std::size_t i = 0; i < fTexts.size(); ++i) {
    if (!fChecked[i]) continue;
    if (!s.empty()) s += L", ";
    s += fTexts[i];
  }
  return s;
}

void TCheckDropDown::UpdateCaption() {
  if (!fButton) return;
  // The arrow tells it from a plain button; the text may be cut by the button's width.
  const std::wstring caption = Summary() + L"  \x25BE";
  SetWindowTextW(fButton, caption.c_str());
  InvalidateRect(fButton, nullptr, TRUE);
}

void TCheckDropDown::Open() {
  if (!fButton) return;
  for (;;) {
    // Rebuilt on every round so that the menu shows the marks as the last choice left them.
    std::vector<TMenuItem> items;
    for (std::size_t i = 0; i < fTexts.size(); ++i) {
      TMenuItem item;
      item.Key = L"item" + std::to_wstring(i);
      item.Caption = fTexts[i];
      item.Checked = fChecked[i];
      items.push_back(std::move(item));
    }
    TPopupMenu menu;
    menu.Build(items, kFirstItemId);
    RECT r;
    GetWindowRect(fButton, &r);
    const UINT chosen = menu.Track(GetParent(fButton), POINT{r.left, r.bottom});
    // With three items the ids are 1 to 3: 2 flips index 1, while 0 or 4 ends the loop.
    if (chosen < kFirstItemId || chosen - kFirstItemId >= fTexts.size()) return;
    Toggle(chosen - kFirstItemId);
  }
}

bool TCheckDropDown::HandleCommand(WPARAM wParam, LPARAM lParam) {
  if (!fButton || reinterpret_cast<HWND>(lParam) != fButton || LOWORD(wParam) != fId) return false;
  if (HIWORD(wParam) == BN_CLICKED) Open();
  return true;
}

}  // namespace hw::ui
