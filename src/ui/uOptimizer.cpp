/*
 * Puts the tune-up page on screen and passes the user's actions to a presenter, which holds the
 * groups, ticks and texts. Actions either change the presenter's state at once or return a command
 * whose job runs on a worker thread; Render then copies the state back into the controls. A worker
 * leaves its result under a lock and asks the window thread to collect it in JobDone, which hands
 * it to the presenter. Tree items store their place in the presenter's list, and painting,
 * hovering and ticking find their row through it. One worker exists at a time, and it is joined
 * before another starts or the page goes.
 */
#include "ui/uOptimizer.h"

#include <commctrl.h>

#include "shell/Config.h"
#include "shell/Language.h"
#include "shell/Processes.h"
#include "shell/Text.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Localize.h"
#include "ui/kit/MessageDlg.h"
#include "ui/kit/Theme.h"

namespace hw {
namespace {

const UINT kShowMessage = WM_APP + 21;   // the page became visible

// The presenter's colours are "#RRGGBB" texts.
COLORREF Colour(const std::wstring& hash) {
  // A text of another length, such as an empty one, gives the theme's text colour.
  if (hash.size() != 7) return ui::CurrentTheme().Text;
  // Red comes first in the text but lowest in a COLORREF, so the bytes are taken apart: "#E47100"
  // gives v = 0xE47100 and RGB(228, 113, 0).
  const unsigned long v = std::wcstoul(hash.c_str() + 1, nullptr, 16);
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Tree items carry their place in the presenter's list: row in the low
// word (0xFFFF for a group), group in the high word.
constexpr WORD kGroupRow = 0xFFFF;
// Tag(2, 5) is 0x00020005, and the heading of group 2 is 0x0002FFFF. Both parts are cut to 16
// bits, so a row's index must stay below 0xFFFF or it would read as a heading.
LPARAM Tag(std::size_t group, std::size_t row) { return MAKELPARAM(static_cast<WORD>(row), static_cast<WORD>(group)); }
std::size_t TagGroup(LPARAM tag) { return HIWORD(tag); }
std::size_t TagRow(LPARAM tag) { return LOWORD(tag); }
bool IsGroupTag(LPARAM tag) { return LOWORD(tag) == kGroupRow; }

LPARAM ItemTag(HWND tree, HTREEITEM item) {
  TVITEMW it{};
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  TreeView_GetItem(tree, &it);
  return it.lParam;
}

// The "What is it?" icon: a small disc with a question mark, brighter while hot.
void DrawHintIcon(HDC dc, const RECT& r, bool hot) {
  const ui::TTheme& t = ui::CurrentTheme();
  HGDIOBJ oldBrush = SelectObject(dc, ui::ThemeBrush(hot ? t.Link : t.SubText));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // With no pen, an ellipse comes out one pixel smaller at the right and bottom; the + 1 makes up
  // for that.
  Ellipse(dc, r.left, r.top, r.right + 1, r.bottom + 1);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  // The question mark takes the background colour, so it looks cut out of the disc. The caller has
  // already set the transparent text mode.
  SetTextColor(dc, t.Back);
  RECT q = r;
  DrawTextW(dc, L"?", 1, &q, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

TFrmOptimizer::TFrmOptimizer() {
  TOptPageSetup setup;
  setup.dataFolder = Config().DataPath;
  setup.dark = ui::CurrentTheme().Dark;
  fPresenter = std::make_unique<TOptimizerPresenter>(std::move(setup));
}

// The worker uses this object and the presenter, so it must end before the members go. A
// std::thread destroyed while still joinable would also end the program.
TFrmOptimizer::~TFrmOptimizer() {
  WaitForWorker();
  if (fSummaryFont) DeleteObject(fSummaryFont);
}

void TFrmOptimizer::CreateControls() {
  fPicture = ui::CreateStatusPicture(fHandle, L"wani1");
  fInfo = ui::CreateRichLabel(fHandle, L"lblinfo");
  fInfoEx = ui::CreateLabel(
      fHandle, L"System tuneup can improve your network, speed your Windows and stablize your system.", L"lblinfoex",
      SS_LEFT | SS_NOPREFIX);
  fBtnOptimize = ui::CreateButton(fHandle, kBtnOptimize, L"Optimize", L"btnoptimize", ui::TButtonKind::Accent);
  fSearch = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                            10, 10, fHandle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEdtSearch)),
                            GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(fSearch, L"edtsearch");
  // No name: its text is the job's, never a translated caption.
  fProgressText = ui::CreateLabel(fHandle, L"", nullptr, SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS);
  // Created hidden; Render shows it while a job with a known total runs.
  fProgress = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 10, 10, fHandle, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(fProgress, L"pbprogress");
  fTree.Create(fHandle, kTree, L"wstrvw1");
  // Mouse moves over the list go to the tree, not to this page, so they are caught in TreeProc. It
  // receives this object as its data, so the page has to outlive the tree window.
  SetWindowSubclass(fTree.Handle(), TreeProc, 1, reinterpret_cast<DWORD_PTR>(this));
  fBtnRecommended = ui::CreateButton(fHandle, kBtnRecommended, L"Recommended", L"btnRecommended", ui::TButtonKind::Link);
  fBtnAll = ui::CreateButton(fHandle, kBtnAll, L"Select All", L"btnall", ui::TButtonKind::Link);
  fBtnNone = ui::CreateButton(fHandle, kBtnNone, L"Select None", L"btnnone", ui::TButtonKind::Link);
  fBtnDefault = ui::CreateButton(fHandle, kBtnDefault, L"System Default", L"btnDefault", ui::TButtonKind::Link);

  // The hint over the "What is it?" icons follows the mouse.
  fTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                         fHandle, nullptr, GetModuleHandleW(nullptr), nullptr);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // Tracking means that the code places and shows the tip itself, at screen positions. The page's
  // handle and the tree's handle together identify the tool, and TreeMouseMove has to pass the
  // same pair.
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
  tool.hwnd = fHandle;
  tool.uId = reinterpret_cast<UINT_PTR>(fTree.Handle());
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(fTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));

