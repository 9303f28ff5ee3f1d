#pragma once
// A drop-down with check marks: a kit button whose caption lists the ticked
// items; pressing it (or Space/Enter/Alt+Down on it) opens the list as a
// menu under the button, where choosing an item flips its mark. The list
// opens again after each choice so that several items can be changed;
// Esc or a click elsewhere closes it. The owner may refuse a change (a day
// list that must keep one day). Window thread only; the parent forwards
// its WM_COMMAND to HandleCommand.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace hw::ui {

class TCheckDropDown {
 public:
  HWND Create(HWND parent, int id, const wchar_t* name);
  HWND Handle() const { return fButton; }

  void SetItems(std::vector<std::wstring> texts);
  std::size_t Count() const { return fTexts.size(); }
  void SetChecked(std::size_t index, bool checked);
  bool Checked(std::size_t index) const { return index < fChecked.size() && fChecked[index]; }
  // Flips one mark as a choice in the list does; false when the owner refused.
  bool Toggle(std::size_t index);
  // The caption: the ticked items' texts joined by ", ".
  std::wstring Summary() const;

  // Opens the list until it is closed without a choice.
  void Open();
  // True when the command was this control's (it then opened the list).
  bool HandleCommand(WPARAM wParam, LPARAM lParam);

  // Asked before a mark changes: (index, new state) -> allowed.
  std::function<bool(std::size_t, bool)> OnChanging;
  std::function<void()> OnChange;

 private:
  void UpdateCaption();
  HWND fButton = nullptr;
  int fId = 0;
  std::vector<std::wstring> fTexts;
  std::vector<bool> fChecked;
};

}  // namespace hw::ui
