/*
 * Shows the registry scan and clean page: a tree of categories, problem entries and reason lines,
 * beside a panel for the scheduled run. Scanner notices pass through a messenger that counts keys
 * and queues problems on the worker's thread; the page drains that queue on its timer and before
 * it handles another scanner notice. The presenter owns the entries, ticks and texts, and Render
 * copies its state to the controls while ApplyChanges replays its recorded changes on the tree.
 * Entry rows are created when their category is first opened, so the tree may hold fewer rows than
 * the presenter has entries. User actions go to the presenter or the schedule panel first and are
 * drawn from the resulting state.
 */
#include "ui/uFrmRegClean.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>

#include "registry/RegEditorPort.h"
#include "scanner/CheckTypeManager.h"
#include "scanner/ConfigBinding.h"
#include "scanner/ScannerFacade.h"
#include "shell/win32/Win32Messenger.h"
#include "scanner/ScanTypes.h"
#include "cleaner/CleanTypes.h"
#include "shell/Language.h"
#include "shell/Processes.h"
#include "ui/CategoryImages.h"
#include "ui/kit/Controls.h"
#include "ui/kit/FileDialogs.h"
#include "ui/kit/Layout.h"
#include "ui/kit/Localize.h"
#include "ui/kit/MessageDlg.h"
#include "ui/kit/Theme.h"

namespace hw {
namespace {

constexpr UINT_PTR kSpinTimer = 1;      // tmr1
constexpr UINT_PTR kProgressTimer = 2;  // tmrprocess
constexpr UINT_PTR kCleanTimer = 3;     // tmrcls
constexpr wchar_t kWindowName[] = L"FrmRegClean";
// Image list: one picture per category, then the safe and unsafe entry marks and an empty one.
constexpr int kSafeImage = kScanTypeCount, kUnsafeImage = kScanTypeCount + 1, kBlankImage = kScanTypeCount + 2;
// Rows: 30 for categories, 24 below, as multiples of one base height.
constexpr int kRowUnit = 6, kCategoryRows = 5, kEntryRows = 4;
// Up to this many rows of one category are removed or re-ticked one by one;
// past that the category is emptied and its rows put back.
constexpr std::size_t kFewRows = 64;

COLORREF Colour(std::uint32_t c) { return static_cast<COLORREF>(c); }

TDateTime NowTime() { return NowLocal(); }

// The user's short date and long time.
std::wstring UserDateTime(TDateTime t) {
  // Milliseconds are dropped, and the zero after the month is the day of the week, which
  // GetDateFormatW works out from the date itself.
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(t, y, mo, d, h, mi, s, ms);
  SYSTEMTIME st{static_cast<WORD>(y), static_cast<WORD>(mo), 0, static_cast<WORD>(d), static_cast<WORD>(h),
                static_cast<WORD>(mi), static_cast<WORD>(s), 0};
  wchar_t date[80] = {}, time[80] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 80);
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 80);
  return std::wstring(date) + L" " + time;
}

// By the control's own style: IsWindowVisible also asks the parents, which
// are hidden while the page is made.
void Show(HWND w, bool visible) {
  const bool now = (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0;
  // SW_SHOWNA shows the control without activating it, so the focus stays where the user left it.
  if (now != visible) ShowWindow(w, visible ? SW_SHOWNA : SW_HIDE);
}

// Writes only a text that differs, which spares a repaint when Render runs often. The comparison
// sees at most 511 characters; a longer text counts as changed and is set again.
void SetText(HWND w, const std::wstring& text) {
  wchar_t now[512] = {};
  GetWindowTextW(w, now, 512);
  if (text != now) SetWindowTextW(w, text.c_str());
}

// The scanner reports every key it examines and every problem it finds with
// a synchronous message. Under Wine each cross-thread message is a round
// trip through the server while the worker waits, which made a scan through
// the window several times slower than the same scan in the console. On the
// worker's own thread (no race with its writes) this messenger counts the
// key notices, which the page's progress timer reads with the last key, and
// copies each problem into a queue without telling anyone: the page takes
// the whole queue on its 100 ms timer and before any other scanner notice,
// so the order is kept (a message per problem, even posted, cost the worker
// a server call each). Windows other than the page get every message as
// before.
class TScanNoticeBatcher : public MessengerPort {
 public:
  std::intptr_t Send(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) override {
    // Applies just to scanner notices meant for the page. Key and problem notices end here with 0;
    // a category start resets the count and is then forwarded like the remaining ones.
    if (message == notice::kScanner && window == fPage.load()) {
      if (wParam == notice::kKeyExamined) {
        // Only a notice with lParam 1 raises the count, though any key notice may refresh the
        // remembered key.
        if (lParam == 1) fCount.fetch_add(1, std::memory_order_relaxed);
        const auto now = std::chrono::steady_clock::now();
        // The key text is copied at most once in 50 ms, about 20 times a second, since copying it
        // for every key would slow the worker for a label that is read every 200 ms.
        if (now - fLastCopy >= std::chrono::milliseconds(50)) {
          fLastCopy = now;
          // The key is read before the lock is taken and swapped in under it. The old string is
          // freed after the lock is released, so the page waits as briefly as possible.
          std::wstring key = GetScanCurKey();
          std::lock_guard lock(fLock);
          fKey.swap(key);
        }
        return 0;
      }
      if (wParam == notice::kProblemFound) {
        TResultData found;
        // The result is copied on the worker's own thread, before it goes on to the next problem,
        // and outside the lock.
        CopyScanResult(found);
        std::lock_guard lock(fLock);
        fFound.push_back(std::move(found));
        return 0;
      }
      // The count is per category. There is no return here: the page still has to receive this
      // notice.
      if (wParam == notice::kCategoryStarted) fCount.store(0);
    }
    return fWindows.Send(window, message, wParam, lParam);
  }
  bool Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
    return fWindows.Post(window, message, wParam, lParam);
  }
  void SetPage(WindowHandle page) { fPage.store(page); }
  std::int64_t Count() const { return fCount.load(std::memory_order_relaxed); }
  std::wstring Key() const {
    std::lock_guard lock(fLock);
    return fKey;
  }
  // Swaps the whole queue out under the lock, so the caller can work through it while the worker
  // fills a new one.
  std::vector<TResultData> TakeFound() {
    std::vector<TResultData> out;
    std::lock_guard lock(fLock);
    out.swap(fFound);
    return out;
  }

 private:
  Win32Messenger fWindows;
  // Written by the window thread and read by the worker, hence atomic.
  std::atomic<WindowHandle> fPage{0};
  std::atomic<std::int64_t> fCount{0};
  std::chrono::steady_clock::time_point fLastCopy{};   // worker thread only
  mutable std::mutex fLock;
  std::wstring fKey;
  std::vector<TResultData> fFound;
};

