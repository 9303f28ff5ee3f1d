#pragma once
// The settings window's pages, each a frame made the first time its button
// is chosen: TFrmGeneral, TFrmCustom ("Area"), TFrmAutorunSettings,
// TFrmExclusion and TFrmUsers, and the keyword dialog Tfrminput of the
// exclusion page. A page renders its part of the presenter's state and
// hands every event to the presenter. Window thread only.
#include <windows.h>

#include <string>

#include "frontend/SettingsPresenter.h"
#include "ui/kit/Window.h"

namespace hw {

class TFrmSettings;

inline constexpr wchar_t kInputWindowClass[] = L"Tfrminput";

class TSettingsFrame : public ui::TWindow {
 public:
  TSettingsFrame(TFrmSettings& owner, const wchar_t* name) : fOwner(owner), fName(name) {}
  bool Create(HWND parent);
  // The presenter's state onto the controls.
  virtual void Render() = 0;
  void ApplyFonts();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void CreateControls() = 0;
  virtual void OnCommand(int id, int code) = 0;
  virtual LRESULT OnNotify(const NMHDR&) { return 0; }

  TSettingsPresenter& P();
  HWND Check(int id, const std::wstring& text, const wchar_t* name);
  HWND Radio(int id, const std::wstring& text, const wchar_t* name, bool group);
  // A check box or radio as wide as its text plus the box (26 pixels, scaled).
  void PlaceBox(HWND box, int x, int y, int height);
  void Place(HWND control, int x, int y, int w, int h);
  // The check box of a row of `list` was toggled: its row, else -1.
  static int ToggledRow(const NMHDR& n, HWND list);

  TFrmSettings& fOwner;
  const wchar_t* fName;
  bool fRendering = false;   // changes made by Render are not events
};

class TFrmGeneral : public TSettingsFrame {
 public:
  explicit TFrmGeneral(TFrmSettings& owner) : TSettingsFrame(owner, L"FrmGeneral") {}
  void Render() override;

 protected:
  void CreateControls() override;
  void OnCommand(int id, int code) override;
  void LayoutControls() override;

 private:
  void Browse();
  HWND fLblChkNew = nullptr, fChkNew = nullptr, fBtnCheckNew = nullptr, fBackup = nullptr, fRestore = nullptr;
  HWND fLblPath = nullptr, fPath = nullptr, fBrowse = nullptr, fLblLang = nullptr, fLang = nullptr, fTranslate = nullptr;
};

class TFrmCustom : public TSettingsFrame {
 public:
  explicit TFrmCustom(TFrmSettings& owner) : TSettingsFrame(owner, L"FrmCustom") {}
  void Render() override;
  HWND List() const { return fList; }

 protected:
  void CreateControls() override;
  void OnCommand(int id, int code) override;
  LRESULT OnNotify(const NMHDR& n) override;
  void LayoutControls() override;

 private:
  void MakeImages();
  void SizeColumns();
  HWND fList = nullptr, fRecommended = nullptr, fAll = nullptr, fNone = nullptr;
  int fImageSize = 0;
};

class TFrmAutorunSettings : public TSettingsFrame {
 public:
  explicit TFrmAutorunSettings(TFrmSettings& owner) : TSettingsFrame(owner, L"FrmAutorunSettings") {}
  void Render() override;

 protected:
  void CreateControls() override;
  void OnCommand(int id, int code) override;
  void LayoutControls() override;

 private:
  HWND fShortcut = nullptr, fCmd = nullptr, fCmdInfo = nullptr, fHelp = nullptr;
};

class TFrmExclusion : public TSettingsFrame {
 public:
  explicit TFrmExclusion(TFrmSettings& owner) : TSettingsFrame(owner, L"FrmExclusion") {}
  void Render() override;

 protected:
  void CreateControls() override;
  void OnCommand(int id, int code) override;
  void LayoutControls() override;

 private:
  HWND fList = nullptr, fAdd = nullptr, fRemove = nullptr, fImport = nullptr, fExport = nullptr;
};

class TFrmUsers : public TSettingsFrame {
 public:
  explicit TFrmUsers(TFrmSettings& owner) : TSettingsFrame(owner, L"FrmUsers") {}
  void Render() override;

 protected:
  void CreateControls() override;
  void OnCommand(int id, int code) override;
  LRESULT OnNotify(const NMHDR& n) override;
  void LayoutControls() override;

 private:
  HWND fInfo = nullptr, fCurrent = nullptr, fAll = nullptr, fSelected = nullptr, fList = nullptr;
};

// The keyword dialog: a prompt, an edit and Ok (only while the edit is not
// empty) and Cancel. Answers the text, or empty for Cancel.
std::wstring AskKeyword(HWND owner);

}  // namespace hw
