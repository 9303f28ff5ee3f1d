#pragma once
// How windows find the texts of their controls in section "Translation"
// (the Localize operation every window has), and the texts shared by all
// windows. Key case does not matter in the files; the spellings here are
// the ones the shipped English file uses.
#include <string>
#include <string_view>

#include "shell/LangText.h"

namespace hw {

inline constexpr wchar_t kTranslationSection[] = L"Translation";

// window + ".Caption"
std::wstring WindowCaptionKey(std::wstring_view window);
// window + "." + control + ".Caption" for buttons, ".caption" for the rest.
std::wstring ControlCaptionKey(std::wstring_view window, std::wstring_view control, bool isButton = false);
// window + "." + control + ".Hint"
std::wstring ControlHintKey(std::wstring_view window, std::wstring_view control);
// window + "." + item + ".caption" (menus built in code use the item name alone).
std::wstring MenuItemCaptionKey(std::wstring_view window, std::wstring_view item);

// Translation of a control's caption with its current text as the default.
std::wstring TranslateControl(std::wstring_view window, std::wstring_view control, std::wstring_view current,
                              bool isButton = false);

// A font size in points for the screen's DPI (96 is 100 %).
int ScaleFontSize(int points, int dpi);

// Texts shared by every window.
namespace texts {
// Message box titles by type: 0 warning, 1 error, 2 information, 3 confirm.
inline constexpr TText kWarning{L"Translation", L"Warning", L"Warning"};
inline constexpr TText kError{L"Translation", L"Error", L"Error"};
inline constexpr TText kInformation{L"Translation", L"Information", L"Information"};
inline constexpr TText kConfirm{L"Translation", L"Confirm", L"Confirm"};

inline constexpr TText kButtonYes{L"GUI", L"ButtonYes", L"Yes"};
inline constexpr TText kButtonOK{L"GUI", L"ButtonOK", L"Ok"};
inline constexpr TText kButtonNo{L"GUI", L"ButtonNo", L"No"};
// A command refused while a scan or clean runs.
inline constexpr TText kIsRunning{L"Message", L"IsRunning",
                                  L"The program is scanning, please wait for the scan done, and try again."};
inline constexpr TText kButtonMinimize{L"GUI", L"ButtonMinimize", L"Minimize"};
inline constexpr TText kButtonMaximize{L"GUI", L"ButtonMaximize", L"Maximize"};
inline constexpr TText kButtonClose{L"GUI", L"ButtonClose", L"Close"};
inline constexpr TText kButtonRestore{L"GUI", L"ButtonRestore", L"Restore"};
inline constexpr TText kButtonMenu{L"GUI", L"ButtonMenu", L"Menu"};
inline constexpr TText kSupport{L"GUI", L"Support", L"Support"};

inline constexpr TText kEditCut{L"Edit", L"pmcut", L"Cut"};
inline constexpr TText kEditCopy{L"Edit", L"pmcopy", L"Copy"};
inline constexpr TText kEditPaste{L"Edit", L"pmpaste", L"Paste"};
inline constexpr TText kEditDelete{L"Edit", L"pmdelete", L"Delete"};
inline constexpr TText kEditSelectAll{L"Edit", L"pmselectall", L"Select All"};
inline constexpr TText kEditUndo{L"Edit", L"pmundo", L"Undo"};

inline constexpr TText kSkinLight{L"Skin", L"SkinLight", L"Default"};
inline constexpr TText kSkinDark{L"Skin", L"SkinDark", L"Dark"};

inline constexpr TText kChangeLang{L"Lang", L"ChangeLang", L"To take the change full effect, please restart the software."};
}  // namespace texts

const TText& MessageBoxTitle(int type);

}  // namespace hw
