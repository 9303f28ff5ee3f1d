/*
 * Creates and paints the kit's controls: owner-drawn buttons, panels that host them, and small
 * custom classes for rich labels, switches, status pictures and spinners. Nearly all state hangs
 * on the windows as properties, so the free functions need only a handle; a setter stores the
 * value and invalidates, and painting reads it back. A button is drawn when its parent passes
 * WM_DRAWITEM to DrawKitItem, while the custom classes share one window procedure that paints
 * through a buffer. Input flips the state first and then sends WM_COMMAND to the parent.
 * Properties are removed when the window is destroyed.
 */
#include "ui/kit/Controls.h"

#include <commctrl.h>

#include <cmath>
#include <memory>

#include "ui/kit/Theme.h"

namespace hw::ui {
namespace {

// Property keys shared by setters, getters and painters. A value of 0 cannot be told from a
// missing property, so numbers are stored plus one.
constexpr wchar_t kNameProp[] = L"HwName";
constexpr wchar_t kKindProp[] = L"HwButtonKind";
constexpr wchar_t kHotProp[] = L"HwHot";
constexpr wchar_t kSelectedProp[] = L"HwSelected";
constexpr wchar_t kMarkedProp[] = L"HwMarked";
constexpr wchar_t kStateProp[] = L"HwState";

// Spinner and status picture use the same timer id; each window has its own timers, so they do not
// collide.
constexpr UINT_PTR kAnimateTimer = 1;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

TButtonKind KindOf(HWND h) {
  // Undoes the plus one of CreateButton. Without the property the result is no valid kind, so ask
  // IsKitButton first, as DrawKitItem does.
  return static_cast<TButtonKind>(reinterpret_cast<UINT_PTR>(GetPropW(h, kKindProp)) - 1);
}

LRESULT CALLBACK ButtonHover(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  switch (msg) {
    case WM_MOUSEMOVE:
      // The property marks that the pointer is already inside, so that the many moves over a
      // button cause one repaint and one tracking request.
      if (!GetPropW(h, kHotProp)) {
        SetPropW(h, kHotProp, reinterpret_cast<HANDLE>(1));
        // Leave tracking ends once WM_MOUSELEAVE has been sent, so it is requested again on each
        // new entry.
        TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, h, 0};
        TrackMouseEvent(&t);
        InvalidateRect(h, nullptr, FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      RemovePropW(h, kHotProp);
      InvalidateRect(h, nullptr, FALSE);
      break;
    case WM_NCDESTROY:
      RemovePropW(h, kHotProp);
      RemovePropW(h, kKindProp);
      RemovePropW(h, kSelectedProp);
      RemovePropW(h, kMarkedProp);
      RemovePropW(h, kNameProp);
      // The subclass must be taken off before the window is gone; the message still goes on down
      // the chain.
      RemoveWindowSubclass(h, ButtonHover, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

HFONT FontOf(HWND h) { return reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)); }

// A bold twin of a font, made on demand and kept per font.
HFONT BoldOf(HFONT font) {
  LOGFONTW lf{};
  if (!font || !GetObjectW(font, sizeof lf, &lf)) return font;
  // Set before the comparison, because the cache stores the description with the bold weight
  // already in it.
  lf.lfWeight = FW_BOLD;
  static std::unique_ptr<std::pair<LOGFONTW, HFONT>> cache;
  if (cache && memcmp(&cache->first, &lf, sizeof lf) == 0) return cache->second;
  // Only one bold font is held: asking for the twin of a different font deletes the previous one.
  // Callers must therefore not keep the returned handle, nor delete it.
  if (cache) DeleteObject(cache->second);
  cache = std::make_unique<std::pair<LOGFONTW, HFONT>>(lf, CreateFontIndirectW(&lf));
  return cache->second;
}

// Turns a length meant for 96 dpi into pixels of the window's monitor: 8 becomes 12 at 144 dpi.
int DpiScale(HWND h, int v) { return MulDiv(v, WindowDpi(h), 96); }

void FillRound(HDC dc, const RECT& r, COLORREF fill, COLORREF edge, int radius) {
  HGDIOBJ oldBrush = SelectObject(dc, ThemeBrush(fill));
  HPEN pen = CreatePen(PS_SOLID, 1, edge);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  RoundRect(dc, r.left, r.top, r.right, r.bottom, radius, radius);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  // Only the pen was made here; the brush comes from ThemeBrush and is left alone.
  DeleteObject(pen);
}

// --- Small custom classes: state in properties, painting in their procedure ---

struct RichState {
  TRichText runs;
  bool rtl = false, centred = false;
};

// A run's font: the label's, bold on request, some points larger on request.
HFONT RunFont(HWND h, HFONT normal, const TTextRun& run, std::vector<HFONT>& made) {
  HFONT base = run.Bold ? BoldOf(normal) : normal;
  LOGFONTW lf{};
  if (!run.SizeDelta || !base || !GetObjectW(base, sizeof lf, &lf)) return base;
  // Points to pixels: 3 points at 96 dpi are 4 pixels.
  const int grow = MulDiv(run.SizeDelta, WindowDpi(h), 72);
  // A negative height means character height and a positive one cell height, so growing moves away
  // from zero: -16 becomes -20.
  lf.lfHeight = lf.lfHeight < 0 ? lf.lfHeight - grow : lf.lfHeight + grow;
  // Only fonts created here go into `made`, which the caller deletes; the label's font and its
  // bold twin must not be in it.
  made.push_back(CreateFontIndirectW(&lf));
  return made.back();
}

void PaintRich(HWND h, HDC dc) {
  auto* s = reinterpret_cast<RichState*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  RECT r;
  GetClientRect(h, &r);
  const TTheme& t = CurrentTheme();
  FillRect(dc, &r, ThemeBrush(t.Back));
  // The state is attached after the window is created, so a paint may find none and then only
  // clears the background.
  if (!s) return;
  SetBkMode(dc, TRANSPARENT);
  HFONT normal = FontOf(h);
  std::vector<HFONT> made, fonts;
  // Fonts are chosen once, so that measuring and drawing use the same ones and the widths agree.
  for (const auto& run : s->runs) fonts.push_back(RunFont(h, normal, run, made));
  // Measure first: the runs are placed as one line, from the right for
  // right-to-left languages, centred on request; runs of other sizes share
  // the base line.
  int total = 0, ascent = 0, height = 0;
  std::vector<SIZE> sizes;
  std::vector<int> ascents;
  for (std::size_t i = 0; i < s->runs.size(); ++i) {
    const auto& run = s->runs[i];
    SelectObject(dc, fonts[i]);
    SIZE sz{};
    GetTextExtentPoint32W(dc, run.Text.c_str(), static_cast<int>(run.Text.size()), &sz);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    sizes.push_back(sz);
    ascents.push_back(tm.tmAscent);
    total += sz.cx;
    ascent = tm.tmAscent > ascent ? tm.tmAscent : ascent;
    height = sz.cy > height ? sz.cy : height;
  }
  // In a label 200 wide, runs of 120 in total start at 40 when centred, at 80 for right-to-left
  // and at 0 otherwise. Centring wins over direction.
  int x = s->centred ? (r.right - total) / 2 : s->rtl ? r.right - total : 0;
  const int top = (r.bottom - height) / 2;
  for (std::size_t i = 0; i < s->runs.size(); ++i) {
    const auto& run = s->runs[i];
    SelectObject(dc, fonts[i]);
    // Colour 0 on a run that is not bold stands for the theme's text colour.
    SetTextColor(dc, run.Bold || run.Color ? run.Color : t.Text);
    // A run with ascent 16 beside one with 20 starts 4 pixels lower, which puts both on one base
    // line.
    TextOutW(dc, x, top + ascent - ascents[i], run.Text.c_str(), static_cast<int>(run.Text.size()));
    x += sizes[i].cx;
  }
  // Puts the label's font back first, since a font still selected in a DC must not be deleted.
  SelectObject(dc, normal);
  for (HFONT f : made) DeleteObject(f);
}

void PaintSwitch(HWND h, HDC dc) {
  RECT r;
  GetClientRect(h, &r);
  const TTheme& t = CurrentTheme();
  FillRect(dc, &r, ThemeBrush(t.Back));
  const bool on = GetSwitch(h);
  const bool enabled = IsWindowEnabled(h);
  const int height = r.bottom - r.top;
  RECT track{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  // The corner size equals the full height, which makes both ends half circles.
  FillRound(dc, track, on && enabled ? t.Accent : t.Button, t.Border, height);
  // At 96 dpi a switch 24 pixels high gets a knob of 18, with 3 pixels free above, below and at
  // the end it rests on.
  const int knob = height - DpiScale(h, 6);
  const int kx = on ? track.right - knob - DpiScale(h, 3) : track.left + DpiScale(h, 3);
  RECT k{kx, r.top + (height - knob) / 2, kx + knob, r.top + (height + knob) / 2};
  HGDIOBJ oldBrush = SelectObject(dc, ThemeBrush(on ? t.AccentText : t.ButtonDisabledText));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Ellipse(dc, k.left, k.top, k.right, k.bottom);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (GetFocus() == h) DrawFocusRect(dc, &r);
}

void PaintPicture(HWND h, HDC dc) {
  RECT r;
  GetClientRect(h, &r);
  const TTheme& t = CurrentTheme();
  FillRect(dc, &r, ThemeBrush(t.Back));
  const int state = GetPictureState(h);
  const int phase = static_cast<int>(reinterpret_cast<UINT_PTR>(GetPropW(h, L"HwPhase")));
  const int size = (r.right < r.bottom ? r.right : r.bottom) - DpiScale(h, 4);
  const int cx = r.right / 2, cy = r.bottom / 2;
  const COLORREF colors[4] = {t.SubText, RGB(0x2E, 0x8B, 0xEF), RGB(0xF0, 0x8C, 0x00), t.Accent};
  // The mask keeps the index within the four colours.
  const COLORREF c = colors[state & 3];
  // The disc; while working a ring pulses around it.
  int d = size * 3 / 4;
  // The disc grows from 60 to 75 per cent of the size in six steps and starts again; at rest it
  // stays at three quarters.
  if (state == 1) d = size * (60 + 3 * (phase % 6)) / 100;
  HGDIOBJ oldBrush = SelectObject(dc, ThemeBrush(c));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Ellipse(dc, cx - d / 2, cy - d / 2, cx + d / 2, cy + d / 2);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  // The sign inside: a check mark (all well), "!" (problems), a dot (idle).
  HPEN pen = CreatePen(PS_SOLID, DpiScale(h, 4), RGB(0xFF, 0xFF, 0xFF));
  oldPen = SelectObject(dc, pen);
  // The signs are laid out in sixths of the disc, so they grow with it: a disc of 48 gives a unit
  // of 8.
  const int u = d / 6;
  if (state == 3) {
    POINT p[3] = {{cx - 2 * u, cy}, {cx - u / 2, cy + 3 * u / 2}, {cx + 2 * u, cy - 3 * u / 2}};
    Polyline(dc, p, 3);
  } else if (state == 2) {
    MoveToEx(dc, cx, cy - 2 * u, nullptr);
    LineTo(dc, cx, cy + u / 2);
    MoveToEx(dc, cx, cy + 3 * u / 2, nullptr);
    // One pixel of line drawn with the thick pen makes the dot below the stroke.
    LineTo(dc, cx, cy + 3 * u / 2 + 1);
  } else if (state == 1) {
    // Arcs run counterclockwise by default, here from three o'clock to twelve, which gives the
    // upper right quarter.
    Arc(dc, cx - u * 2, cy - u * 2, cx + u * 2, cy + u * 2, cx + u * 2, cy, cx, cy - u * 2);
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void PaintSpinner(HWND h, HDC dc) {
  RECT r;
  GetClientRect(h, &r);
  const TTheme& t = CurrentTheme();
  FillRect(dc, &r, ThemeBrush(t.Back));
  const int frame = GetSpinnerFrame(h);
  const int size = r.right < r.bottom ? r.right : r.bottom;
  const double radius = size * 0.36;
  // Small spinners keep dots of at least 2 pixels.
  const int dot = size / 8 > 2 ? size / 8 : 2;
  for (int i = 0; i < 12; ++i) {
    // The dot of the current frame is brightest; the ones behind it fade.
    const int age = (frame - i + 12) % 12;
    // At frame 2, dot 2 has age 0 and the accent colour, dot 11 has age (2 - 11 + 12) % 12 = 3 and
    // the middle tone, and dot 3 has age 11 and is faintest.
    const COLORREF c = age == 0 ? t.Accent : age < 4 ? t.SubText : t.Border;
    // Thirty degrees per dot; sine for x and minus cosine for y put dot 0 at the top and let the
    // numbers run clockwise.
    const double a = i * 3.14159265358979 / 6;
    const int x = r.right / 2 + static_cast<int>(radius * std::sin(a));
    const int y = r.bottom / 2 - static_cast<int>(radius * std::cos(a));
    HGDIOBJ oldBrush = SelectObject(dc, ThemeBrush(c));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, x - dot / 2, y - dot / 2, x + dot / 2 + 1, y + dot / 2 + 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
  }
}

using PaintFn = void (*)(HWND, HDC);

// Double-buffered painting for the custom classes.
void Paint(HWND h, PaintFn fn) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  HDC mem = CreateCompatibleDC(dc);
  // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would lose
  // the colours. An empty window still gets one pixel.
  HBITMAP bmp = CreateCompatibleBitmap(dc, r.right > 0 ? r.right : 1, r.bottom > 0 ? r.bottom : 1);
  HGDIOBJ old = SelectObject(mem, bmp);
  // A new memory DC starts with the system font, so the control's own is selected for the painter.
  SelectObject(mem, FontOf(h));
  fn(h, mem);
  BitBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, SRCCOPY);
  // The bitmap has to be out of the DC before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  EndPaint(h, &ps);
}

void Notify(HWND h) {
  SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), BN_CLICKED), reinterpret_cast<LPARAM>(h));
}

// Serves all the custom classes and tells them apart by class name; whatever is not a switch, rich
// label or spinner is treated as a status picture.
LRESULT CALLBACK CustomProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  wchar_t cls[32] = {};
  GetClassNameW(h, cls, 32);
  const bool isSwitch = lstrcmpW(cls, L"HwSwitch") == 0;
  const bool isRich = lstrcmpW(cls, L"HwRichLabel") == 0;
  const bool isSpinner = lstrcmpW(cls, L"HwSpinner") == 0;
  switch (msg) {
    case WM_SETFONT:
      // DefWindowProc keeps no font for a custom class, so the handle is stored here for
      // WM_GETFONT. The sender still owns the font.
      SetPropW(h, L"HwFont", reinterpret_cast<HANDLE>(wp));
      if (LOWORD(lp)) InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_GETFONT: {
      HANDLE f = GetPropW(h, L"HwFont");
      return reinterpret_cast<LRESULT>(f ? f : GetStockObject(DEFAULT_GUI_FONT));
    }
    // Reports the background as done; each painter fills it in the buffer, which avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      Paint(h, isSwitch ? PaintSwitch : isRich ? PaintRich : isSpinner ? PaintSpinner : PaintPicture);
      return 0;
    case WM_GETDLGCODE: return isSwitch ? DLGC_BUTTON : DLGC_STATIC;
    case WM_LBUTTONDOWN:
      if (isSwitch) {
        SetFocus(h);
        // The state changes before the parent is told, so its handler can read the new value with
        // GetSwitch.
        SetSwitch(h, !GetSwitch(h));
        Notify(h);
      }
      return 0;
    case WM_KEYDOWN:
      if (isSwitch && wp == VK_SPACE) {
        SetSwitch(h, !GetSwitch(h));
        Notify(h);
        return 0;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      break;
    case WM_TIMER:
      if (wp == kAnimateTimer) {
        if (isSpinner) {
          // SetSpinnerFrame also invalidates. At 80 ms a tick, twelve frames make a turn in about
          // one second.
          SetSpinnerFrame(h, (GetSpinnerFrame(h) + 1) % 12);
        } else {
          const auto phase = reinterpret_cast<UINT_PTR>(GetPropW(h, L"HwPhase"));
          // The phase just counts up; PaintPicture reduces it to six steps, so one pulse lasts
          // about 0.7 seconds at 120 ms a tick.
          SetPropW(h, L"HwPhase", reinterpret_cast<HANDLE>(phase + 1));
          InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
      }
      break;
    case WM_NCDESTROY:
      // Frees what CreateRichLabel attached; the other classes use no window data.
      if (isRich) delete reinterpret_cast<RichState*>(GetWindowLongPtrW(h, GWLP_USERDATA));
      for (const wchar_t* p : {L"HwFont", L"HwPhase", kStateProp, kNameProp}) RemovePropW(h, p);
      break;
    default:
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

HWND CreateCustom(HWND parent, const wchar_t* cls, const wchar_t* name, DWORD style, int id = 0) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = CustomProc;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursorW(nullptr, lstrcmpW(cls, L"HwSwitch") == 0 ? IDC_HAND : IDC_ARROW);
  wc.lpszClassName = cls;
  RegisterClassExW(&wc);   // a second registration fails harmlessly
  HWND h = CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
  SetControlName(h, name);
  return h;
}

BOOL CALLBACK FindByName(HWND h, LPARAM l) {
  auto* search = reinterpret_cast<std::pair<const wchar_t*, HWND>*>(l);
  // A name is an atom, and an atom keeps the spelling of its first use in
  // the process: "btnCancel" reads back as "btncancel" once the message box
  // has named its button so. Names are therefore compared ignoring case.
  if (lstrcmpiW(ControlName(h).c_str(), search->first) == 0) {
    // The pair carries the wanted name in and the window out; returning FALSE then ends the
    // enumeration.
    search->second = h;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void SetControlName(HWND control, const wchar_t* name) {
  if (!control || !name) return;
  // The name lives as an atom so that no memory hangs on the window.
  SetPropW(control, kNameProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(AddAtomW(name))));
}

std::wstring ControlName(HWND control) {
  // A window without a name gives atom 0 and so an empty text.
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(control, kNameProp)));
  if (!atom) return {};
  wchar_t buf[128] = {};
  return GetAtomNameW(atom, buf, 128) ? buf : L"";
}

HWND FindControl(HWND parent, const wchar_t* name) {
  std::pair<const wchar_t*, HWND> search{name, nullptr};
  // The enumeration also enters children of children, so controls inside panels are found from the
  // top window. Without a match the result is null.
  EnumChildWindows(parent, FindByName, reinterpret_cast<LPARAM>(&search));
  return search.second;
}

HWND CreateButton(HWND parent, int id, const std::wstring& text, const wchar_t* name, TButtonKind kind) {
  // Owner-drawn: the parent must route WM_DRAWITEM to DrawKitItem, or the button stays unpainted.
  HWND h = CreateWindowExW(0, L"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 10,
                           10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
  if (!h) return nullptr;
  // Plus one, so that a kind with value 0 does not become a null property and fail IsKitButton.
  SetPropW(h, kKindProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(kind) + 1));
  SetControlName(h, name);
  SetWindowSubclass(h, ButtonHover, 0, 0);
  return h;
}

void SetButtonSelected(HWND button, bool selected) {
  if (selected) SetPropW(button, kSelectedProp, reinterpret_cast<HANDLE>(1));
  else RemovePropW(button, kSelectedProp);
  InvalidateRect(button, nullptr, FALSE);
}

bool IsButtonSelected(HWND button) { return GetPropW(button, kSelectedProp) != nullptr; }

// The kind property doubles as the sign that CreateButton made this window.
bool IsKitButton(HWND h) { return h && GetPropW(h, kKindProp) != nullptr; }

void SetButtonMarked(HWND button, bool marked) {
  if (marked) SetPropW(button, kMarkedProp, reinterpret_cast<HANDLE>(1));
  else RemovePropW(button, kMarkedProp);
  InvalidateRect(button, nullptr, FALSE);
}

bool IsButtonMarked(HWND button) { return GetPropW(button, kMarkedProp) != nullptr; }

// Returns false, having drawn nothing, for items that are not kit buttons, so that the caller can
// pass the message on. The colours are settled in a fixed order: kind, then pressed or hot, then
// disabled, where later steps override earlier ones.
bool DrawKitItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlType != ODT_BUTTON || !IsKitButton(item.hwndItem)) return false;
  const TTheme& t = CurrentTheme();
  HWND h = item.hwndItem;
  HDC dc = item.hDC;
  const RECT r = item.rcItem;
  const TButtonKind kind = KindOf(h);
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool hot = GetPropW(h, kHotProp) != nullptr;
  const bool selected = IsButtonSelected(h);

