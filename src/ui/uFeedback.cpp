/*
 * Asks for a star rating, an e-mail address and three answers, and hands them to TFeedbackThread.
 * The star row is a window class of its own that keeps its rating in a window property, which
 * Submit reads. Submit checks the input, hides the form and starts the post; the post's callback
 * sends a message back to the window, which shows the thanks and ends the modal loop.
 * ShowFeedbackForm returns true only after that message was handled.
 */
#include "ui/uFeedback.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "online/Feedback.h"
#include "shell/Language.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MessageDlg.h"
#include "ui/kit/Modal.h"
#include "ui/kit/Theme.h"

namespace hw {
namespace {

constexpr int kStars = 300, kEmail = 301, kGood = 302, kBad = 303, kWant = 304, kSubmit = 310, kNo = 311;
constexpr wchar_t kStarsClass[] = L"HwStars";
constexpr wchar_t kStarsProp[] = L"HwStarsHalves";   // 0..10 half stars
const UINT kPostEnded = WM_APP + 20;

constexpr TText kRate{L"feedback", L"FrmFeedback.lblrate.Caption", L"How do you rate %s?"};
constexpr TText kEmailLabel{L"feedback", L"FrmFeedback.lblemail.Caption", L"Your e-mail (optional):"};
constexpr TText kGoodLabel{L"feedback", L"FrmFeedback.lblgood.Caption", L"Which feature do you like most?"};
constexpr TText kBadLabel{L"feedback", L"FrmFeedback.lblbad.Caption", L"Which feature do you dislike?"};
constexpr TText kWantLabel{L"feedback", L"FrmFeedback.lblwant.Caption", L"Which feature do you want?"};
constexpr TText kSubmitButton{L"feedback", L"FrmFeedback.btnsubmit.Caption", L"Submit"};
constexpr TText kNoButton{L"feedback", L"FrmFeedback.btnno.Caption", L"Not interested"};

// A property that was never set reads as null, so a new star row starts at 0 without being
// initialised.
int Halves(HWND stars) { return static_cast<int>(reinterpret_cast<UINT_PTR>(GetPropW(stars, kStarsProp))); }

void SetHalves(HWND stars, int halves) {
  // The one place that keeps the rating within 0 to 10. The arrow keys rely on it, and it must
  // come before the unsigned cast, which would turn -1 into a huge number.
  SetPropW(stars, kStarsProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(std::clamp(halves, 0, 10))));
  InvalidateRect(stars, nullptr, TRUE);
}

void StarPoints(POINT (&p)[10], int cx, int cy, int outer) {
  const double inner = outer * 0.45;
  for (int i = 0; i < 10; ++i) {
    // Ten points 36 degrees apart, outer and inner by turns. The first angle is -90 degrees, which
    // is straight up because y grows downwards: with outer 20 it lies 20 above the centre, and the
    // inner points lie 9 from it.
    const double a = -3.14159265358979 / 2 + i * 3.14159265358979 / 5;
    const double r = i % 2 ? inner : outer;
    p[i] = {cx + static_cast<LONG>(std::lround(r * std::cos(a))), cy + static_cast<LONG>(std::lround(r * std::sin(a)))};
  }
}

// The star row: a click or the arrow keys set the rating in half stars.
LRESULT CALLBACK StarsProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Without this, dialog keyboard handling would use the arrow keys to move the focus to another
    // control.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      SetFocus(h);
      RECT r;
      GetClientRect(h, &r);
      const int x = static_cast<short>(LOWORD(lParam));
      // Rounds up to the half star under the cursor. In a row 200 wide, x = 1 gives 209 / 200 = 1,
      // x = 100 gives 5 and x = 199 gives 10; only x = 0 gives 0 and clears the rating.
      SetHalves(h, r.right > 0 ? (x * 10 + r.right - 1) / r.right : 0);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_LEFT || wParam == VK_DOWN) SetHalves(h, Halves(h) - 1);
      if (wParam == VK_RIGHT || wParam == VK_UP) SetHalves(h, Halves(h) + 1);
      return 0;
    case WM_SETFOCUS:
    // The focus rectangle depends on who has the focus, so both changes need a repaint.
    case WM_KILLFOCUS: InvalidateRect(h, nullptr, TRUE); break;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      const ui::TTheme& t = ui::CurrentTheme();
      FillRect(dc, &r, ui::ThemeBrush(t.Back));
      // The outer radius is 9/20 of the smaller of cell width and height. A row of 200 x 40 has
      // cells of 40 and a radius of 18, which leaves 2 pixels free on each side.
      const int cell = r.right / 5, outer = std::min(cell, static_cast<int>(r.bottom)) * 9 / 20;
      HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
      for (int i = 0; i < 5; ++i) {
        POINT p[10];
        const int cx = i * cell + cell / 2;
        StarPoints(p, cx, r.bottom / 2, outer);
        SelectObject(dc, ui::ThemeBrush(t.Border));
        Polygon(dc, p, 10);
        // A rating of 7 gives the stars 7, 5, 3, 1 and -1: three whole ones, a half one and an
        // empty one.
        const int filled = Halves(h) - i * 2;   // 2 whole, 1 half
        if (filled <= 0) continue;
        // The saved state brings back the full clip region; without it the next star would be
        // drawn inside this star's clip and vanish.
        SaveDC(dc);
        // A half star is the whole shape cut off at its centre line.
        IntersectClipRect(dc, cx - outer - 1, 0, filled >= 2 ? cx + outer + 1 : cx, r.bottom);
        SelectObject(dc, ui::ThemeBrush(RGB(0xF5, 0xB3, 0x01)));
        Polygon(dc, p, 10);
        RestoreDC(dc, -1);
      }
      SelectObject(dc, oldPen);
      if (GetFocus() == h) DrawFocusRect(dc, &r);
      EndPaint(h, &ps);
      return 0;
    }
    // Window properties have to be removed by the program before the window is gone, and this is
    // the last message it receives.
    case WM_NCDESTROY: RemovePropW(h, kStarsProp); break;
  }
  return DefWindowProcW(h, message, wParam, lParam);
}