// One instance serves the whole process. The messenger slot receives a shared pointer to it as
// well, so its life does not depend on a page.
std::shared_ptr<TScanNoticeBatcher> Batcher() {
  static const auto batcher = std::make_shared<TScanNoticeBatcher>();
  return batcher;
}

}  // namespace

TFrmRegClean::TFrmRegClean(TConfig& config) : fConfig(config) {}

void TFrmRegClean::UseNoticeBatcher(HWND page) {
  // The page is set before the messenger goes into use, so that the first notices already match
  // it.
  Batcher()->SetPage(reinterpret_cast<WindowHandle>(page));
  SetMessenger(Batcher());
}

// Hands everything queued to the presenter in one call, in the order found. The tree does not
// change until ApplyChanges replays what the presenter recorded.
void TFrmRegClean::TakeProblems() {
  std::vector<TResultData> found = Batcher()->TakeFound();
  if (!found.empty()) fPresenter->OnProblemsFound(found);
}

TFrmRegClean::~TFrmRegClean() {
  // A tree view does not destroy its normal image list, so the page has to.
  if (fImages) ImageList_Destroy(fImages);
  if (fReasonFont) DeleteObject(fReasonFont);
}

bool TFrmRegClean::Create(HWND parent, const wchar_t*, const TText&, const wchar_t*, const TText&) {
  if (!TPanel::Create(parent, kWindowName)) return false;
  // Category captions and reasons in the user's language, as the page's own texts.
  UseLanguageFilesForScanTexts();
  UseNoticeBatcher(fHandle);
  fPresenter = std::make_unique<TRegCleanPresenter>(fConfig, CheckTypes(), true, UserDateTime);
  // The page's own callback is looked up when the event happens, so the host may set or replace it
  // after Create.
  fPresenter->OnBusyChanged = [this](bool busy) {
    if (OnBusyChanged) OnBusyChanged(busy);
  };
  SYSTEMTIME now;
  GetLocalTime(&now);
  fSchedule = std::make_unique<TSchedulePanel>(now.wHour, now.wMinute, now.wDay);
  CreateControls();
  // First show: texts, nodes, the history and advice, then the scheduled task.
  fPresenter->InitSettings(reinterpret_cast<WindowHandle>(fHandle), NowTime());
  // Mirrors the presenter's node list, so it has to follow InitSettings; Render then finds one row
  // per category to update.
  BuildNodes();
  fSchedule->Read();
  // Done before Render so that the captions held in the presenter's state are written last.
  ui::LocalizeWindow(fHandle, kWindowName, false);
  Render();
  RenderSchedule();
  LayoutControls();
  return true;
}

void TFrmRegClean::CreateControls() {
  // Registers the tree, progress and date picker classes; creating a window of one of them fails
  // if its class is unknown.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TREEVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_DATE_CLASSES};
  InitCommonControlsEx(&icc);
  fPicture = ui::CreateStatusPicture(fHandle, L"wani1");
  fHeadline = ui::CreateRichLabel(fHandle, L"lblstat");
  fInfo = ui::CreateLabel(fHandle, L"", L"lblinfo", SS_LEFT | SS_NOPREFIX);
  // Created hidden, because it lies over the headline's place; Render shows it when the state asks
  // for progress.
  fProgress = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 10, 10, fHandle, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(fProgress, L"g1");
  fBtnScan = ui::CreateButton(fHandle, kBtnScan, L"Start Scan", L"btnScan", ui::TButtonKind::Accent);
  fBtnCancel = ui::CreateButton(fHandle, kBtnCancel, L"Cancel", L"btncancel");
  fBtnRescan = ui::CreateButton(fHandle, kBtnRescan, L"Scan again", L"btnrescan", ui::TButtonKind::Link);
  fTree.Create(fHandle, kTree, L"vtrc");
  fTree.OnToggle = [this](HTREEITEM item, ui::TCheckState next) { OnToggle(item, next); };
  // The tree ignores full-row selection while it draws lines, so one style is removed as the other
  // is added.
  SetWindowLongPtrW(fTree.Handle(), GWL_STYLE,
                    (GetWindowLongPtrW(fTree.Handle(), GWL_STYLE) & ~TVS_HASLINES) | TVS_FULLROWSELECT);
  fBtnAll = ui::CreateButton(fHandle, kBtnAll, L"Select All", L"btnall");
  fBtnRe = ui::CreateButton(fHandle, kBtnRe, L"Recommended", L"btnre");
  fBtnNone = ui::CreateButton(fHandle, kBtnNone, L"Select None", L"btnnone");
  fHistory = ui::CreateRichLabel(fHandle, L"lblhistory");
  // The schedule panel.
  fLblScheduler = ui::CreateLabel(fHandle, L"Scheduler", L"lblscheduler", SS_LEFT | SS_NOPREFIX);
  fSwitch = ui::CreateSwitch(fHandle, kSwitch, L"switch1");
  fLblType = ui::CreateLabel(fHandle, L"Select Run Type:", L"lbltype", SS_LEFT | SS_NOPREFIX);
  fType = CreateWindowExW(0, WC_COMBOBOXW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL,
                          0, 0, 10, 200, fHandle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kType)),
                          GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(fType, L"cbbtype");
  fLblDay = ui::CreateLabel(fHandle, L"Select day:", L"lblday", SS_LEFT | SS_NOPREFIX);
  fDays.Create(fHandle, kDays, L"cbbweek");
  // The panel's rule decides (it keeps one day): a choice it would undo is refused.
  fDays.OnChanging = [this](std::size_t day, bool ticked) {
    // Tries the toggle on a copy and compares. If the last ticked day is being unticked and the
    // rule puts the tick back, the copy says true where the user wants false, and the change is
    // refused.
    TDayList days = fSchedule->State().Days;
    ToggleDay(days, day);
    return day < days.Ticked.size() && days.Ticked[day] == ticked;
  };
  fDays.OnChange = [this] {
    // The control reports that something changed, not which day, so each tick is compared with the
    // panel's state and only the differing days are toggled.
    const auto& ticked = fSchedule->State().Days.Ticked;
    for (std::size_t i = 0; i < ticked.size(); ++i)
      if (fDays.Checked(i) != ticked[i]) fSchedule->ToggleDay(i);
    RenderSchedule();
  };
  fLblTime = ui::CreateLabel(fHandle, L"Time:", L"lbltime", SS_LEFT | SS_NOPREFIX);
  fTime = CreateWindowExW(0, DATETIMEPICK_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT | DTS_UPDOWN,
                          0, 0, 10, 10, fHandle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTime)),
                          GetModuleHandleW(nullptr), nullptr);
  ui::SetControlName(fTime, L"uptime");
  SendMessageW(fTime, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"HH:mm"));
  fNextTime = ui::CreateRichLabel(fHandle, L"lblnexttime");
  MakeImages();
}