  // The page is made visible by its creation: its first show comes once
  // the window has painted, so that the list fills in behind a busy page.
  PostMessageW(fHandle, kShowMessage, 0, 0);
}

void TFrmOptimizer::SetFonts(const ui::TFonts& fonts) {
  fonts.ApplyTo(fHandle);
  SendMessageW(fBtnOptimize, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Title()), FALSE);
  // The summary is one size up from the page's font.
  LOGFONTW lf{};
  GetObjectW(fonts.Normal(), sizeof lf, &lf);
  // A negative height is a character height and a positive one a cell height, so growing means
  // moving away from zero. One point is DPI / 72 pixels: at 96 DPI -12 becomes -13, at 144 DPI -18
  // becomes -20.
  lf.lfHeight = lf.lfHeight < 0 ? lf.lfHeight - MulDiv(1, Dpi(), 72) : lf.lfHeight + MulDiv(1, Dpi(), 72);
  if (fSummaryFont) DeleteObject(fSummaryFont);
  fSummaryFont = CreateFontIndirectW(&lf);
  SendMessageW(fInfo, WM_SETFONT, reinterpret_cast<WPARAM>(fSummaryFont), TRUE);
  // The bottom buttons are as wide as their texts, so a new font moves them.
  LayoutControls();
}

// The order matters: the captions change first, then the presenter's texts, then the layout
// measures the new captions. The tree is rebuilt because its items hold copies of the presenter's
// captions.
void TFrmOptimizer::Retranslate() {
  ui::LocalizeWindow(fHandle, L"FrmOptimizer", false);
  SendMessageW(fSearch, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(Translate(kTuneSearchHint).c_str()));
  fPresenter->OnLanguageChange();
  LayoutControls();
  Render(true);
}

// The presenter supplies colours as texts and so has to hear of the theme before the repaint. Rows
// and ticks stay as they are, so the tree is not rebuilt.
void TFrmOptimizer::Restyle() {
  fPresenter->OnStyleChange(ui::CurrentTheme().Dark);
  Render(false);
  InvalidateRect(fHandle, nullptr, TRUE);
}

