/*
 * Keeps two constant colour tables and a pointer to the one in use, so a theme switch is a single
 * assignment. Painting code reads the colours through CurrentTheme each time, but tree and list
 * views store their own copies. After SetDarkTheme, ApplyTheme therefore has to run for each open
 * top-level window, and ThemeMenu for a menu that should follow.
 */
#include "ui/kit/Theme.h"

#include <map>

namespace hw::ui {
namespace {

// Colours of the two themes; the back, text and mask values are the
// product's own (dark #272C3C / text #C3C3C3, light #FEFEFE / text #383838).
const TTheme kLight{false,
                    RGB(0xFE, 0xFE, 0xFE), RGB(0xF1, 0xF3, 0xF6), RGB(0x38, 0x38, 0x38), RGB(0x6B, 0x6B, 0x6B),
                    RGB(0x16, 0x89, 0x00), RGB(0xFF, 0xFF, 0xFF),
                    RGB(0xE6, 0xE9, 0xEE), RGB(0xD6, 0xE9, 0xD2), RGB(0xB9, 0xD9, 0xB2), RGB(0x38, 0x38, 0x38),
                    RGB(0xA0, 0xA0, 0xA0),
                    RGB(0xC8, 0xCC, 0xD2), RGB(0x00, 0x66, 0xCC), RGB(0, 0, 0),
                    RGB(0xFE, 0xFE, 0xFE), RGB(0xD6, 0xE9, 0xD2)};
// Filled by position in the field order of TTheme: a field inserted there must be inserted at the
// same place in both tables.
const TTheme kDark{true,
                   RGB(0x27, 0x2C, 0x3C), RGB(0x1E, 0x22, 0x2E), RGB(0xC3, 0xC3, 0xC3), RGB(0x8E, 0x93, 0xA0),
                   RGB(0x5C, 0xC1, 0x5C), RGB(0x10, 0x14, 0x1C),
                   RGB(0x35, 0x3B, 0x4F), RGB(0x40, 0x4A, 0x62), RGB(0x2E, 0x5E, 0x3A), RGB(0xC3, 0xC3, 0xC3),
                   RGB(0x6A, 0x6F, 0x7C),
                   RGB(0x44, 0x4B, 0x60), RGB(0x6F, 0xB2, 0xFF), RGB(0x46, 0x46, 0x46),
                   RGB(0x27, 0x2C, 0x3C), RGB(0x40, 0x4A, 0x62)};

const TTheme* gTheme = &kLight;

// Runs for every descendant of the window, not just direct children. Classes other than the tree
// and list view are left alone.
BOOL CALLBACK StyleChild(HWND child, LPARAM dark) {
  wchar_t cls[64] = {};
  GetClassNameW(child, cls, 64);
  using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  // Looked up once and kept; the library stays loaded, so the pointer remains valid.
  static const auto setTheme = reinterpret_cast<SetWindowThemeFn>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"uxtheme.dll"), "SetWindowTheme")));
  if (setTheme && (lstrcmpiW(cls, L"SysTreeView32") == 0 || lstrcmpiW(cls, L"SysListView32") == 0)) {
    setTheme(child, dark ? L"DarkMode_Explorer" : L"Explorer", nullptr);
    const TTheme& t = CurrentTheme();
    if (lstrcmpiW(cls, L"SysTreeView32") == 0) {
      SendMessageW(child, 0x1100 + 29, 0, static_cast<LPARAM>(t.Back));   // TVM_SETBKCOLOR
      SendMessageW(child, 0x1100 + 30, 0, static_cast<LPARAM>(t.Text));   // TVM_SETTEXTCOLOR
    } else {
      SendMessageW(child, 0x1000 + 1, 0, static_cast<LPARAM>(t.Back));    // LVM_SETBKCOLOR
      // A list view keeps the colour behind its text apart from its background; without this the
      // captions would stand in boxes of the old colour.
      SendMessageW(child, 0x1000 + 38, 0, static_cast<LPARAM>(t.Back));   // LVM_SETTEXTBKCOLOR
      SendMessageW(child, 0x1000 + 36, 0, static_cast<LPARAM>(t.Text));   // LVM_SETTEXTCOLOR
    }
  }
  // FALSE would end the enumeration at this child.
  return TRUE;
}

}  // namespace

const TTheme& CurrentTheme() { return *gTheme; }
void SetDarkTheme(bool dark) { gTheme = dark ? &kDark : &kLight; }

// The first request for a colour creates its brush and later ones get the same handle, so callers
// must not delete it. A failed creation leaves null in the map and is tried again next time.
HBRUSH ThemeBrush(COLORREF color) {
  static std::map<COLORREF, HBRUSH> brushes;
  auto& b = brushes[color];
  if (!b) b = CreateSolidBrush(color);
  return b;
}

// The background colour fills behind the characters and the brush fills the rest of the control,
// so both use the same colour.
LRESULT ThemeControlColor(HDC dc, HWND, UINT) {
  const TTheme& t = CurrentTheme();
  SetTextColor(dc, t.Text);
  SetBkColor(dc, t.Back);
  return reinterpret_cast<LRESULT>(ThemeBrush(t.Back));
}

void ApplyTheme(HWND topLevel) {
  // The attribute is a four-byte BOOL, hence not the bool field itself. FALSE is sent too, which
  // turns a dark title bar light again.
  const BOOL dark = CurrentTheme().Dark;
  // DWMWA_USE_IMMERSIVE_DARK_MODE is 20 (19 before Windows 10 20H1); older
  // systems and Wine answer an error and keep their frame.
  if (HMODULE dwm = LoadLibraryW(L"dwmapi.dll")) {
    using SetAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    if (auto set = reinterpret_cast<SetAttributeFn>(
            reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")))) {
      if (FAILED(set(topLevel, 20, &dark, sizeof dark))) set(topLevel, 19, &dark, sizeof dark);
    }
  }
  EnumChildWindows(topLevel, StyleChild, dark);
  RedrawWindow(topLevel, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void ThemeMenu(HMENU menu) {
  MENUINFO mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIM_BACKGROUND | MIM_APPLYTOSUBMENUS;
  // The cached brush outlives the menu using it. In the light theme null leaves the background to
  // the system.
  mi.hbrBack = CurrentTheme().Dark ? ThemeBrush(CurrentTheme().MenuBack) : nullptr;
  SetMenuInfo(menu, &mi);
}

}  // namespace hw::ui