  // The parent's own background (the top bar or the window) around the button.
  HBRUSH parentBrush = reinterpret_cast<HBRUSH>(
      SendMessageW(GetParent(h), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
  LOGBRUSH lb{};
  // Reads the colour out of the brush the parent answered with; without a usable brush the theme's
  // background serves. A bar panel answers with its bar colour, so its buttons blend in.
  const COLORREF parentBack = parentBrush && GetObjectW(parentBrush, sizeof lb, &lb) ? lb.lbColor : t.Back;
  FillRect(dc, &r, ThemeBrush(parentBack));
  COLORREF fill = t.Button, text = t.ButtonText;
  if (kind == TButtonKind::Accent) {
    fill = pressed ? t.ButtonPressed : t.Accent;
    text = t.AccentText;
  } else if (kind == TButtonKind::Page) {
    fill = selected ? t.Back : parentBack;
    text = selected ? t.Accent : t.Text;
  } else if (kind == TButtonKind::Link) {
    fill = parentBack;
    text = t.Link;
  }
  // Accent is left out because its pressed colour was chosen above. A pressed link does get a
  // fill, but it is only painted for the other kinds.
  if (pressed && kind != TButtonKind::Accent) fill = t.ButtonPressed;
  else if (hot && !disabled && kind != TButtonKind::Link) fill = kind == TButtonKind::Accent ? t.ButtonPressed : t.ButtonHot;
  if (disabled) {
    text = t.ButtonDisabledText;
    // Also takes back the accent or pressed fill, so a disabled accent button looks like a plain
    // one.
    if (kind == TButtonKind::Accent) fill = t.Button;
  }
  const int radius = DpiScale(h, 6);
  if (kind == TButtonKind::Page) {
    FillRect(dc, &r, ThemeBrush(fill));
    if (selected) {   // the current page: an accent bar under its caption
      RECT bar{r.left, r.bottom - DpiScale(h, 3), r.right, r.bottom};
      FillRect(dc, &bar, ThemeBrush(t.Accent));
    }
  } else if (kind != TButtonKind::Link) {
    // An accent button's edge has the colour of its fill, so no border shows.
    FillRound(dc, r, fill, kind == TButtonKind::Accent ? fill : t.Border, radius);
  }
  wchar_t caption[256] = {};
  GetWindowTextW(h, caption, 256);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text);
  HGDIOBJ old = SelectObject(dc, kind == TButtonKind::Page || kind == TButtonKind::Accent ? BoldOf(FontOf(h)) : FontOf(h));
  RECT tr = r;
  UINT format = (kind == TButtonKind::Link ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  // Follows the window's keyboard cue state: the underline of the access key is left out while
  // Windows hides it, and the & is not shown either way.
  if (SendMessageW(h, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) format |= DT_HIDEPREFIX;
  DrawTextW(dc, caption, -1, &tr, format);
  SelectObject(dc, old);
  if (IsButtonMarked(h)) {
    const int d = DpiScale(h, 8), m = DpiScale(h, 3);
    // At 96 dpi an 8 pixel dot, 3 pixels from the top and right edges, drawn after the caption so
    // that it lies on top.
    HGDIOBJ oldBrush = SelectObject(dc, ThemeBrush(RGB(0xE8, 0x20, 0x20)));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, r.right - m - d, r.top + m, r.right - m, r.top + m + d);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
  }
  // ODS_NOFOCUSRECT is set while keyboard cues are hidden, and the frame is then left out.
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT f = r;
    InflateRect(&f, -DpiScale(h, 3), -DpiScale(h, 3));
    DrawFocusRect(dc, &f);
  }
  return true;
}

bool TPanel::Create(HWND parent, const wchar_t* name, bool bar) {
  // Set before the window exists, since painting reads it to choose the colour.
  fBar = bar;
  RegisterWindowClass(L"HwPanel");
  // WS_EX_CONTROLPARENT lets Tab navigation enter the panel's children.
  if (!CreateWindowFor(WS_EX_CONTROLPARENT, L"HwPanel", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10,
                       parent))
    return false;
  SetControlName(fHandle, name);
  return true;
}

LRESULT TPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(fHandle, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, ThemeBrush(fBar ? CurrentTheme().Bar : CurrentTheme().Back));
      return 1;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
      if (fBar) {
        SetTextColor(reinterpret_cast<HDC>(wParam), CurrentTheme().Text);
        // Text is drawn with its own background colour, which must match the brush or labels would
        // show as boxes on the bar.
        SetBkColor(reinterpret_cast<HDC>(wParam), CurrentTheme().Bar);
        return reinterpret_cast<LRESULT>(ThemeBrush(CurrentTheme().Bar));
      }
      break;
    case WM_COMMAND:
    case WM_NOTIFY:
      // A panel decides nothing itself: commands climb from panel to panel to the window that
      // handles them, and its answer goes back to the control.
      return SendMessageW(GetParent(fHandle), message, wParam, lParam);
    case WM_DRAWITEM:
      if (DrawKitItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam))) return TRUE;
      // Owner-drawn items that are not kit buttons are left to the parent.
      return SendMessageW(GetParent(fHandle), message, wParam, lParam);
    default:
      break;
  }
  return TWindow::HandleMessage(message, wParam, lParam);
}

