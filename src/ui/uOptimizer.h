#pragma once
// TFrmOptimizer, the System Tuneup page of the main window: the summary
// and the Optimize button on top, a search box, the items by category in
// a check tree with their states, the selection buttons and System Default
// below. Its rules live in TOptimizerPresenter; this class makes the
// controls, forwards events and renders the presenter's state.
//
// Threads: window thread only. The first search, an apply and a restore
// run on one worker at a time (the engine waits for command-line tools);
// the worker reports back through RunOnWindowThread, and the page waits
// for it before it goes.
#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "tuneup/OptimizerPresenter.h"
#include "ui/kit/CheckTree.h"
#include "ui/uPageFrame.h"

namespace hw {

class TFrmOptimizer : public TPageFrame {
 public:
  enum : int { kBtnOptimize = 201, kBtnRecommended, kBtnAll, kBtnNone, kBtnDefault, kEdtSearch, kTree };

  TFrmOptimizer();
  ~TFrmOptimizer() override;

  void Retranslate() override;
  void Restyle() override;
  void SetFonts(const ui::TFonts& fonts) override;

  // For the window's tests and the screenshots.
  TOptimizerPresenter& Presenter() { return *fPresenter; }
  HWND Tree() const { return fTree.Handle(); }
  bool Busy() const { return fPresenter->State().busy; }

 protected:
  void CreateControls() override;
  void LayoutControls() override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Shown();
  void Perform(TOptCommand command);
  void ShowMessage(const TOptCommand& command);
  void StartJob(TOptJob job);
  void JobDone();
  void WaitForWorker();
  void Render(bool rebuildTree);
  void RenderTree();
  void RenderSummary();
  void TreeTicksChanged();
  void HideGroupBoxes();
  LRESULT CustomDraw(NMTVCUSTOMDRAW& draw);
  void TreeMouseMove(POINT at);
  void TreeMouseUp();
  static LRESULT CALLBACK TreeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);

  std::unique_ptr<TOptimizerPresenter> fPresenter;
  ui::TCheckTree fTree;
  HWND fPicture = nullptr, fInfo = nullptr, fInfoEx = nullptr, fBtnOptimize = nullptr, fSearch = nullptr,
       fProgress = nullptr, fProgressText = nullptr, fBtnRecommended = nullptr, fBtnAll = nullptr, fBtnNone = nullptr,
       fBtnDefault = nullptr, fTip = nullptr;
  HFONT fSummaryFont = nullptr;   // one size up from the page font
  bool fInited = false;
  bool fClosing = false;

  // The job out on the worker and, once it ended, its result.
  std::thread fWorker;
  std::optional<TOptJob> fJob;
  std::mutex fResultLock;
  std::optional<TOptJobResult> fResult;
};

}  // namespace hw
