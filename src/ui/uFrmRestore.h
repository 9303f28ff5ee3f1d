#pragma once
// TFrmRestore: the restore centre. Two pages behind two page buttons (the
// registry backups: registration files and full backups; the restore
// points), Restore and Remove. Its rules live in TFrmRestorePresenter;
// this class creates the controls, lists the restore points on the
// lister's thread, forwards events, shows the presenter's questions and
// carries out its actions (import, full restore window, restore-point
// worker, reboot). Window thread only; the lister hands its result over
// through RunOnWindowThread and drops it once the window is gone.
#include <windows.h>

#include <memory>
#include <mutex>

#include "backup/FrmRestorePresenter.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Modal.h"

namespace hw {

class TFrm_br;

inline constexpr wchar_t kFrmRestoreWindowClass[] = L"TFrmRestore";

class TFrmRestore : public ui::TModalWindow {
 public:
  enum : int { kBtnRegBk = 101, kBtnSysBK, kBtnRestore, kBtnRemove, kLstReg, kLstSys };

  TFrmRestore();
  ~TFrmRestore() override;
  // Set path (the configured backup folder) here before Run.
  TFrmRestorePresenter& Presenter() { return fPresenter; }
  // Creates the window, shows it modally over `owner`; returns when it closed.
  void Run(HWND owner);
  // For the tests: creates and shows the window without its modal loop.
  bool Open(HWND owner);
  // Shows the presenter's state again (tests call it after driving the lists).
  void Render();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void LayoutControls() override;
  void DpiChanged() override;

 private:
  bool Create(HWND owner);
  void StartLister();
  void FillList(HWND list, const std::vector<TListRow>& rows, const std::vector<std::size_t>& selected);
  std::vector<std::size_t> SelectedRows(HWND list) const;
  // After each command: the presenter's questions, messages and actions,
  // until it asks for nothing more.
  void Follow(bool previewQuestion = false);
  HWND DialogOwner() const;

  // Shared with the lister's thread: the window it may hand its points to.
  struct TListerLink {
    std::mutex lock;
    TFrmRestore* window = nullptr;
  };
  std::shared_ptr<TListerLink> fLink;
  unsigned fListing = 0;   // the listing whose points are awaited

  TFrmRestorePresenter fPresenter;
  std::unique_ptr<TFrm_br> fFullRestore;   // made once, kept for later restores
  ui::TFonts fFonts;
  HWND fOwner = nullptr;
  bool fVisible = true;   // as the presenter last asked
  HWND fBtnRegBk = nullptr, fBtnSysBK = nullptr, fLstReg = nullptr, fLstSys = nullptr;
  HWND fBtnRestore = nullptr, fBtnRemove = nullptr;
  bool fRendering = false;
};

}  // namespace hw