// Called again whenever the fonts are set, because the picture size and the row height both depend
// on the current scale.
void TFrmRegClean::MakeImages() {
  if (fImages) ImageList_Destroy(fImages);
  // After the categories: the safe and unsafe entry marks and an empty one (kSafeImage ...).
  fImages = ui::MakeCategoryImages(Scale(16), {{Colour(pagecolor::kGreen), L"\u2713"},
                                               {Colour(pagecolor::kOrange), L"!"},
                                               {}});
  TreeView_SetImageList(fTree.Handle(), fImages, TVSIL_NORMAL);
  // This is the height of one unit, not of a row: the iIntegral value given at insertion
  // multiplies it, which is how categories and entries get different heights.
  TreeView_SetItemHeight(fTree.Handle(), Scale(kRowUnit));
}

void TFrmRegClean::SetFonts(const ui::TFonts& fonts) {
  // Only a pointer is kept, so the fonts object must outlive the page or be replaced by another
  // call.
  fFonts = &fonts;
  fonts.ApplyTo(fHandle);
  SendMessageW(fHeadline, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Bold()), TRUE);
  SendMessageW(fBtnScan, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Title()), TRUE);
  if (fReasonFont) DeleteObject(fReasonFont);
  // The reason line uses the page's own copy of the bold font, so it can be deleted here and in
  // the destructor without touching the shared one.
  LOGFONTW lf{};
  GetObjectW(fonts.Bold(), sizeof lf, &lf);
  fReasonFont = CreateFontIndirectW(&lf);
  MakeImages();
  LayoutControls();
}

void TFrmRegClean::LayoutControls() {
  // Until the controls exist there is nothing to place.
  if (!fBtnScan) return;
  RECT c;
  GetClientRect(fHandle, &c);
  const int w = c.right, h = c.bottom;
  const int m = Scale(20), side = Scale(220), gap = Scale(8);
  const int pic = Scale(72);
  // In a client area 900 wide, with unscaled values, the results end at 900 - 20 - 220 - 16 = 644
  // and the right-hand column starts at 660.
  const int right = w - m - side - Scale(16);   // the results' right edge
  MoveWindow(fPicture, m, Scale(12), pic, pic, TRUE);
  const int textLeft = m + pic + Scale(16), textW = std::max(Scale(100), right - textLeft);
  MoveWindow(fHeadline, textLeft, Scale(16), textW, Scale(26), TRUE);
  MoveWindow(fInfo, textLeft, Scale(46), textW, Scale(36), TRUE);
  // Overlaps the headline on purpose: Render hides the headline while the progress bar is visible.
  MoveWindow(fProgress, textLeft, Scale(24), textW, Scale(12), TRUE);
  // The main button heads the right-hand column, above the schedule panel.
  const int btnX = w - m - side;
  MoveWindow(fBtnScan, btnX, Scale(18), side, Scale(40), TRUE);
  // Shares the scan button's rectangle; the presenter's button state decides which of the two is
  // seen.
  MoveWindow(fBtnCancel, btnX, Scale(18), side, Scale(40), TRUE);
  MoveWindow(fBtnRescan, btnX, Scale(62), side, Scale(22), TRUE);
  // For a height of 600 the button row starts at 600 - 20 - 32 = 548, and the tree gets 548 - 8 -
  // 96 = 444 below its top at 96.
  const int treeTop = Scale(96), bottomRow = h - m - Scale(32);
  MoveWindow(fTree.Handle(), m, treeTop, right - m, bottomRow - gap - treeTop, TRUE);
  const auto cells = ui::Row({m, bottomRow, right, bottomRow + Scale(32)}, {Scale(110), Scale(110), Scale(110), 0}, gap);
  MoveWindow(fBtnAll, cells[0].left, cells[0].top, cells[0].right - cells[0].left, Scale(32), TRUE);
  MoveWindow(fBtnRe, cells[1].left, cells[1].top, cells[1].right - cells[1].left, Scale(32), TRUE);
  MoveWindow(fBtnNone, cells[2].left, cells[2].top, cells[2].right - cells[2].left, Scale(32), TRUE);
  MoveWindow(fHistory, cells[3].left + gap, cells[3].top, cells[3].right - cells[3].left - gap, Scale(32), TRUE);
  // The schedule panel down the right side.
  const int x = w - m - side;
  int y = treeTop;
  MoveWindow(fLblScheduler, x, y + Scale(4), side - Scale(60), Scale(20), TRUE);
  MoveWindow(fSwitch, x + side - Scale(48), y, Scale(48), Scale(24), TRUE);
  y += Scale(36);
  // The next-run line and the run type label occupy the same spot. RenderSchedule shows the first
  // while the schedule is on and the second when the selectors are visible.
  MoveWindow(fNextTime, x, y, side, Scale(22), TRUE);
  MoveWindow(fLblType, x, y, side, Scale(18), TRUE);
  MoveWindow(fType, x, y + Scale(20), side, Scale(200), TRUE);
  y += Scale(56);
  MoveWindow(fLblDay, x, y, side, Scale(18), TRUE);
  const int daysH = Scale(28);
  MoveWindow(fDays.Handle(), x, y + Scale(20), side, daysH, TRUE);
  const bool days = fSchedule && fSchedule->State().DaysVisible;
  // Without the day list the time field moves up into its place: unscaled, y stays at 188 instead
  // of going to 188 + 20 + 28 + 8 = 244.
  y = days ? y + Scale(20) + daysH + gap : y;
  MoveWindow(fLblTime, x, y, side, Scale(18), TRUE);
  MoveWindow(fTime, x, y + Scale(20), Scale(100), Scale(26), TRUE);
}

// --- Tree ---------------------------------------------------------------

void TFrmRegClean::BuildNodes() {
  // Rebuilds the tree from nothing. The item lists are cleared along with it, since every handle
  // they hold dies with the deleted rows.
  ui::TRedrawLock lock(fTree.Handle());
  TreeView_DeleteAllItems(fTree.Handle());
  fNodeItems.clear();
  fItems.clear();
  const auto& nodes = fPresenter->Nodes();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    TVITEMEXW tv{};
    tv.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_INTEGRAL;
    tv.pszText = const_cast<wchar_t*>(nodes[i].Caption.c_str());
    // For a category lParam is its index, while for entries and reason lines it is the entry's id.
    // The value alone does not tell which, so code that reads it must know the row's level.
    tv.lParam = static_cast<LPARAM>(i);
    tv.iImage = tv.iSelectedImage = nodes[i].Image;
    tv.iIntegral = kCategoryRows;
    fNodeItems.push_back(fTree.Insert(nullptr, tv, ui::csNone));
  }
  // No category has its rows yet; FillNode creates them when one is first opened.
  fFilled.assign(nodes.size(), false);
  fPresenter->TakeChanges();   // the tree is new: nothing to replay
}

