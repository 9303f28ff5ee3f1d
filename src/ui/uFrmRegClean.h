#pragma once
// The registry cleaner page TFrmRegClean in the main window's first slot:
// status picture and texts, the main button, the result tree, the select
// buttons, the history line and the schedule panel. Its rules live in
// TRegCleanPresenter and TSchedulePanel; this class creates the controls,
// forwards events and notices and draws their state.
//
// Threads: window thread only. The scanner's and cleaner's workers reach it
// by synchronous messages (2024, 2025). A category's entries go into the
// tree when the category is first opened (never during a scan, when the
// categories stay shut); the boxes of the categories come from the
// presenter's counts. Large results thus cost the window nothing while
// scanning, and no action walks more rows than the opened categories hold.
#include <windows.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "frontend/CleanSchedule.h"
#include "frontend/RegCleanPresenter.h"
#include "ui/kit/CheckDropDown.h"
#include "ui/kit/CheckTree.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Menu.h"
#include "ui/uPageFrame.h"

namespace hw {

class TFrmRegClean : public TPageFrame {
 public:
  enum : int { kBtnScan = 201, kBtnCancel, kBtnRescan, kBtnAll, kBtnRe, kBtnNone, kTree, kSwitch, kType, kDays,
               kTime, kFirstMenuId = 300 };

  explicit TFrmRegClean(TConfig& config);
  ~TFrmRegClean() override;

  bool Create(HWND parent, const wchar_t* windowName, const TText& title, const wchar_t* infoName,
              const TText& info) override;
  void Retranslate() override;   // LangChange
  void Restyle() override;       // SetStyle
  void SetFonts(const ui::TFonts& fonts) override;
  // Installs the process messenger that counts the scanner's per-key
  // notices and queues its problems for `page` instead of sending each
  // (done by Create).
  static void UseNoticeBatcher(HWND page);
  // The categories changed in the settings.
  void ReLoad();
  // At close: the results go.
  void SaveAllChanges();

  // Called with the page's busy flag (the main window keeps its own).
  std::function<void(bool)> OnBusyChanged;

  // For tests, the benchmark and the screenshots.
  TRegCleanPresenter& Presenter() { return *fPresenter; }
  TSchedulePanel& Schedule() { return *fSchedule; }
  ui::TCheckDropDown& Days() { return fDays; }
  HWND Tree() const { return fTree.Handle(); }
  // The tree item of a category node (in node order) and of an entry.
  HTREEITEM NodeItem(std::size_t node) const { return node < fNodeItems.size() ? fNodeItems[node] : nullptr; }
  HTREEITEM EntryItem(std::uint64_t id) const;
  // Runs a context-menu command for the selected item as if chosen.
  void RunMenuCommand(int index);
  // Applies the queued changes to the tree now.
  void ApplyChanges();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void LayoutControls() override;

 private:
  void CreateControls();
  void TakeProblems();
  void MakeImages();
  void BuildNodes();
  void Render();
  void RenderSchedule();
  void FixCategories();
  void FillNode(std::size_t node);
  void EmptyNode(std::size_t node);
  void RefillNode(std::size_t node);
  void SetBoxes(std::size_t node);
  std::size_t RowsIn(std::size_t node) const;
  void InsertEntry(std::size_t node, std::uint64_t id, const std::wstring& caption, bool safe, bool checked);
  void OnToggle(HTREEITEM item, ui::TCheckState next);
  std::size_t NodeIndexOf(TScanType id) const;
  int NodeOfItem(HTREEITEM item) const;
  void OnCommand(int id, int code);
  LRESULT OnNotify(NMHDR& n);
  LRESULT CustomDraw(NMTVCUSTOMDRAW& cd);
  void OpenContextMenu(POINT at);
  void ExportReport();
  std::uint64_t SelectedEntry() const;
  void StartTimers(bool scan, bool clean);

  TConfig& fConfig;
  std::unique_ptr<TRegCleanPresenter> fPresenter;
  std::unique_ptr<TSchedulePanel> fSchedule;
  const ui::TFonts* fFonts = nullptr;
  HWND fPicture = nullptr, fHeadline = nullptr, fInfo = nullptr, fProgress = nullptr;
  HWND fBtnScan = nullptr, fBtnCancel = nullptr, fBtnRescan = nullptr;
  HWND fBtnAll = nullptr, fBtnRe = nullptr, fBtnNone = nullptr, fHistory = nullptr;
  HWND fLblScheduler = nullptr, fSwitch = nullptr, fLblType = nullptr, fType = nullptr, fLblDay = nullptr;
  HWND fLblTime = nullptr, fTime = nullptr, fNextTime = nullptr;
  ui::TCheckTree fTree;
  ui::TCheckDropDown fDays;
  HIMAGELIST fImages = nullptr;
  HFONT fReasonFont = nullptr;
  std::vector<HTREEITEM> fNodeItems;
  std::vector<bool> fFilled;   // per node: its entries are in the tree
  struct TRow {
    HTREEITEM Item;
    std::size_t Node;
  };
  std::unordered_map<std::uint64_t, TRow> fItems;   // the entries in the tree
  ui::TPopupMenu fMenu;
  bool fRendering = false;
  bool fScanTimers = false, fCleanTimer = false;
};

}  // namespace hw