void TFrmOptimizer::LayoutControls() {
  // This is the last of the placed controls to be created, so once it exists the others do too.
  if (!fBtnDefault) return;
  RECT c;
  GetClientRect(fHandle, &c);
  const int m = Scale(24), top = Scale(16);
  const int btnW = Scale(150), btnH = Scale(40), pic = Scale(64);
  MoveWindow(fPicture, m, top, pic, pic, TRUE);
  const int textLeft = m + pic + Scale(16);
  // At 96 DPI and a client width of 800, the texts run from 24 + 64 + 16 = 104 to 800 - 24 - 150 -
  // 16 = 610.
  const int textRight = c.right - m - btnW - Scale(16);
  MoveWindow(fInfo, textLeft, top + Scale(2), textRight - textLeft, Scale(28), TRUE);
  MoveWindow(fInfoEx, textLeft, top + Scale(34), textRight - textLeft, Scale(34), TRUE);
  MoveWindow(fBtnOptimize, c.right - m - btnW, top + (pic - btnH) / 2, btnW, btnH, TRUE);

  const int searchTop = top + pic + Scale(14), searchH = Scale(24);
  MoveWindow(fSearch, m, searchTop, Scale(260), searchH, TRUE);
  const int barW = Scale(220);
  MoveWindow(fProgress, c.right - m - barW, searchTop + Scale(5), barW, searchH - Scale(10), TRUE);
  const int progLeft = m + Scale(260) + Scale(16);
  MoveWindow(fProgressText, progLeft, searchTop + Scale(4), c.right - m - barW - Scale(12) - progLeft, searchH, TRUE);

  // The bottom row is placed from the lower edge and the tree takes what is left. At 96 DPI and a
  // height of 600, the row starts at 564 and the tree at 128, so the tree is 564 - 10 - 128 = 426
  // high.
  const int bottomH = Scale(24), bottomTop = c.bottom - Scale(12) - bottomH;
  const int treeTop = searchTop + searchH + Scale(10);
  MoveWindow(fTree.Handle(), m, treeTop, c.right - 2 * m, bottomTop - Scale(10) - treeTop, TRUE);

  // The bottom row: each button as wide as its text; System Default 30
  // pixels from the right edge, the others 24 pixels apart from the left.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(fBtnAll, WM_GETFONT, 0, 0));
  auto width = [&](HWND b) {
    wchar_t text[128] = {};
    GetWindowTextW(b, text, 128);
    return ui::TextExtent(b, font, text).cx + Scale(8);
  };
  int x = m;
  for (HWND b : {fBtnRecommended, fBtnAll, fBtnNone}) {
    const int w = width(b);
    MoveWindow(b, x, bottomTop, w, bottomH, TRUE);
    x += w + Scale(24);
  }
  const int dw = width(fBtnDefault);
  MoveWindow(fBtnDefault, c.right - Scale(30) - dw, bottomTop, dw, bottomH, TRUE);
}

// The command runs first, so if it starts a job the following render already shows the page as
// busy. The first show also fills in the translated texts and builds the tree; later ones just
// refresh.
void TFrmOptimizer::Shown() {
  Perform(fPresenter->BeginShow());
  if (!fInited) {
    fInited = true;
    Retranslate();
  } else {
    Render(false);
  }
}

// A command with a job returns at once, and JobDone shows the outcome later. One without a job is
// already complete, so its message is shown here.
void TFrmOptimizer::Perform(TOptCommand command) {
  if (command.job) {
    StartJob(std::move(*command.job));
    return;
  }
  Render(false);
  ShowMessage(command);
}

void TFrmOptimizer::ShowMessage(const TOptCommand& command) {
  if (command.message)
    ui::ShowMessageDlg(command.error ? ui::mtError : ui::mtInformation, *command.message, ui::mbOK,
                       GetAncestor(fHandle, GA_ROOT));
}

void TFrmOptimizer::StartJob(TOptJob job) {
  // Assigning to a thread that is still joinable would end the program. Waiting also delivers the
  // earlier job's result before fJob is replaced.
  WaitForWorker();
  // A copy stays here for FinishJob, because the worker's lambda takes the original.
  fJob = job;
  Render(false);
  fWorker = std::thread([this, job = std::move(job)] {
    const TOptJob::TKind kind = job.kind;
    TOptJobResult result;
    try {
      result = fPresenter->RunJob(job, [this, kind](int done, int total, const std::wstring& caption) {
        // Progress comes on the worker thread, while the controls belong to the window thread. The
        // values are captured by copy, since the callback's arguments may be gone by the time this
        // runs.
        RunOnWindowThread([this, kind, done, total, caption] {
          fPresenter->OnJobProgress(TOptJob{kind, {}}, done, total, caption);
          Render(false);
        });
      });
    } catch (const std::exception& e) {
      // The page must come back from its busy state whatever happened.
      result.failures = L"\n" + Widen(e.what());
    }
    {
      // The worker writes the result here and the window thread takes it in JobDone, so both sides
      // hold the lock.
      std::lock_guard lock(fResultLock);
      fResult = std::move(result);
    }
    // Asked for after the result is stored; otherwise JobDone could find nothing and leave the
    // page busy.
    RunOnWindowThread([this] { JobDone(); });
  });
}

