/*
 * Lets the user pick a part of the screen from a still picture of it. Create copies the whole
 * virtual screen, and a darker version of it, before the window exists, so the window is not in
 * its own picture. Mouse and timer events go to the presenter, and Paint draws the dark picture
 * with the bright one inside the presenter's outline. After an OK, TakenPng cuts the chosen area
 * out of the bright picture. The window covers the virtual screen exactly, so client and picture
 * coordinates are the same.
 */
#include "ui/uCatch.h"

#include <windowsx.h>

#include <optional>

#include "online/Catch.h"
#include "shell/Png.h"
#include "ui/kit/Modal.h"

namespace hw {
namespace {

constexpr UINT_PTR kHoverTimer = 1;

// A 32-bit top-down picture with its pixels in reach.
struct TPicture {
  // Owned by this struct and deleted in its destructor. The pixel pointer below refers to the
  // bitmap's own memory and is valid only as long as the bitmap lives.
  HBITMAP bitmap = nullptr;
  std::uint8_t* bits = nullptr;
  int width = 0, height = 0;

  bool Make(HDC dc, int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height puts the top row first in memory. With 4 bytes a pixel there is no row
    // padding, so pixel (x, y) starts at byte (y * width + x) * 4.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<std::uint8_t*>(p);
    width = w;
    height = h;
    return bitmap != nullptr;
  }
  ~TPicture() {
    if (bitmap) DeleteObject(bitmap);
  }
};

class TFrmCatch : public ui::TModalWindow {
 public:
  bool Create(HWND owner) {
    // The origin can be negative: a 1920 pixel wide monitor to the left of the primary one gives x
    // = -1920.
    fOrigin = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (w <= 0 || h <= 0 || !TakeSnapshot(w, h)) return false;
    // Made before the window, because the message handlers use the presenter without testing for
    // it.
    fPresenter.emplace(w, h);
    RegisterWindowClass(kCatchWindowClass);
    if (!CreateWindowFor(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kCatchWindowClass, L"", WS_POPUP, 0, 0, 1, 1, owner))
      return false;
    PlaceOverScreen();
    return true;
  }

  // The taken area's pixels as PNG; none unless it ended with OK.
  Bytes TakenPng() const {
    const TCatchRect r = fPresenter->Taken();
    if (r.Empty()) return {};
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(r.Width()) * r.Height() * 4);
    for (int y = r.top; y < r.bottom; ++y) {
      // In a picture 1920 wide, row 2 from column 10 starts at byte (2 * 1920 + 10) * 4 = 15400.
      // The area is copied row by row because its rows do not adjoin in the full picture.
      const std::uint8_t* row = fScreen.bits + (static_cast<std::size_t>(y) * fScreen.width + r.left) * 4;
      pixels.insert(pixels.end(), row, row + static_cast<std::size_t>(r.Width()) * 4);
    }
    return EncodePng(r.Width(), r.Height(), pixels.data(), pixels.size());
  }