std::size_t TFrmRegClean::NodeIndexOf(TScanType id) const {
  const auto& nodes = fPresenter->Nodes();
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].Id == id) return i;
  // An unknown category yields the node count, one past the last index, so callers must check the
  // range before using it.
  return nodes.size();
}

// Answers -1 for an entry or a reason line, which is how the event handlers tell a category from
// the rows below it.
int TFrmRegClean::NodeOfItem(HTREEITEM item) const {
  for (std::size_t i = 0; i < fNodeItems.size(); ++i)
    if (fNodeItems[i] == item) return static_cast<int>(i);
  return -1;
}

HTREEITEM TFrmRegClean::EntryItem(std::uint64_t id) const {
  const auto it = fItems.find(id);
  // Null also for an entry the presenter knows but whose category has not been filled, since
  // fItems lists just the rows that are in the tree.
  return it == fItems.end() ? nullptr : it->second.Item;
}

void TFrmRegClean::InsertEntry(std::size_t node, std::uint64_t id, const std::wstring& caption, bool safe,
                               bool checked) {
  TVITEMEXW tv{};
  tv.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_INTEGRAL;
  tv.pszText = const_cast<wchar_t*>(caption.c_str());
  tv.lParam = static_cast<LPARAM>(id);
  tv.iImage = tv.iSelectedImage = safe ? kSafeImage : kUnsafeImage;
  tv.cChildren = 1;   // the reason line is added when the entry opens
  tv.iIntegral = kEntryRows;
  // Remembers the category along with the handle, so that a later removal or re-tick finds the row
  // without searching the tree.
  fItems[id] = {fTree.Insert(fNodeItems[node], tv, checked ? ui::csChecked : ui::csUnchecked), node};
}

// Creates a category's rows from the presenter's current entries, once: the flag makes further
// calls do nothing until EmptyNode clears it. Ticks changed before the first opening are therefore
// picked up here.
void TFrmRegClean::FillNode(std::size_t node) {
  if (node >= fFilled.size() || fFilled[node]) return;
  fFilled[node] = true;
  for (std::uint64_t id : fPresenter->EntriesOf(node))
    if (const TResultData* e = fPresenter->Find(id)) InsertEntry(node, id, EntryCaption(*e), e->SafeToFix, e->Checked);
}

