/*
 * Builds the about box and runs it modally. ShowAboutBox keeps the dialog on its stack, Create
 * makes the window and its controls from texts worked out for the given version, and the modal
 * loop starts only if Create succeeded. Create calls DpiChanged and LayoutControls itself, so the
 * first display and later changes share one path. A click on a link comes back as WM_COMMAND, and
 * its id leads to the address to open.
 */
#include "ui/uAbout.h"

#include <vector>

#include "frontend/SmallWindows.h"
#include "shell/Language.h"
#include "shell/Localize.h"
#include "shell/Processes.h"
#include "ui/ProgramInfo.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Localize.h"
#include "ui/kit/Modal.h"
#include "ui/kit/Theme.h"

namespace hw {
namespace {

// Link number i gets the control id 200 + i, so the third link is 202, and HandleMessage subtracts
// the base to find the entry again. IDOK lies below this range.
constexpr int kFirstLink = 200;

class TFrmAbout : public ui::TOkDialog {
 public:
  explicit TFrmAbout(const TFixedFileVersion& v) : fTexts(AboutTexts(v)) {}

  bool Create(HWND owner) {
    RegisterWindowClass(kAboutWindowClass);
    if (!CreateWindowFor(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kAboutWindowClass, fTexts.Caption,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 440, 330, owner))
      return false;
    SetClientSize(440, 330);
    fIcon = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ICON, 0, 0, 10, 10, fHandle, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    SendMessageW(fIcon, STM_SETICON, reinterpret_cast<WPARAM>(ui::ProgramIcon(Scale(48))), 0);
    fTitle = ui::CreateLabel(fHandle, fTexts.Title, L"lbltitle", SS_LEFT | SS_NOPREFIX);
    fVersionCaption = ui::CreateLabel(fHandle, fTexts.VersionCaption, L"lblversion", SS_LEFT | SS_NOPREFIX);
    fVersion = ui::CreateLabel(fHandle, fTexts.Version, L"", SS_LEFT | SS_NOPREFIX);
    for (std::size_t i = 0; i < fTexts.Links.size(); ++i) {
      const auto& l = fTexts.Links[i];
      // The null caption is kept in fLinks on purpose: LayoutControls tests it to choose between a
      // row of its own and the shared row.
      HWND caption = l.Caption.empty() ? nullptr : ui::CreateLabel(fHandle, l.Caption, l.Name.c_str(), SS_LEFT);
      // Support and home page show their address; the others are the link's own caption.
      HWND link = ui::CreateButton(fHandle, kFirstLink + static_cast<int>(i), l.Shown,
                                   l.Caption.empty() ? l.Name.c_str() : nullptr, ui::TButtonKind::Link);
      fLinks.push_back({caption, link});
    }
    fThanksCaption = ui::CreateLabel(fHandle, fTexts.ThanksCaption, L"lblthanks", SS_LEFT | SS_NOPREFIX);
    fThanks = ui::CreateLabel(fHandle, fTexts.Thanks, L"", SS_LEFT | SS_NOPREFIX);
    fRights = ui::CreateLabel(fHandle, fTexts.Rights, L"lblrights", SS_LEFT | SS_NOPREFIX);
    fOk = fOkButton = ui::CreateButton(fHandle, IDOK, Translate(texts::kButtonOK), L"btnok", ui::TButtonKind::Accent);
    // The fonts must exist before the layout, because LayoutControls measures the link texts with
    // the normal font.
    DpiChanged();
    LayoutControls();
    ui::ApplyTheme(fHandle);
    return true;
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      const int id = LOWORD(wParam);
      // The upper bound follows the number of links, so any other command, IDOK among them, goes
      // on to the base dialog.
      if (id >= kFirstLink && id < kFirstLink + static_cast<int>(fTexts.Links.size())) {
        const auto& l = fTexts.Links[static_cast<std::size_t>(id - kFirstLink)];
        ShellOpen(reinterpret_cast<std::uintptr_t>(fHandle), l.Opens);
        return 0;
      }
    }
    return ui::TOkDialog::HandleMessage(message, wParam, lParam);
  }

  void DpiChanged() override {
    fFonts.Make(Dpi());
    fFonts.ApplyTo(fHandle);
    // Sent after ApplyTo, so the title ends up with the big font whatever ApplyTo gave it.
    SendMessageW(fTitle, WM_SETFONT, reinterpret_cast<WPARAM>(fFonts.Big()), TRUE);
  }

  void LayoutControls() override {
    // fOk is the last control Create makes. While it is null the others may be missing too, so an
    // earlier layout request does nothing.
    if (!fOk) return;
    RECT c;
    GetClientRect(fHandle, &c);
    const int m = Scale(16), line = Scale(22), icon = Scale(48);
    // With no scaling, left is 16 + 48 + 16 = 80, and a client width of 440 leaves 440 - 80 - 16 =
    // 344 for the text column.
    const int left = m + icon + Scale(16), width = c.right - left - m, captionW = Scale(110);
    MoveWindow(fIcon, m, m, icon, icon, TRUE);
    int y = m;
    MoveWindow(fTitle, left, y, width, Scale(34), TRUE);
    y += Scale(40);
    MoveWindow(fVersionCaption, left, y, captionW, line, TRUE);
    MoveWindow(fVersion, left + captionW, y, width - captionW, line, TRUE);
    y += line;
    int x = left;
    for (const auto& [caption, link] : fLinks) {
      if (caption) {
        MoveWindow(caption, left, y, captionW, line, TRUE);
        MoveWindow(link, left + captionW, y, width - captionW, line, TRUE);
        y += line;
      } else {   // the document links share one row, each as wide as its text
        // At most 127 characters are measured. The buffer starts zeroed, so a link without text
        // still gets the 8 units of padding as its width.
        wchar_t text[128] = {};
        GetWindowTextW(link, text, 128);
        const int w = ui::TextExtent(link, fFonts.Normal(), text).cx + Scale(8);
        MoveWindow(link, x, y + Scale(4), w, line, TRUE);
        x += w + Scale(12);
      }
    }
    // The loop does not add the shared row to y, so its height is added here.
    y += line + Scale(8);
    MoveWindow(fThanksCaption, left, y, width, line, TRUE);
    y += line;
    MoveWindow(fThanks, left, y, width, line, TRUE);
    y += line + Scale(4);
    MoveWindow(fRights, left, y, width, Scale(32), TRUE);
    MoveWindow(fOk, c.right - m - Scale(88), c.bottom - m - Scale(30), Scale(88), Scale(30), TRUE);
  }

 private:
  TAboutTexts fTexts;
  ui::TFonts fFonts;
  HWND fIcon = nullptr, fTitle = nullptr, fVersionCaption = nullptr, fVersion = nullptr;
  HWND fThanksCaption = nullptr, fThanks = nullptr, fRights = nullptr, fOk = nullptr;
  std::vector<std::pair<HWND, HWND>> fLinks;
};

}  // namespace

void ShowAboutBox(HWND owner, const TFixedFileVersion& version) {
  TFrmAbout about(version);
  if (about.Create(owner)) about.ShowModal(owner);
}

}  // namespace hw