// Runs once per job, when the worker's result is there (or at the end,
// from WaitForWorker, when the window went first).
void TFrmOptimizer::JobDone() {
  std::optional<TOptJobResult> result;
  {
    std::lock_guard lock(fResultLock);
    // The swap empties fResult, so a second call for the same job finds nothing and returns. That
    // lets WaitForWorker call this directly although the worker has also asked for it.
    result.swap(fResult);
  }
  if (!result || !fJob) return;
  const TOptJob job = std::move(*fJob);
  fJob.reset();
  // The worker has stored its result and has next to nothing left to do, so this wait is short. It
  // leaves fWorker free for the next job.
  if (fWorker.joinable()) fWorker.join();
  TOptCommand done = fPresenter->FinishJob(job, std::move(*result));
  // The presenter has the result by now; while the window is closing, no control is touched and no
  // dialog opens.
  if (!fHandle || fClosing) return;
  Render(true);
  ShowMessage(done);
}

void TFrmOptimizer::WaitForWorker() {
  if (fWorker.joinable()) fWorker.join();
  // Delivers a result whose request to the window thread has not been handled yet. Without a
  // finished job this does nothing.
  JobDone();
}

// Copies the presenter's state into the controls. Pass true when captions, ticks or the set of
// shown rows may have changed. With false the items and the scroll position stay, and a repaint is
// enough for the status texts, because CustomDraw reads them from the presenter.
void TFrmOptimizer::Render(bool rebuildTree) {
  if (!fBtnDefault) return;
  const TOptPageState& s = fPresenter->State();
  EnableWindow(fBtnOptimize, !s.busy && s.optimizeEnabled);
  EnableWindow(fBtnDefault, !s.busy && s.defaultEnabled);
  EnableWindow(fBtnAll, !s.busy && s.allEnabled);
  EnableWindow(fBtnNone, !s.busy && s.noneEnabled);
  EnableWindow(fBtnRecommended, !s.busy && s.allEnabled);
  EnableWindow(fTree.Handle(), !s.busy);
  // The bar needs a total to mean anything, so a job that has not reported one shows its text
  // alone.
  ShowWindow(fProgress, s.busy && s.progress.total > 0 ? SW_SHOW : SW_HIDE);
  ShowWindow(fProgressText, s.busy ? SW_SHOW : SW_HIDE);
  if (s.busy) {
    SendMessageW(fProgress, PBM_SETRANGE32, 0, s.progress.total);
    SendMessageW(fProgress, PBM_SETPOS, s.progress.done, 0);
    SetWindowTextW(fProgressText, s.progress.text.c_str());
  }
  RenderSummary();
  if (rebuildTree) RenderTree();
  else InvalidateRect(fTree.Handle(), nullptr, FALSE);
}

void TFrmOptimizer::RenderSummary() {
  const TOptPageState& s = fPresenter->State();
  // The picture shows state 1 while busy, 3 when everything is done and 2 otherwise.
  ui::SetPictureState(fPicture, s.busy ? 1 : s.summary.allDone ? 3 : 2);
  // Before the first list is there, no summary can be given, so the job's progress text takes its
  // place.
  if (s.busy && s.groups.empty()) {
    ui::SetRichText(fInfo, {{s.progress.text, false, 0}});
    return;
  }
  const COLORREF bold = Colour(s.summary.textColour);
  if (s.summary.allDone) {
    ui::SetRichText(fInfo, {{s.summary.text, true, bold}});
  } else {
    // Three runs form one sentence, with the count between its two parts in a fixed orange.
    ui::SetRichText(fInfo, {{s.summary.before, true, bold},
                            {s.summary.count, true, RGB(0xE4, 0x71, 0x00)},
                            {s.summary.after, false, 0}});
  }
}

