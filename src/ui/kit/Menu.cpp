/*
 * Builds popup menus from item descriptions and draws them in the dark theme. Build flattens the
 * item tree into fItems while creating the system menus, so the id returned by Track leads back to
 * its item through ItemFor. Dark items also carry an OwnerItem, which MeasureMenuItem and
 * DrawMenuItem use to size and paint them when the owner window passes on its measure and draw
 * messages.
 */
#include "ui/kit/Menu.h"

#include "ui/kit/Theme.h"
#include "ui/kit/Window.h"

namespace hw::ui {
namespace {

constexpr ULONG_PTR kMenuTag = 0x48574D4E;   // marks our owner-drawn items

// Holds its own copy of what drawing needs, so painting never reaches back into TPopupMenu. Add
// fills it by position, so the field order matters.
struct OwnerItem {
  ULONG_PTR tag = kMenuTag;
  std::wstring text;   // caption, a tab, the shortcut
  bool separator = false;
  bool checked = false;
  bool radio = false;
};

// Keeps one font, for the DPI last asked for. The cache owns it: callers must not delete it, nor
// hold it across a call with another DPI, which deletes it.
HFONT MenuFont(int dpi) {
  NONCLIENTMETRICSW m{};
  m.cbSize = sizeof m;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
  m.lfMenuFont.lfHeight = -MulDiv(9, dpi, 72);
  static HFONT font = nullptr;
  static int fontDpi = 0;
  if (!font || fontDpi != dpi) {
    if (font) DeleteObject(font);
    font = CreateFontIndirectW(&m.lfMenuFont);
    fontDpi = dpi;
  }
  return font;
}

}  // namespace

TPopupMenu::~TPopupMenu() {
  if (fMenu) DestroyMenu(fMenu);
}

// Rebuilding destroys the old menu with its submenus and empties fItems, so pointers obtained from
// ItemFor end here. The theme is read while adding, so a switch between light and dark takes
// effect on the next Build.
void TPopupMenu::Build(const std::vector<TMenuItem>& items, UINT firstId) {
  if (fMenu) DestroyMenu(fMenu);
  fItems.clear();
  fTexts.clear();
  fFirstId = firstId;
  fMenu = CreatePopupMenu();
  for (const auto& i : items) Add(fMenu, i, firstId);
  ThemeMenu(fMenu);
}

void TPopupMenu::Add(HMENU menu, const TMenuItem& item, UINT firstId) {
  if (!item.Visible) return;
  const bool dark = CurrentTheme().Dark;
  MENUITEMINFOW mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_DATA;
  std::wstring text = item.Caption + (item.Shortcut.empty() ? L"" : L"\t" + item.Shortcut);
  if (item.Separator) {
    mi.fMask = MIIM_FTYPE;
    mi.fType = MFT_SEPARATOR;
  } else {
    mi.fType = item.Radio ? MFT_RADIOCHECK : 0;
    mi.fState = (item.Enabled ? MFS_ENABLED : MFS_DISABLED) | (item.Checked ? MFS_CHECKED : 0);
    // The id is the first id plus the item's index in fItems, taken before its children are added.
    // With firstId 100, items A, B (holding C) and D get 100, 101, 102 and 103. Separators and
    // invisible items use no id.
    mi.wID = firstId + static_cast<UINT>(fItems.size());
    fItems.push_back(item);
    if (!item.Items.empty()) {
      mi.fMask |= MIIM_SUBMENU;
      mi.hSubMenu = CreatePopupMenu();
      for (const auto& sub : item.Items) Add(mi.hSubMenu, sub, firstId);
    }
  }
  // The caption stays the item's text (read by screen readers and tests);
  // in the dark theme the kit draws it.
  fTexts.push_back(std::make_unique<std::wstring>(text));
  mi.dwTypeData = fTexts.back()->data();
  if (dark) {
    auto* owner = new OwnerItem{kMenuTag, text, item.Separator, item.Checked, item.Radio};
    mi.fMask |= MIIM_FTYPE | MIIM_DATA;
    mi.fType |= MFT_OWNERDRAW;
    mi.dwItemData = reinterpret_cast<ULONG_PTR>(owner);
    static std::vector<std::unique_ptr<OwnerItem>> keep;   // lives as long as menus may be drawn
    keep.emplace_back(owner);
    if (keep.size() > 512) keep.erase(keep.begin(), keep.begin() + 256);
  }
  InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &mi);
}

const TMenuItem* TPopupMenu::ItemFor(UINT id) const {
  // Testing the lower bound first keeps the unsigned subtraction from wrapping.
  if (id < fFirstId || id - fFirstId >= fItems.size()) return nullptr;
  return &fItems[id - fFirstId];
}

