#pragma once
// The defragmenter page TFrmRegDefragger in the main window: the banner
// (when the registry was last compacted, or the rate of the last analysis),
// Analyse, the result list per hive, Defrag with the restore point and the
// restart question. Its rules live in TDefragPagePresenter; this class
// creates the controls, forwards events and carries out the presenter's
// commands. Window thread only.
#include <windows.h>

#include <memory>

#include "defrag/DefragPresenter.h"
#include "ui/uPageFrame.h"

namespace hw {

class TFrmProcess;

class TFrmRegDefragger : public TPageFrame {
 public:
  enum : int { kBtnAnalysis = 301, kBtnDefrag };

  TFrmRegDefragger();
  ~TFrmRegDefragger() override;
  bool Create(HWND parent);

  void Retranslate() override;    // Localize and LangChange
  void Restyle() override;        // SetStyle
  void SetFonts(const ui::TFonts& fonts) override;

  // For the window's tests.
  TDefragPagePresenter& Presenter() { return fPresenter; }
  TFrmProcess* AnalysisWindow() { return fProcess.get(); }
  HWND List() const { return fList; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void LayoutControls() override;

 private:
  void Render();
  void RenderList();
  void Perform(const TPageCommand& command);
  void OpenAnalysis();
  bool CreateRestorePoint();
  HWND MainWindow() const;

  TDefragPagePresenter fPresenter;
  std::unique_ptr<TFrmProcess> fProcess;   // made on the first analysis, kept for the compaction
  const ui::TFonts* fFonts = nullptr;
  HWND fPicture = nullptr, fStat = nullptr, fInfo = nullptr, fTotal = nullptr;
  HWND fAnalyse = nullptr, fDefrag = nullptr, fList = nullptr;
  HWND fNotes[4] = {};
};

}  // namespace hw