 protected:
  void Shown() override {
    PlaceOverScreen();   // the modal loop centres windows; this one covers the screen
    SetTimer(fHandle, kHoverTimer, 100, nullptr);
    SetFocus(fHandle);
  }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      // Claims the background is already erased. Paint covers the whole client area, so erasing
      // first would only cause flicker.
      case WM_ERASEBKGND: return 1;
      case WM_PAINT: Paint(); return 0;
      case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, IDC_CROSS));
        return TRUE;
      case WM_LBUTTONDOWN:
        // Capture keeps the moves and the button release coming here for the whole drag. The
        // signed coordinate macros matter with it, since a captured position can be negative.
        SetCapture(fHandle);
        fPresenter->OnLeftDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        InvalidateRect(fHandle, nullptr, FALSE);
        return 0;
      case WM_MOUSEMOVE:
        if (fPresenter->OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) InvalidateRect(fHandle, nullptr, FALSE);
        return 0;
      case WM_LBUTTONUP: {
        if (GetCapture() == fHandle) ReleaseCapture();
        const TCatchStep step = fPresenter->OnLeftUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        InvalidateRect(fHandle, nullptr, FALSE);
        // Any other step leaves the window open for another try.
        if (step == TCatchStep::Take) Finish(IDOK);
        return 0;
      }
      case WM_RBUTTONUP: Finish(IDCANCEL); return 0;
      case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) Finish(IDCANCEL);
        return 0;
      case WM_TIMER:
        if (wParam == kHoverTimer && fPresenter->OnHoverWindow(WindowUnderCursor())) InvalidateRect(fHandle, nullptr, FALSE);
        return 0;
      default: break;
    }
    return ui::TModalWindow::HandleMessage(message, wParam, lParam);
  }

 private:
  void PlaceOverScreen() {
    SetWindowPos(fHandle, HWND_TOPMOST, fOrigin.x, fOrigin.y, fScreen.width, fScreen.height, SWP_NOACTIVATE);
  }

  void Finish(int result) {
    KillTimer(fHandle, kHoverTimer);
    EndModal(result);
  }

  bool TakeSnapshot(int w, int h) {
    HDC screen = GetDC(nullptr);
    bool ok = fScreen.Make(screen, w, h) && fDimmed.Make(screen, w, h);
    if (ok) {
      HDC mem = CreateCompatibleDC(screen);
      HGDIOBJ old = SelectObject(mem, fScreen.bitmap);
      // The screen's own coordinates start at the primary monitor, hence the origin as source
      // offset. CAPTUREBLT brings layered windows into the picture.
      ok = BitBlt(mem, 0, 0, w, h, screen, fOrigin.x, fOrigin.y, SRCCOPY | CAPTUREBLT) != FALSE;
      SelectObject(mem, old);
      DeleteDC(mem);
      // GDI may batch its drawing; the flush makes sure the copy has reached memory before the
      // loop below reads the pixels directly.
      GdiFlush();
      // The area outside the selection is shown at half brightness.
      const std::size_t n = static_cast<std::size_t>(w) * h * 4;
      // Halves each byte of the pixel, so 200 becomes 100 and 255 becomes 127.
      for (std::size_t i = 0; i < n; ++i) fDimmed.bits[i] = static_cast<std::uint8_t>(fScreen.bits[i] / 2);
    }
    ReleaseDC(nullptr, screen);
    return ok;
  }

  struct TSearch {
    POINT at;
    HWND skip;
    std::optional<RECT> found;
  };
  // Windows come in z-order, topmost first: the first of this process under the point wins.
  static BOOL CALLBACK FindUnder(HWND w, LPARAM p) {
    auto& s = *reinterpret_cast<TSearch*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    RECT r;
    // This window covers everything and would win each time, so it is skipped. Returning TRUE goes
    // on to the next window; FALSE ends the search with the first match.
    if (w == s.skip || pid != GetCurrentProcessId() || !IsWindowVisible(w) || IsIconic(w) || !GetWindowRect(w, &r) ||
        !PtInRect(&r, s.at))
      return TRUE;
    s.found = r;
    return FALSE;
  }

  // The topmost visible window of this process under the cursor, in picture coordinates.
  std::optional<TCatchRect> WindowUnderCursor() const {
    TSearch s{{}, fHandle, std::nullopt};
    GetCursorPos(&s.at);
    EnumWindows(FindUnder, reinterpret_cast<LPARAM>(&s));
    if (!s.found) return std::nullopt;
    // Turns screen into picture coordinates: with an origin of -1920, a window whose left edge is
    // at -1900 starts at 20.
    return TCatchRect{s.found->left - fOrigin.x, s.found->top - fOrigin.y, s.found->right - fOrigin.x,
                      s.found->bottom - fOrigin.y};
  }

  void Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(fHandle, &ps);
    const int w = fScreen.width, h = fScreen.height;
    // The picture is put together off screen and copied to the window in one go, so the dark stage
    // is not seen by itself.
    HDC buffer = CreateCompatibleDC(dc);
    HBITMAP canvas = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ oldCanvas = SelectObject(buffer, canvas);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ oldSource = SelectObject(source, fDimmed.bitmap);
    BitBlt(buffer, 0, 0, w, h, source, 0, 0, SRCCOPY);
    const TCatchRect o = fPresenter->Outline();
    if (!o.Empty()) {
      SelectObject(source, fScreen.bitmap);
      BitBlt(buffer, o.left, o.top, o.Width(), o.Height(), source, o.left, o.top, SRCCOPY);
      // The outline colour is stored as 0x00BBGGRR, as COLORREF is.
      HBRUSH pen = CreateSolidBrush(static_cast<COLORREF>(kCatchOutlineColor));
      RECT frame{o.left, o.top, o.right, o.bottom};
      FrameRect(buffer, &frame, pen);
      // The second frame lies one pixel further in, which makes the outline two pixels thick
      // without leaving the area.
      InflateRect(&frame, -1, -1);
      FrameRect(buffer, &frame, pen);
      DeleteObject(pen);
    }
    BitBlt(dc, 0, 0, w, h, buffer, 0, 0, SRCCOPY);
    // The old objects go back first, because a bitmap should not stay selected in a device context
    // when it is deleted or used elsewhere. fScreen and fDimmed outlive this call and are needed
    // for the next paint.
    SelectObject(source, oldSource);
    DeleteDC(source);
    SelectObject(buffer, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(buffer);
    EndPaint(fHandle, &ps);
  }

  POINT fOrigin{};
  TPicture fScreen, fDimmed;
  std::optional<TCatchPresenter> fPresenter;
};

}  // namespace

Bytes CatchScreenArea(HWND owner) {
  TFrmCatch window;
  if (!window.Create(owner)) return {};
  // No dimming sheet over the owner: it would be the window found under the
  // cursor. The window covers the screen, so the owner gets no input anyway.
  if (window.ShowModal(nullptr) != IDOK) return {};
  return window.TakenPng();
}

}  // namespace hw