// TPM_RETURNCMD makes the call wait and return the chosen id instead of sending WM_COMMAND.
// Dismissing the menu gives 0, so firstId must be above 0 for the two to differ.
UINT TPopupMenu::Track(HWND owner, POINT at) const {
  return static_cast<UINT>(TrackPopupMenuEx(fMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, owner, nullptr));
}

bool MeasureMenuItem(HWND window, MEASUREITEMSTRUCT& item) {
  if (item.CtlType != ODT_MENU) return false;
  auto* o = reinterpret_cast<OwnerItem*>(item.itemData);
  if (!o || o->tag != kMenuTag) return false;
  const int dpi = WindowDpi(window);
  if (o->separator) {
    item.itemWidth = 1;
    item.itemHeight = MulDiv(7, dpi, 96);
    return true;
  }
  HDC dc = GetDC(window);
  // Measured in the font DrawMenuItem uses, so the width fits the painted text.
  HGDIOBJ old = SelectObject(dc, MenuFont(dpi));
  RECT r{};
  DrawTextW(dc, o->text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  // The extra 60 units cover the 30 left of the text and the 12 right of it, leaving 18 to spare.
  item.itemWidth = static_cast<UINT>(r.right + MulDiv(60, dpi, 96));
  item.itemHeight = static_cast<UINT>(MulDiv(26, dpi, 96));
  return true;
}

namespace {
// Whether the item carrying `data` in `menu` opens a submenu (the item's
// id is not the submenu handle everywhere, so the item is looked up).
bool HasSubmenu(HMENU menu, ULONG_PTR data) {
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    MENUITEMINFOW mi{sizeof(mi)};
    mi.fMask = MIIM_DATA | MIIM_SUBMENU;
    // Each dark item has its own OwnerItem, so its address identifies one entry in the menu.
    if (GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mi) && mi.dwItemData == data) return mi.hSubMenu != nullptr;
  }
  return false;
}
}  // namespace

bool DrawMenuItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlType != ODT_MENU) return false;
  auto* o = reinterpret_cast<OwnerItem*>(item.itemData);
  if (!o || o->tag != kMenuTag) return false;
  const TTheme& t = CurrentTheme();
  const bool selected = (item.itemState & ODS_SELECTED) != 0, grayed = (item.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  RECT r = item.rcItem;
  // A disabled item under the pointer keeps the plain background.
  FillRect(item.hDC, &r, ThemeBrush(selected && !grayed ? t.MenuHot : t.MenuBack));
  const int dpi = WindowDpi(WindowFromDC(item.hDC));
  if (o->separator) {
    RECT line{r.left + MulDiv(8, dpi, 96), (r.top + r.bottom) / 2, r.right - MulDiv(8, dpi, 96), (r.top + r.bottom) / 2 + 1};
    FillRect(item.hDC, &line, ThemeBrush(t.Border));
    return true;
  }
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, grayed ? t.ButtonDisabledText : t.Text);
  HGDIOBJ old = SelectObject(item.hDC, MenuFont(dpi));
  if (item.itemState & ODS_CHECKED) {
    // The mark is centred in the first 28 units; the caption starts at 30, so they never overlap.
    RECT c{r.left, r.top, r.left + MulDiv(28, dpi, 96), r.bottom};
    DrawTextW(item.hDC, o->radio ? L"\x25CF" : L"\x2713", -1, &c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  const std::wstring& text = o->text;
  const auto tab = text.find(L'\t');
  RECT tr{r.left + MulDiv(30, dpi, 96), r.top, r.right - MulDiv(12, dpi, 96), r.bottom};
  // Only the part before the tab is drawn here: for "Open\tCtrl+O" that is 4 characters, and the
  // shortcut is then right-aligned in the same rectangle.
  DrawTextW(item.hDC, text.c_str(), static_cast<int>(tab == std::wstring::npos ? text.size() : tab), &tr,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (tab != std::wstring::npos) DrawTextW(item.hDC, text.c_str() + tab + 1, -1, &tr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  // A submenu's arrow in the theme's colour. The system paints its own
  // light arrow box after this message; the item is clipped out so that
  // it cannot.
  if (HasSubmenu(reinterpret_cast<HMENU>(item.hwndItem), item.itemData)) {
    RECT a{r.right - MulDiv(22, dpi, 96), r.top, r.right - MulDiv(6, dpi, 96), r.bottom};
    DrawTextW(item.hDC, L"\x25B8", -1, &a, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(item.hDC, old);
  ExcludeClipRect(item.hDC, r.left, r.top, r.right, r.bottom);
  return true;
}

}  // namespace hw::ui