HWND CreateRichLabel(HWND parent, const wchar_t* name) {
  HWND h = CreateCustom(parent, L"HwRichLabel", name, 0);
  // The window owns this state, and CustomProc deletes it on WM_NCDESTROY.
  SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new RichState));
  return h;
}

void SetRichText(HWND label, const TRichText& runs, bool rightToLeft, bool centred) {
  auto* s = reinterpret_cast<RichState*>(GetWindowLongPtrW(label, GWLP_USERDATA));
  // Does nothing on a window without rich label state.
  if (!s) return;
  s->runs = runs;
  s->rtl = rightToLeft;
  s->centred = centred;
  std::wstring plain;
  for (const auto& r : runs) plain += r.Text;
  SetWindowTextW(label, plain.c_str());   // what screen readers and tests read
  InvalidateRect(label, nullptr, FALSE);
}

HWND CreateSwitch(HWND parent, int id, const wchar_t* name) { return CreateCustom(parent, L"HwSwitch", name, WS_TABSTOP, id); }

void SetSwitch(HWND control, bool on) {
  // 2 is on and 1 is off; a switch that was never set has no property and reads as off.
  SetPropW(control, kStateProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(on ? 2 : 1)));
  InvalidateRect(control, nullptr, FALSE);
}

bool GetSwitch(HWND control) { return reinterpret_cast<UINT_PTR>(GetPropW(control, kStateProp)) == 2; }