// The tree from the presenter's groups: only the rows the search lets
// through, ticked as the presenter says.
void TFrmOptimizer::RenderTree() {
  HWND tree = fTree.Handle();
  const TOptPageState& s = fPresenter->State();
  // Drawing is off while the items are replaced, which avoids flicker and speeds up the inserts.
  // It has to be turned on again below, and the tree then invalidated to show the new items.
  SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
  TreeView_DeleteAllItems(tree);
  for (std::size_t g = 0; g < s.groups.size(); ++g) {
    const TOptGroupView& group = s.groups[g];
    // The index still counts a hidden group, so tags match the presenter's list and not the
    // visible order. With group 0 hidden, the first heading carries 0x0001FFFF.
    if (!group.shown) continue;
    HTREEITEM node = fTree.Add(nullptr, group.caption);
    TVITEMW it{};
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = node;
    it.lParam = Tag(g, kGroupRow);
    TreeView_SetItem(tree, &it);
    for (std::size_t r = 0; r < group.rows.size(); ++r) {
      const TOptRowView& row = group.rows[r];
      if (!row.shown) continue;
      HTREEITEM child = fTree.Add(node, row.caption, row.checked ? ui::csChecked : ui::csUnchecked);
      it.hItem = child;
      it.lParam = Tag(g, r);
      TreeView_SetItem(tree, &it);
    }
    // A node without children cannot expand, so this follows its rows.
    TreeView_Expand(tree, node, TVE_EXPAND);
  }
  HideGroupBoxes();
  // Expanding can scroll the tree; this brings the start of the list back into view.
  if (HTREEITEM first = TreeView_GetRoot(tree)) TreeView_EnsureVisible(tree, first);
  SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(tree, nullptr, TRUE);
}

// Only the items carry tick boxes; a category is a heading.
void TFrmOptimizer::HideGroupBoxes() {
  HWND tree = fTree.Handle();
  // State image 0 means no image, which removes the box from the heading.
  for (HTREEITEM g = TreeView_GetRoot(tree); g; g = TreeView_GetNextSibling(tree, g))
    TreeView_SetItemState(tree, g, INDEXTOSTATEIMAGEMASK(0), TVIS_STATEIMAGEMASK);
}

// A box was toggled (a click, Space on an item, or Space on a heading,
// which ticks its whole category): every item follows its box.
void TFrmOptimizer::TreeTicksChanged() {
  // The notification does not say which box changed, so the whole tree is compared with the
  // presenter and just the differences are reported. Rows hidden by the search are not in the tree
  // and keep their ticks.
  HWND tree = fTree.Handle();
  for (HTREEITEM g = TreeView_GetRoot(tree); g; g = TreeView_GetNextSibling(tree, g)) {
    for (HTREEITEM c = TreeView_GetChild(tree, g); c; c = TreeView_GetNextSibling(tree, c)) {
      const LPARAM tag = ItemTag(tree, c);
      const bool ticked = fTree.State(c) == ui::csChecked;
      // Fetched again for each item, so that no reference is held across a call to OnItemCheck.
      const auto& groups = fPresenter->State().groups;
      if (TagGroup(tag) < groups.size() && TagRow(tag) < groups[TagGroup(tag)].rows.size() &&
          groups[TagGroup(tag)].rows[TagRow(tag)].checked != ticked)
        fPresenter->OnItemCheck(TagGroup(tag), TagRow(tag), ticked);
    }
  }
  // Space on a heading works through the heading's own box, so the boxes are taken off again
  // afterwards.
  HideGroupBoxes();
  Render(false);
}