void TFrmRegClean::EmptyNode(std::size_t node) {
  if (node >= fFilled.size() || !fFilled[node]) return;
  HWND t = fTree.Handle();
  // The category goes with its rows and comes back empty: a delete per row
  // would search the whole tree several times for each, and a collapse that
  // resets the children crashes some tree views.
  TVITEMEXW tv{};
  tv.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_INTEGRAL;
  tv.hItem = fNodeItems[node];
  SendMessageW(t, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  // The selection stays on the category when it or one of its rows had it.
  HTREEITEM selected = TreeView_GetSelection(t);
  while (selected && selected != fNodeItems[node]) selected = TreeView_GetParent(t, selected);
  TreeView_DeleteItem(t, fNodeItems[node]);
  const std::wstring& caption = fPresenter->Nodes()[node].Caption;
  // The caption comes from the presenter, and the rest was read from the old row. The box and the
  // expand button are not carried over, so FixCategories has to run afterwards to restore them.
  tv.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_INTEGRAL;
  tv.hItem = nullptr;
  tv.pszText = const_cast<wchar_t*>(caption.c_str());
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  // Puts the category back in its old position: node 0 goes first, node 3 goes right after the row
  // of node 2.
  ins.hInsertAfter = node == 0 ? TVI_FIRST : fNodeItems[node - 1];
  ins.itemex = tv;
  fNodeItems[node] = TreeView_InsertItem(t, &ins);
  if (selected) TreeView_SelectItem(t, fNodeItems[node]);
  // The child rows went with their parent, so their handles must leave the map before anything
  // uses them again.
  std::erase_if(fItems, [node](const auto& row) { return row.second.Node == node; });
  fFilled[node] = false;
}

std::size_t TFrmRegClean::RowsIn(std::size_t node) const {
  return static_cast<std::size_t>(
      std::count_if(fItems.begin(), fItems.end(), [node](const auto& row) { return row.second.Node == node; }));
}

void TFrmRegClean::RefillNode(std::size_t node) {
  HWND t = fTree.Handle();
  // Read before emptying, because the category's replacement row comes back collapsed.
  const bool open = (TreeView_GetItemState(t, fNodeItems[node], TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  EmptyNode(node);
  FillNode(node);
  if (open) TreeView_Expand(t, fNodeItems[node], TVE_EXPAND);
}

void TFrmRegClean::SetBoxes(std::size_t node) {
  // A changed box of an open row makes some tree views recount their
  // scroll range over every shown row: past a few rows, emptying the
  // category and putting its rows back with their boxes is far cheaper.
  if (RowsIn(node) > kFewRows) {
    RefillNode(node);
    return;
  }
  for (const auto& [id, row] : fItems) {
    if (row.Node != node) continue;
    const TResultData* e = fPresenter->Find(id);
    // An entry the presenter no longer knows is shown unticked.
    fTree.SetBox(row.Item, e && e->Checked ? ui::csChecked : ui::csUnchecked);
  }
}

void TFrmRegClean::FixCategories() {
  // From the presenter's counts: walking the rows would cost a message per row.
  const std::vector<TNodeTicks> ticks = fPresenter->NodeTicks();
  HWND t = fTree.Handle();
  for (std::size_t i = 0; i < fNodeItems.size() && i < ticks.size(); ++i) {
    // With 5 entries, 5 ticked gives a full box, 2 a partial one and 0 an empty one. The test for
    // no entries must come first, since 0 ticked of 0 would otherwise count as all ticked.
    const TNodeTicks& n = ticks[i];
    // A category shows a box and its button only while it has entries.
    const ui::TCheckState box = n.Entries == 0          ? ui::csNone
                                : n.Checked == n.Entries ? ui::csChecked
                                : n.Checked == 0         ? ui::csUnchecked
                                                         : ui::csPartial;
    // Only what changed: each change may redraw and recount the tree.
    TVITEMW now{};
    now.mask = TVIF_HANDLE | TVIF_CHILDREN | TVIF_STATE;
    now.hItem = fNodeItems[i];
    now.stateMask = TVIS_STATEIMAGEMASK;
    TreeView_GetItem(t, &now);
    // Makes the tree draw an expand button although no rows exist yet; opening the category then
    // brings FillNode into play.
    const int children = n.Entries > 0 ? 1 : 0;
    if (now.cChildren != children) {
      TVITEMW tv{};
      tv.mask = TVIF_HANDLE | TVIF_CHILDREN;
      tv.hItem = fNodeItems[i];
      tv.cChildren = children;
      TreeView_SetItem(t, &tv);
    }
    if (fTree.State(fNodeItems[i]) != box) fTree.SetBox(fNodeItems[i], box);
  }
}

// Replays the changes the presenter recorded since the last call. Insertions happen at once, while
// removals and re-ticks are gathered and done after the loop, so a large batch costs one rebuild
// per category rather than a tree search per row.
void TFrmRegClean::ApplyChanges() {
  if (!fPresenter->HasChanges()) return;
  const std::vector<TTreeChange> changes = fPresenter->TakeChanges();
  HWND t = fTree.Handle();
  fRendering = true;
  SendMessageW(t, WM_SETREDRAW, FALSE, 0);
  // Row handles to delete, grouped by category so that the cheaper way can be chosen for each one.
  std::vector<std::vector<HTREEITEM>> removed(fNodeItems.size());
  bool recheck = false;
  for (const TTreeChange& c : changes) {
    switch (c.What) {
      case TTreeChange::Clear:
        for (std::size_t i = 0; i < fNodeItems.size(); ++i) EmptyNode(i);
        // The collected handles belonged to rows that are now gone; deleting them later would use
        // dead handles. An earlier re-tick has nothing left to act on either.
        for (auto& r : removed) r.clear();
        recheck = false;
        break;
      case TTreeChange::Add: {
        // The rows of a category nobody opened yet wait in the presenter.
        const std::size_t node = NodeIndexOf(c.Category);
        if (node < fFilled.size() && fFilled[node]) InsertEntry(node, c.Id, c.Caption, c.Safe, c.Checked);
        break;
      }
      case TTreeChange::Remove: {
        const auto it = fItems.find(c.Id);
        // The entry never got a row because its category was not opened, so there is nothing to
        // take out of the tree.
        if (it == fItems.end()) break;
        removed[it->second.Node].push_back(it->second.Item);
        fItems.erase(it);
        break;
      }
      case TTreeChange::Recheck:
        recheck = true;
        break;
    }
  }
  for (std::size_t node = 0; node < removed.size(); ++node) {
    if (removed[node].empty()) continue;
    if (removed[node].size() <= kFewRows) {
      for (HTREEITEM item : removed[node]) TreeView_DeleteItem(t, item);
    } else {
      // Many rows (after a clean): the category is emptied and what is left
      // put back, instead of a search of the whole tree per removed row.
      RefillNode(node);
    }
  }
  // Runs after the removals, so no effort goes into boxes of rows about to disappear. Unfilled
  // categories are skipped because FillNode reads the current ticks anyway.
  if (recheck)
    for (std::size_t node = 0; node < fFilled.size(); ++node)
      if (fFilled[node]) SetBoxes(node);
  FixCategories();
  SendMessageW(t, WM_SETREDRAW, TRUE, 0);
  // Turning redraw back on does not repaint what changed meanwhile, so the whole tree is
  // invalidated.
  InvalidateRect(t, nullptr, TRUE);
  fRendering = false;
}

// The presenter is told first and the boxes follow from it. A click on a category re-ticks its
// existing rows, a click on an entry sets that one box, and in both cases FixCategories recomputes
// the category boxes, for example to partial.
void TFrmRegClean::OnToggle(HTREEITEM item, ui::TCheckState next) {
  const bool on = next == ui::csChecked;
  if (const int node = NodeOfItem(item); node >= 0) {
    fPresenter->SetNodeChecked(static_cast<std::size_t>(node), on);
    if (fFilled[static_cast<std::size_t>(node)]) {
      ui::TRedrawLock lock(fTree.Handle());
      SetBoxes(static_cast<std::size_t>(node));
    }
  } else {
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_PARAM;
    tv.hItem = item;
    if (!TreeView_GetItem(fTree.Handle(), &tv) || !fPresenter->Find(static_cast<std::uint64_t>(tv.lParam))) return;
    fPresenter->SetChecked(static_cast<std::uint64_t>(tv.lParam), on);
    fTree.SetBox(item, next);
  }
  FixCategories();
}

// Answers 0 when nothing or a category is selected, so callers treat 0 as no entry. The level is
// found by climbing: no parent means a category, a parent without its own parent means an entry.
std::uint64_t TFrmRegClean::SelectedEntry() const {
  HWND t = fTree.Handle();
  HTREEITEM item = TreeView_GetSelection(t);
  if (!item) return 0;
  HTREEITEM parent = TreeView_GetParent(t, item);
  if (!parent) return 0;   // a category
  if (TreeView_GetParent(t, parent)) item = parent;   // a reason line stands for its entry
  TVITEMW tv{};
  tv.mask = TVIF_HANDLE | TVIF_PARAM;
  tv.hItem = item;
  TreeView_GetItem(t, &tv);
  return static_cast<std::uint64_t>(tv.lParam);
}

// --- State to controls --------------------------------------------------

void TFrmRegClean::Render() {
  const TCleanPageState& s = fPresenter->State();
  ui::SetPictureState(fPicture, s.Picture);
  ui::SetRichText(fHeadline, {{s.Headline, false, s.HeadlineColor}}, fConfig.IsRTL);
  Show(fHeadline, s.HeadlineVisible && !s.ProgressVisible);
  SetText(fInfo, s.Info);
  Show(fInfo, s.InfoVisible);
  // The upper bound is at least 1, so a total of 0 still gives the bar a valid range.
  SendMessageW(fProgress, PBM_SETRANGE32, 0, static_cast<LPARAM>(std::max<std::int64_t>(1, s.ProgressMax)));
  SendMessageW(fProgress, PBM_SETPOS, static_cast<WPARAM>(s.ProgressPos), 0);
  Show(fProgress, s.ProgressVisible);
  SetText(fBtnScan, s.ScanCaption);
  SetText(fBtnCancel, s.CancelCaption);
  SetText(fBtnRescan, s.RescanCaption);
  EnableWindow(fBtnScan, s.Buttons.ScanEnabled);
  Show(fBtnScan, s.Buttons.ScanVisible);
  Show(fBtnCancel, s.Buttons.CancelVisible);
  Show(fBtnRescan, s.Buttons.RescanVisible);
  for (HWND b : {fBtnAll, fBtnRe, fBtnNone}) EnableWindow(b, s.Buttons.SelectEnabled);
  ui::SetRichText(fHistory, s.History, fConfig.IsRTL);
  ApplyChanges();
  InvalidateRect(fTree.Handle(), nullptr, FALSE);
}

void TFrmRegClean::RenderSchedule() {
  const TSchedulePanelState& s = fSchedule->State();
  // While this is set, OnCommand ignores notices from the run type list and the switch, so filling
  // them here is not taken for a user's choice.
  fRendering = true;
  ui::SetSwitch(fSwitch, s.On);
  SendMessageW(fType, CB_RESETCONTENT, 0, 0);
  for (const TText& t : kRunTypeTexts)
    SendMessageW(fType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Translate(t).c_str()));
  // The list is filled in the order of kRunTypeTexts, and the run type serves as the index into
  // it; OnCommand converts the selected index back the same way.
  SendMessageW(fType, CB_SETCURSEL, static_cast<WPARAM>(s.RunType), 0);
  fDays.SetItems(s.Days.Captions);
  for (std::size_t i = 0; i < s.Days.Captions.size(); ++i) fDays.SetChecked(i, s.Days.Ticked[i]);
  // The picker needs a complete, valid date even though it shows only hours and minutes, so
  // today's date is used as the base.
  SYSTEMTIME st;
  GetLocalTime(&st);
  st.wHour = static_cast<WORD>(s.Hour);
  st.wMinute = static_cast<WORD>(s.Minute);
  st.wSecond = 0;
  SendMessageW(fTime, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
  for (HWND w : {fLblType, fType}) Show(w, s.SelectorsVisible);
  for (HWND w : {fLblDay, fDays.Handle()}) Show(w, s.SelectorsVisible && s.DaysVisible);
  for (HWND w : {fLblTime, fTime}) Show(w, s.SelectorsVisible && s.TimeVisible);
  // "The next time:" and the run in bold.
  const std::wstring head = Translate(kTextScheduleNextTime);
  TRichText next;
  // Cuts the heading and one separator off the front so that the rest can be bold. For "The next
  // time: 18:30" the heading has 14 characters, so 15 are skipped and "18:30" remains. The minimum
  // keeps substr within a shorter text.
  if (s.On) next = {{head + L" "}, {s.NextRun.substr(std::min(s.NextRun.size(), head.size() + 1)), true,
                                    fConfig.ColorGreen()}};
  ui::SetRichText(fNextTime, next, fConfig.IsRTL);
  Show(fNextTime, s.On);
  fRendering = false;
  // The time field's position depends on whether the day list is visible, which may just have
  // changed.
  LayoutControls();
}

// --- Events -------------------------------------------------------------

void TFrmRegClean::StartTimers(bool scan, bool clean) {
  // Acts only on a change. The cleaner's notices call this repeatedly, and setting a running timer
  // again would restart its interval, so frequent notices could keep it from firing.
  if (scan != fScanTimers) {
    fScanTimers = scan;
    if (scan) {
      SetTimer(fHandle, kSpinTimer, 100, nullptr);
      SetTimer(fHandle, kProgressTimer, 200, nullptr);
    } else {
      KillTimer(fHandle, kSpinTimer);
      KillTimer(fHandle, kProgressTimer);
    }
  }
  if (clean != fCleanTimer) {
    fCleanTimer = clean;
    if (clean) SetTimer(fHandle, kCleanTimer, 200, nullptr);
    else KillTimer(fHandle, kCleanTimer);
  }
}

void TFrmRegClean::OnCommand(int id, int code) {
  switch (id) {
    case kBtnScan:
      fPresenter->OnScanClicked(NowTime());
      break;
    case kBtnRescan:
      fPresenter->StartScan();
      break;
    case kBtnCancel:
      fPresenter->OnCancel();
      // Stops just the spinner's ticks. fScanTimers stays true, so the scan-ended notice still
      // makes StartTimers stop both scan timers and reset the flag.
      KillTimer(fHandle, kSpinTimer);
      break;
    // The argument picks the mode: 1 ticks everything, 2 the recommended entries and 0 none.
    // RunMenuCommand uses the same numbers.
    case kBtnAll: fPresenter->SelectEntries(1); break;
    case kBtnRe: fPresenter->SelectEntries(2); break;
    case kBtnNone: fPresenter->SelectEntries(0); break;
    case kType:
      if (code == CBN_SELCHANGE && !fRendering) {
        fSchedule->SetRunType(static_cast<TRunType>(SendMessageW(fType, CB_GETCURSEL, 0, 0)));
        RenderSchedule();
      }
      return;
    case kSwitch:
      if (code == BN_CLICKED && !fRendering) {
        const bool on = ui::GetSwitch(fSwitch);
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        // Titled "Information" on the older task service, "Error" on the newer.
        if (!fSchedule->Switch(on, path))
          ui::ShowMessageDlg(UsesTaskService() ? ui::mtError : ui::mtInformation, Translate(kTextCannotCreateTask),
                             ui::mbOK, GetAncestor(fHandle, GA_ROOT));
        // Draws the panel's state whether or not the task could be made, so the switch shows what
        // the panel holds rather than what was clicked.
        RenderSchedule();
      }
      return;
    default:
      return;
  }
  Render();
}

LRESULT TFrmRegClean::OnNotify(NMHDR& n) {
  if (n.hwndFrom == fTime && n.code == DTN_DATETIMECHANGE) {
    const auto& d = reinterpret_cast<NMDATETIMECHANGE&>(n);
    // Only stored: the picker already displays the new time.
    if (d.dwFlags == GDT_VALID) fSchedule->SetTime(d.st.wHour, d.st.wMinute);
    return 0;
  }
  if (n.hwndFrom != fTree.Handle()) return 0;
  HWND t = fTree.Handle();
  switch (n.code) {
    case NM_CUSTOMDRAW:
      return CustomDraw(reinterpret_cast<NMTVCUSTOMDRAW&>(n));
    case TVN_ITEMEXPANDINGW: {
      auto& tv = reinterpret_cast<NMTREEVIEWW&>(n);
      // Collapsing is let through. For this notice, TRUE forbids the change and FALSE allows it.
      if ((tv.action & (TVE_COLLAPSE | TVE_EXPAND)) != TVE_EXPAND) return FALSE;
      if (fPresenter->State().Busy) return TRUE;   // nodes stay shut while busy
      HTREEITEM item = tv.itemNew.hItem;
      if (const int node = NodeOfItem(item); node >= 0) {
        FillNode(static_cast<std::size_t>(node));
        return FALSE;
      }
      // The reason line is created on the first opening and stays as a child afterwards, so
      // reopening adds no second one.
      if (!TreeView_GetChild(t, item)) {
        const TResultData* e = fPresenter->Find(static_cast<std::uint64_t>(tv.itemNew.lParam));
        if (!e) return TRUE;
        const std::wstring reason = ReasonText(*e);
        TVITEMEXW x{};
        x.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_INTEGRAL;
        x.pszText = const_cast<wchar_t*>(reason.c_str());
        // The reason line carries its entry's id, which lets CustomDraw look the entry up to
        // choose the colour.
        x.lParam = tv.itemNew.lParam;
        x.iImage = x.iSelectedImage = kBlankImage;
        x.iIntegral = kEntryRows;
        fTree.Insert(item, x, ui::csNone);
      }
      return FALSE;
    }
    case NM_CLICK: {
      // A click on an entry opens or closes its reason line.
      TVHITTESTINFO hit{};
      // The click notice brings no coordinates, so the position is taken from the cursor.
      GetCursorPos(&hit.pt);
      ScreenToClient(t, &hit.pt);
      // Needs a parent but no grandparent, which is true of entry rows alone. Clicks beside the
      // label, such as on the box, do not count.
      if (TreeView_HitTest(t, &hit) && (hit.flags & TVHT_ONITEMLABEL) && TreeView_GetParent(t, hit.hItem) &&
          !TreeView_GetParent(t, TreeView_GetParent(t, hit.hItem)))
        TreeView_Expand(t, hit.hItem, TVE_TOGGLE);
      return 0;
    }
    case NM_DBLCLK:
      // On a category the id is 0, and the double click is left to the tree.
      if (SelectedEntry()) RunMenuCommand(TRegCleanPresenter::pmGo);
      return 0;
    case NM_RCLICK: {
      POINT at;
      GetCursorPos(&at);
      TVHITTESTINFO hit{};
      hit.pt = at;
      ScreenToClient(t, &hit.pt);
      // The menu and its commands work on the selection, so the row under the pointer is selected
      // first.
      if (TreeView_HitTest(t, &hit)) TreeView_SelectItem(t, hit.hItem);
      OpenContextMenu(at);
      return 1;
    }
    default:
      return 0;
  }
}

// Drawing happens in stages that have to be requested: the first answer asks for a call per row,
// and the category rows ask for another call after they are painted.
LRESULT TFrmRegClean::CustomDraw(NMTVCUSTOMDRAW& cd) {
  HWND t = fTree.Handle();
  switch (cd.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      // The selected row in the theme's colours (the system's are light).
      const ui::TTheme& theme = ui::CurrentTheme();
      if (cd.nmcd.uItemState & CDIS_SELECTED) {
        cd.clrText = theme.Text;
        cd.clrTextBk = theme.ButtonHot;
      }
      // By level, not by asking the tree for parents (a search of all rows each).
      if (cd.iLevel >= 2) {
        // The reason line: bold, green for a safe entry, orange for the others.
        const TResultData* e = fPresenter->Find(static_cast<std::uint64_t>(cd.nmcd.lItemlParam));
        cd.clrText = Colour(e && e->SafeToFix ? pagecolor::kGreen : pagecolor::kOrange);
        if (fReasonFont) SelectObject(cd.nmcd.hdc, fReasonFont);
        // Tells the tree that the font in the device context was changed; without it the reason
        // line would not be drawn in bold.
        return CDRF_NEWFONT;
      }
      // Only level 0 asks for the stage after painting, so the code there may read lParam as a
      // category index.
      return cd.iLevel > 0 ? CDRF_NEWFONT : CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
    }
    case CDDS_ITEMPOSTPAINT: {
      // Behind a category: its count, its summary when selected, the spinner or the safe mark.
      const auto node = static_cast<std::size_t>(cd.nmcd.lItemlParam);
      const auto& nodes = fPresenter->Nodes();
      if (node >= nodes.size()) return CDRF_DODEFAULT;
      const TCategoryNode& n = nodes[node];
      auto item = reinterpret_cast<HTREEITEM>(cd.nmcd.dwItemSpec);
      RECT r;
      // TRUE limits the rectangle to the caption, so its right edge is where the extra texts can
      // start.
      if (!TreeView_GetItemRect(t, item, &r, TRUE)) return CDRF_DODEFAULT;
      HDC dc = cd.nmcd.hdc;
      SetBkMode(dc, TRANSPARENT);
      // The tree's own font: after painting, the context may hold another.
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(t, WM_GETFONT, 0, 0)));
      int x = r.right + Scale(2);
      RECT full;
      GetClientRect(t, &full);
      // Draws one piece and moves x past it. With unscaled values and a caption ending at 100, a
      // count 30 wide starts at 102 and the next piece at 102 + 30 + 6 = 138.
      auto text = [&](const std::wstring& s, COLORREF colour) {
        SetTextColor(dc, colour);
        RECT box{x, r.top, full.right, r.bottom};
        DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SIZE sz{};
        GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &sz);
        x += sz.cx + Scale(6);
      };
      const bool hasEntries = n.EntryCount > 0;
      if (!n.CountText.empty()) text(n.CountText, Colour(hasEntries ? pagecolor::kOrange : pagecolor::kGreen));
      if (cd.nmcd.uItemState & CDIS_SELECTED) text(n.Summary, Colour(pagecolor::kGrey));
      const int size = Scale(14), cy = (r.top + r.bottom) / 2;
      // While a frame number is set the spinner is drawn, and the tick mark is not considered.
      if (n.StateImg >= 0) {
        // Twelve dots with one lit: the frame is the lit one.
        for (int i = 0; i < 12; ++i) {
          // Steps of 30 degrees, clockwise from the top: i = 0 lies straight above the centre and
          // i = 3 to its right. For a size of 14 the radius is 14 / 2.4, about 5.8 pixels.
          const double a = i * 3.14159265 / 6;
          const int px = x + size / 2 + static_cast<int>(size / 2.4 * std::sin(a));
          const int py = cy - static_cast<int>(size / 2.4 * std::cos(a));
          HBRUSH b = CreateSolidBrush(i == n.StateImg ? Colour(pagecolor::kGreen) : Colour(pagecolor::kGrey));
          RECT dot{px - Scale(1), py - Scale(1), px + Scale(2), py + Scale(2)};
          FillRect(dc, &dot, b);
          DeleteObject(b);
        }
      } else if (n.Scanned && !hasEntries) {
        HPEN pen = CreatePen(PS_SOLID, Scale(2), Colour(pagecolor::kGreen));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, x, cy, nullptr);
        LineTo(dc, x + size / 3, cy + size / 3);
        LineTo(dc, x + size, cy - size / 3);
        // The old pen goes back first, because a pen still selected into a device context must not
        // be deleted.
        SelectObject(dc, old);
        DeleteObject(pen);
      }
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

void TFrmRegClean::OpenContextMenu(POINT at) {
  fMenu.Build(fPresenter->ContextMenu(SelectedEntry()), kFirstMenuId);
  const UINT id = fMenu.Track(fHandle, at);
  // An id of 0 means the menu was closed without a choice.
  if (const TMenuItem* item = id ? fMenu.ItemFor(id) : nullptr) RunMenuCommand(item->Index);
}

void TFrmRegClean::RunMenuCommand(int index) {
  switch (index) {
    case TRegCleanPresenter::pmIgnore: {
      const std::uint64_t id = SelectedEntry();
      if (id) fPresenter->Ignore({id});
      break;
    }
    case TRegCleanPresenter::pmrec: fPresenter->SelectEntries(2); break;
    case TRegCleanPresenter::pmAll1: fPresenter->SelectEntries(1); break;
    case TRegCleanPresenter::pmNone: fPresenter->SelectEntries(0); break;
    case TRegCleanPresenter::pmGo: {
      const TPageRequest r = fPresenter->OpenInRegEdit(SelectedEntry());
      // The presenter only answers with a request; the jump itself is made here, and other answers
      // leave the registry editor alone.
      if (r.Ask == TPageAsk::OpenRegEdit) JumpToRegEdit(r.Path, r.Value);
      break;
    }
    case TRegCleanPresenter::pmExport: ExportReport(); break;
    default: break;
  }
  Render();
}

void TFrmRegClean::ExportReport() {
  // The filter is a label and pattern pair, each ended by a null; the literal's own final null
  // supplies the second one that closes the list.
  const std::wstring file = ui::AskSaveFile(GetAncestor(fHandle, GA_ROOT), L"*.txt\0*.txt\0", L"txt");
  // An empty name means no file was chosen.
  if (file.empty()) return;
  const TPageRequest r = fPresenter->Export(file);
  HWND owner = GetAncestor(fHandle, GA_ROOT);
  if (r.Ask == TPageAsk::ShowError) {
    ui::ShowMessageDlg(ui::mtError, r.Text, ui::mbOK, owner);
  } else if (r.Ask == TPageAsk::AskOpenReport &&
             ui::ShowMessageDlg(ui::mtConfirmation, r.Text, ui::mbYesNo, owner) == IDYES) {
    ShellOpen(reinterpret_cast<std::uintptr_t>(owner), r.Path);
  }
}

void TFrmRegClean::Retranslate() {
  ui::LocalizeWindow(fHandle, kWindowName, false);
  // Has to come before the captions are read below. They are then replaced in place, so open
  // categories and their rows stay as they are.
  fPresenter->LangChange(NowTime());
  const auto& nodes = fPresenter->Nodes();
  for (std::size_t i = 0; i < nodes.size() && i < fNodeItems.size(); ++i) {
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_TEXT;
    tv.hItem = fNodeItems[i];
    tv.pszText = const_cast<wchar_t*>(nodes[i].Caption.c_str());
    TreeView_SetItem(fTree.Handle(), &tv);
  }
  Render();
  RenderSchedule();
}

void TFrmRegClean::Restyle() {
  fPresenter->LangChange(NowTime());
  Render();
  RenderSchedule();
  InvalidateRect(fHandle, nullptr, TRUE);
}

void TFrmRegClean::ReLoad() {
  fPresenter->ReLoad();
  // Builds the tree anew instead of replaying changes, and discards those still recorded, because
  // the new rows start from the reloaded state.
  BuildNodes();
  Render();
}

void TFrmRegClean::SaveAllChanges() {
  fPresenter->SaveAllChanges();
  // Only the tree is brought up to date here; the other controls keep what the last Render gave
  // them.
  ApplyChanges();
}

LRESULT TFrmRegClean::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case notice::kScanner:
      TakeProblems();   // what was found before this notice comes first
      fPresenter->OnScanNotice(wParam, lParam);
      // Per key only counted; the rest is drawn now.
      if (wParam == notice::kKeyExamined || wParam == notice::kProblemFound) return 0;
      if (wParam == notice::kScanStarted) {
        ApplyChanges();
        StartTimers(true, false);
      }
      // The queue was emptied at the top of this case, so stopping the timer that drains it loses
      // nothing found before the end notice.
      if (wParam == notice::kScanEnded) StartTimers(false, false);
      Render();
      return 0;
    case notice::kCleaner:
      fPresenter->OnCleanNotice(wParam, lParam, NowTime());
      // Any cleaner notice but the last keeps the clean timer running, and the end notice stops
      // it.
      StartTimers(false, wParam != notice::kCleanEnded);
      Render();
      return 0;
    case WM_TIMER:
      if (wParam == kSpinTimer) {
        // During a scan this tick is what brings queued problems onto the page, since the worker
        // sends no message for them.
        TakeProblems();
        fPresenter->OnSpinTimer();
        ApplyChanges();
        SetText(fInfo, fPresenter->State().Info);
        const int node = fPresenter->CurrentNode();
        RECT r;
        // Just the row of the category being scanned is invalidated; CustomDraw then paints the
        // next spinner frame without a redraw of the whole tree.
        if (node >= 0 && static_cast<std::size_t>(node) < fNodeItems.size() &&
            TreeView_GetItemRect(fTree.Handle(), fNodeItems[static_cast<std::size_t>(node)], &r, FALSE))
          InvalidateRect(fTree.Handle(), &r, FALSE);
      } else if (wParam == kProgressTimer) {
        // The count and key are fetched from the messenger here, because key notices are not
        // forwarded to the page.
        fPresenter->OnKeysExamined(Batcher()->Count(), Batcher()->Key());
        fPresenter->OnProgressTimer();
        SendMessageW(fProgress, PBM_SETRANGE32, 0,
                     static_cast<LPARAM>(std::max<std::int64_t>(1, fPresenter->State().ProgressMax)));
        SendMessageW(fProgress, PBM_SETPOS, static_cast<WPARAM>(fPresenter->State().ProgressPos), 0);
      } else if (wParam == kCleanTimer) {
        fPresenter->OnCleanTimer();
        SendMessageW(fProgress, PBM_SETPOS, static_cast<WPARAM>(fPresenter->State().ProgressPos), 0);
      }
      return 0;
    case WM_COMMAND:
      // The day list sees commands first; what it handles must not reach OnCommand.
      if (fDays.HandleCommand(wParam, lParam)) return 0;
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      // The time picker writes in the system's text colour: a light field in either theme.
      if (reinterpret_cast<HWND>(lParam) == fTime || GetParent(reinterpret_cast<HWND>(lParam)) == fTime) {
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_DESTROY:
      // Stops the timers while the window handle is still valid; the base class then handles the
      // message as usual.
      StartTimers(false, false);
      break;
    default:
      break;
  }
  return TPageFrame::HandleMessage(message, wParam, lParam);
}

}  // namespace hw