HWND CreateStars(HWND parent) {
  // A static local, so the class is registered once, on the first call; registering the same name
  // again would fail.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = StarsProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
    wc.lpszClassName = kStarsClass;
    return RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  HWND h = CreateWindowExW(0, kStarsClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStars)), GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(h, L"rating");
  return h;
}

HWND CreateEdit(HWND parent, int id, const wchar_t* name, bool multiLine) {
  // ES_AUTOHSCROLL applies to the multi-line boxes too, so long lines scroll instead of wrapping.
  // ES_WANTRETURN makes Enter start a new line there instead of pressing the default button.
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL |
                      (multiLine ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL : 0);
  HWND h = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", style, 0, 0, 10, 10, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(h, name);
  return h;
}

std::wstring Text(HWND h) {
  // The extra character is room for the terminating null. The second resize cuts the string to the
  // count really copied, since the reported length may be larger; an empty box gives an empty
  // string.
  std::wstring s(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  s.resize(static_cast<std::size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
  return s;
}

class TFrmFeedback : public ui::TModalWindow {
 public:
  explicit TFrmFeedback(const TFeedbackIdentity& identity) : fIdentity(identity) {}

  bool Create(HWND owner) {
    RegisterWindowClass(kFeedbackWindowClass);
    if (!CreateWindowFor(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kFeedbackWindowClass, fIdentity.pname,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 480, 470, owner))
      return false;
    SetClientSize(480, 470);
    std::wstring rate = Translate(kRate);
    // Replaces the first placeholder only; a translation without one is shown as it is.
    if (const auto at = rate.find(L"%s"); at != std::wstring::npos) rate.replace(at, 2, fIdentity.pname);
    fRate = ui::CreateLabel(fHandle, rate, L"lblrate", SS_LEFT | SS_NOPREFIX);
    fStars = CreateStars(fHandle);
    fEmailLabel = ui::CreateLabel(fHandle, Translate(kEmailLabel), L"lblemail");
    fEmail = CreateEdit(fHandle, kEmail, L"edtemail", false);
    fLabels[0] = ui::CreateLabel(fHandle, Translate(kGoodLabel), L"lblgood");
    fLabels[1] = ui::CreateLabel(fHandle, Translate(kBadLabel), L"lblbad");
    fLabels[2] = ui::CreateLabel(fHandle, Translate(kWantLabel), L"lblwant");
    fAnswers[0] = CreateEdit(fHandle, kGood, L"memgood", true);
    fAnswers[1] = CreateEdit(fHandle, kBad, L"membad", true);
    fAnswers[2] = CreateEdit(fHandle, kWant, L"memwant", true);
    fSubmit = ui::CreateButton(fHandle, kSubmit, Translate(kSubmitButton), L"btnsubmit", ui::TButtonKind::Accent);
    fNo = ui::CreateButton(fHandle, kNo, Translate(kNoButton), L"btnno");
    DpiChanged();
    LayoutControls();
    ui::ApplyTheme(fHandle);
    return true;
  }

  bool Sent() const { return fSent; }

 protected:
  void Shown() override { SetFocus(fStars); }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && LOWORD(wParam) == kSubmit) {
      Submit();
      return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kNo) {
      EndModal(IDCANCEL);
      return 0;
    }
    if (message == kPostEnded) {
      // The post's outcome is not reported: the thanks come either way.
      ui::ShowMessageDlg(ui::mtInformation, Translate(kThanks), ui::mbOK, GetWindow(fHandle, GW_OWNER));
      // Set only here, so closing the form or declining leaves Sent false.
      fSent = true;
      EndModal(IDOK);
      return 0;
    }
    return ui::TModalWindow::HandleMessage(message, wParam, lParam);
  }

  void DpiChanged() override {
    fFonts.Make(Dpi());
    fFonts.ApplyTo(fHandle);
    SendMessageW(fRate, WM_SETFONT, reinterpret_cast<WPARAM>(fFonts.Big()), TRUE);
  }

  void LayoutControls() override {
    // fNo is the last control Create makes, so a null here means the others may not be there yet.
    if (!fNo) return;
    RECT c;
    GetClientRect(fHandle, &c);
    const int m = Scale(16), w = c.right - 2 * m, line = Scale(22), gap = Scale(6);
    int y = m;
    MoveWindow(fRate, m, y, w, Scale(30), TRUE);
    y += Scale(32);
    MoveWindow(fStars, m, y, Scale(200), Scale(40), TRUE);
    y += Scale(40) + gap;
    MoveWindow(fEmailLabel, m, y, w, line, TRUE);
    y += line;
    MoveWindow(fEmail, m, y, w, Scale(24), TRUE);
    y += Scale(24) + gap;
    // Shares the height left above the buttons among three answers, each with a label and a gap.
    // Unscaled at 470 high, y is 146 here, so each box gets (470 - 146 - 16 - 32 - 6 - 84) / 3 =
    // 62.
    const int answerH = (c.bottom - y - m - Scale(32) - gap - 3 * (line + gap)) / 3;
    for (int i = 0; i < 3; ++i) {
      MoveWindow(fLabels[i], m, y, w, line, TRUE);
      y += line;
      MoveWindow(fAnswers[i], m, y, w, answerH, TRUE);
      y += answerH + gap;
    }
    const int bw = Scale(120), bh = Scale(30);
    MoveWindow(fNo, c.right - m - bw, c.bottom - m - bh, bw, bh, TRUE);
    MoveWindow(fSubmit, c.right - m - 2 * bw - gap, c.bottom - m - bh, bw, bh, TRUE);
  }

 private:
  void Submit() {
    // fPost is not reset, so one form posts at most once. It is still null after a failed check,
    // which lets the user correct the input and submit again.
    if (fPost) return;   // already on its way
    TFeedbackInput in;
    in.email = Text(fEmail);
    in.good = Text(fAnswers[0]);
    in.bad = Text(fAnswers[1]);
    in.want = Text(fAnswers[2]);
    // Seven half stars become 3.5.
    in.stars = Halves(fStars) / 2.0;
    if (const TText* error = CheckFeedback(in)) {
      ui::ShowMessageDlg(ui::mtError, Translate(*error), ui::mbOK, fHandle);
      return;
    }
    // Hidden but not closed: the modal loop keeps running and waits for kPostEnded.
    ShowWindow(fHandle, SW_HIDE);
    // The callback holds only the window handle and posts to it, so it touches no member of the
    // form and the thanks are shown by the window's own thread.
    const HWND self = fHandle;
    fPost = std::make_unique<TFeedbackThread>(
        FeedbackFields(fIdentity.pid, fIdentity.uid, RateFromStars(in.stars), fIdentity.ver, in),
        [self] { PostMessageW(self, kPostEnded, 0, 0); });
  }

  TFeedbackIdentity fIdentity;
  ui::TFonts fFonts;
  HWND fRate = nullptr, fStars = nullptr, fEmailLabel = nullptr, fEmail = nullptr;
  HWND fLabels[3] = {}, fAnswers[3] = {};
  HWND fSubmit = nullptr, fNo = nullptr;
  std::unique_ptr<TFeedbackThread> fPost;
  bool fSent = false;
};

}  // namespace

bool ShowFeedbackForm(HWND owner, const TFeedbackIdentity& identity) {
  TFrmFeedback form(identity);
  // A form that could not be created gives the same false as one the user declined.
  if (!form.Create(owner)) return false;
  form.ShowModal(owner);
  return form.Sent();
}

}  // namespace hw