// Draws the status text and the hint icon after an item's caption. The tree sends item stages only
// if the first stage asks for them, and the stage after painting only if the item stage asks, so
// both earlier answers are needed.
LRESULT TFrmOptimizer::CustomDraw(NMTVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT: {
      const LPARAM tag = draw.nmcd.lItemlParam;
      const auto& groups = fPresenter->State().groups;
      // Headings, and tags that no longer fit the presenter's list, are left as the tree drew
      // them.
      if (IsGroupTag(tag) || TagGroup(tag) >= groups.size() || TagRow(tag) >= groups[TagGroup(tag)].rows.size())
        return CDRF_DODEFAULT;
      const TOptRowView& row = groups[TagGroup(tag)].rows[TagRow(tag)];
      RECT text{};
      auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
      // TRUE asks for the caption's rectangle alone, since the status starts at its right end. The
      // call fails for an item that is not visible.
      if (!TreeView_GetItemRect(fTree.Handle(), item, &text, TRUE)) return CDRF_DODEFAULT;
      HDC dc = draw.nmcd.hdc;
      HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(fTree.Handle(), WM_GETFONT, 0, 0)));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, Colour(row.statusColour));
      RECT status{text.right + Scale(10), text.top, text.right + Scale(400), text.bottom};
      // This call only measures: it shrinks the rectangle to the text, its height included. The
      // row's top and bottom are put back so that the text can be centred in the row.
      DrawTextW(dc, row.status.c_str(), -1, &status, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
      status.top = text.top;
      status.bottom = text.bottom;
      // A caption too long for the list keeps its status in sight: the
      // status moves in over the caption's end (the item's tooltip shows it whole).
      RECT client;
      GetClientRect(fTree.Handle(), &client);
      // The 22 pixels are the icon's gap of 10 and its size of 12. At 96 DPI, a status ending at
      // 510 with a hint in a client 500 wide gives 510 + 22 - 496 = 36, so it moves 36 pixels to
      // the left.
      const int need = status.right + (row.hasHint ? Scale(22) : 0) - (client.right - Scale(4));
      if (need > 0) {
        OffsetRect(&status, -need, 0);
        // Clears the end of the caption from just before the moved status to the right edge, so
        // the two texts do not overlap.
        RECT cover{status.left - Scale(10), text.top, client.right, text.bottom};
        FillRect(dc, &cover, ui::ThemeBrush(ui::CurrentTheme().Back));
      }
      DrawTextW(dc, row.status.c_str(), -1, &status, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, oldFont);
      if (row.hasHint) {
        const int size = Scale(12);
        const int top = text.top + (text.bottom - text.top - size) / 2;
        // The icon's place is stored with the item, because TreeMouseMove tests the mouse against
        // it. The sensitive area is therefore where the icon was last painted.
        TRect& icon = row.item->BtnRect;
        icon = {status.right + Scale(10), top, status.right + Scale(10) + size, top + size};
        DrawHintIcon(dc, RECT{icon.Left, icon.Top, icon.Right, icon.Bottom}, row.hintHot);
      }
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

void TFrmOptimizer::TreeMouseMove(POINT at) {
  if (Busy()) return;
  TVHITTESTINFO hit{};
  hit.pt = at;
  HTREEITEM item = TreeView_HitTest(fTree.Handle(), &hit);
  // Off the items, a heading's tag stands for no row, so the checks below need no separate case.
  const LPARAM tag = item ? ItemTag(fTree.Handle(), item) : Tag(0, kGroupRow);
  const auto& groups = fPresenter->State().groups;
  bool over = false;
  if (!IsGroupTag(tag) && TagGroup(tag) < groups.size() && TagRow(tag) < groups[TagGroup(tag)].rows.size()) {
    const TOptRowView& row = groups[TagGroup(tag)].rows[TagRow(tag)];
    over = row.hasHint && row.item->BtnRect.Contains(at.x, at.y);
  }
  // Tells whether an icon is still lit from an earlier move. The presenter must hear once that the
  // mouse has left it, or it would stay bright and its tip open.
  const bool wasHot = [&] {
    for (const auto& g : groups)
      for (const auto& r : g.rows)
        if (r.hintHot) return true;
    return false;
  }();
  // Most of the work is skipped while the mouse is away from the icons, so plain moves do not
  // repaint the list.
  if (!over && !wasHot) return;
  // With over false, the tag may name no row at all, as in group 0 with row 0xFFFF.
  const std::optional<std::wstring> hint = fPresenter->OnHintHover(TagGroup(tag), TagRow(tag), over);
  InvalidateRect(fTree.Handle(), nullptr, FALSE);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = fHandle;
  tool.uId = reinterpret_cast<UINT_PTR>(fTree.Handle());
  if (hint) {
    static std::wstring text;
    text = *hint;
    tool.lpszText = text.data();
    SendMessageW(fTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    POINT screen = at;
    ClientToScreen(fTree.Handle(), &screen);
    // The tip takes screen coordinates and sits a little below and to the right of the mouse, so
    // it does not cover the icon.
    SendMessageW(fTip, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x + Scale(12), screen.y + Scale(12)));
    SendMessageW(fTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  } else {
    SendMessageW(fTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
  }
}

void TFrmOptimizer::TreeMouseUp() {
  const auto& groups = fPresenter->State().groups;
  // The row comes from the hot state set by the last mouse move, not from a new hit test. The
  // search ends at the first hot icon, whether or not it yields an address.
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (std::size_t r = 0; r < groups[g].rows.size(); ++r)
      if (groups[g].rows[r].hintHot) {
        if (const auto address = fPresenter->OnHintClick(g, r)) ShellOpen(reinterpret_cast<std::uintptr_t>(fHandle), *address);
        return;
      }
}

LRESULT CALLBACK TFrmOptimizer::TreeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR selfData) {
  auto* self = reinterpret_cast<TFrmOptimizer*>(selfData);
  switch (msg) {
    case WM_MOUSEMOVE: {
      // The casts keep the sign: with the mouse captured left of the tree, 0xFFFF has to read as
      // -1 and not 65535.
      self->TreeMouseMove({static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
      // A leave message comes once for each request, so it is asked for again on each move.
      TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, h, 0};
      TrackMouseEvent(&t);
      break;
    }
    case WM_MOUSELEAVE:
      // A point outside the client area is over no icon, so the hot one goes dim and the tip
      // closes.
      self->TreeMouseMove({-1, -1});
      break;
    case WM_LBUTTONUP:
      self->TreeMouseUp();
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(h, TreeProc, id);
      break;
    default:
      break;
  }
  // Handled messages go on to the tree as well, so its own selecting and ticking still work.
  return DefSubclassProc(h, msg, wp, lp);
}

LRESULT TFrmOptimizer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SHOWWINDOW:
      // The first show comes from the message posted in CreateControls, so this serves later ones.
      // It is posted because the window is not visible yet when this message arrives.
      if (wParam && fInited) PostMessageW(fHandle, kShowMessage, 0, 0);
      break;
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      switch (id) {
        case kBtnOptimize: Perform(fPresenter->BeginOptimize()); return 0;
        case kBtnDefault: Perform(fPresenter->BeginDefault()); return 0;
        // These three choices change ticks without a job, and a rebuild is what puts the new ticks
        // into the tree.
        case kBtnRecommended: fPresenter->OnRecommended(); Render(true); return 0;
        case kBtnAll: fPresenter->OnSelectAll(); Render(true); return 0;
        case kBtnNone: fPresenter->OnSelectNone(); Render(true); return 0;
        case kTree:
          if (code == ui::kCheckChanged) TreeTicksChanged();
          return 0;
        case kEdtSearch:
          if (code == EN_CHANGE) {
            wchar_t text[256] = {};
            GetWindowTextW(fSearch, text, 256);
            fPresenter->OnSearch(text);
            // Rows enter or leave the list with the search text, so the tree is built anew.
            Render(true);
          }
          return 0;
        default:
          break;
      }
      break;
    }
    case WM_NOTIFY: {
      auto* n = reinterpret_cast<NMHDR*>(lParam);
      if (n->hwndFrom == fTree.Handle() && n->code == NM_CUSTOMDRAW)
        return CustomDraw(*reinterpret_cast<NMTVCUSTOMDRAW*>(lParam));
      break;
    }
    case WM_MOUSEWHEEL: {
      // The wheel scrolls the list wherever the mouse is over it.
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT r;
      // The wheel message gives the mouse in screen coordinates, so it is compared with the window
      // rectangle directly.
      GetWindowRect(fTree.Handle(), &r);
      // While a job runs the tree is disabled, and the wheel is then left to the base class.
      if (IsWindowEnabled(fTree.Handle()) && PtInRect(&r, p)) {
        SetFocus(fTree.Handle());
        return SendMessageW(fTree.Handle(), message, wParam, lParam);
      }
      break;
    }
    case WM_DESTROY:
      // The main window is closing: the worker ends first, then the ignore list is saved.
      fClosing = true;
      // fClosing is already set, so the JobDone call inside gives the result to the presenter
      // without drawing or opening a dialog. Saving comes afterwards so that it includes what the
      // job changed.
      WaitForWorker();
      fPresenter->SaveAllChanges();
      break;
    default:
      if (message == kShowMessage) {
        // The page may have been hidden again before the posted message arrived; nothing is loaded
        // then.
        if (IsWindowVisible(fHandle)) Shown();
        return 0;
      }
      break;
  }
  return TPageFrame::HandleMessage(message, wParam, lParam);
}

}  // namespace hw