HWND CreateStatusPicture(HWND parent, const wchar_t* name) { return CreateCustom(parent, L"HwStatusPicture", name, 0); }

void SetPictureState(HWND picture, int state) {
  // Unknown states fall back to 0, the idle picture.
  if (state < 0 || state > 3) state = 0;
  SetPropW(picture, kStateProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(state + 1)));
  // Only state 1 moves, so every other state stops the timer; setting 1 again just restarts the
  // interval.
  if (state == 1) SetTimer(picture, kAnimateTimer, 120, nullptr);
  else KillTimer(picture, kAnimateTimer);
  InvalidateRect(picture, nullptr, FALSE);
}

int GetPictureState(HWND picture) {
  const auto v = reinterpret_cast<UINT_PTR>(GetPropW(picture, kStateProp));
  return v ? static_cast<int>(v) - 1 : 0;
}

HWND CreateSpinner(HWND parent, const wchar_t* name) { return CreateCustom(parent, L"HwSpinner", name, 0); }

void SetSpinnerRunning(HWND spinner, bool running) {
  // Stopping keeps the current frame, and a later start goes on from there.
  if (running) SetTimer(spinner, kAnimateTimer, 80, nullptr);
  else KillTimer(spinner, kAnimateTimer);
}

int GetSpinnerFrame(HWND spinner) {
  const auto v = reinterpret_cast<UINT_PTR>(GetPropW(spinner, kStateProp));
  // Before the first frame is set this reads as frame 0.
  return v ? static_cast<int>(v) - 1 : 0;
}

void SetSpinnerFrame(HWND spinner, int frame) {
  // The remainder keeps the sign of the number, hence the second step: -1 becomes 11 and 13
  // becomes 1.
  frame = ((frame % 12) + 12) % 12;
  SetPropW(spinner, kStateProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(frame + 1)));
  InvalidateRect(spinner, nullptr, FALSE);
}

HWND CreateLabel(HWND parent, const std::wstring& text, const wchar_t* name, DWORD style) {
  // The label gets no control id, so it is looked up by the name set below.
  HWND h = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent, nullptr,
                           Instance(), nullptr);
  SetControlName(h, name);
  return h;
}

}  // namespace hw::ui
