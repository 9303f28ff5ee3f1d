/*
 * Builds the texts, link targets and position for three small windows: the cleaning notice, the
 * About window and the error hint. Each function returns a filled structure and keeps no state, so
 * a window must ask again to pick up another language. Labels come from the translation constants
 * at the top, and most link targets from ProgramAddress, looked up by a value name.
 */
#include "frontend/SmallWindows.h"

#include "shell/InstallerValues.h"
#include "shell/Language.h"
#include "shell/Localize.h"
#include "shell/Text.h"

namespace hw {
namespace {

constexpr TText kNoticeTitle{L"AutoClean", L"Title", L"Congratulations!"};
constexpr TText kErrorsFound{L"AutoClean", L"ErrorsFound", L"errors found."};
constexpr TText kErrorsFixed{L"AutoClean", L"ErrorsFixed", L"errors have been cleaned."};

constexpr TText kAboutCaption{L"Translation", L"FrmAboutWin.Caption", L"About"};
constexpr TText kAboutVersion{L"Translation", L"FrmAbout.lblversion.caption", L"Current Version:"};
constexpr TText kAboutSupport{L"Translation", L"FrmAbout.lblsupport.caption", L"Supprot:"};
constexpr TText kAboutHome{L"Translation", L"FrmAbout.lblhome.caption", L"HomePage:"};
constexpr TText kAboutThanks{L"Translation", L"FrmAbout.lblthanks.caption",
                             L"Thanks for the following their controbutions"};
constexpr TText kAboutPrivacy{L"Translation", L"FrmAbout.lblprivacy.caption", L"Privacy Policy"};
constexpr TText kAboutEula{L"Translation", L"FrmAbout.lbleula.caption", L"EULA"};
constexpr TText kAboutUninstall{L"Translation", L"FrmAbout.lbluninstall.caption", L"Uninstall Instruction"};
constexpr TText kAboutRights{L"Translation", L"FrmAbout.lblrights.caption",
                             L"Copyright (C) The Hivewarden developers. All rights reserved."};

constexpr TText kHintCaption{L"Translation", L"Information", L"Information."};
constexpr TText kClickFix{L"Message", L"clickfix", L"Click here to fix it."};
constexpr wchar_t kRestoreHelpAddress[] = L"https://www.hivewarden.com/help/turn-on-system-restore.html";
constexpr wchar_t kContributors[] = L"The translators and testers of every language file.";

// Serves both to recognize a mail address and to measure how much of it to hide.
constexpr wchar_t kMailto[] = L"mailto:";

}  // namespace

TNoticeTexts NoticeTexts(std::int64_t totalErrors, std::int32_t cleanErrors) {
  TNoticeTexts t;
  t.Title = Translate(kNoticeTitle);
  // Each line is made of two runs so that only the number is bold and coloured. The blank belongs
  // to the number's run: 12 gives "12 " followed by the translated text.
  t.Found = {{std::to_wstring(totalErrors) + L" ", true, kNoticeBoldColor}, {Translate(kErrorsFound)}};
  t.Fixed = {{std::to_wstring(cleanErrors) + L" ", true, kNoticeBoldColor}, {Translate(kErrorsFixed)}};
  t.RightToLeft = Languages().IsRightToLeft();
  return t;
}

// Puts the window in the lower right corner of the work area. With Right 1920, Bottom 1040 and a
// size of 300 by 120, the result is 1620, 920, 1920, 1040.
TRectI NoticePlace(const TRectI& workArea, int width, int height) {
  return {workArea.Right - width, workArea.Bottom - height, workArea.Right, workArea.Bottom};
}

TAboutLink SupportLink(const std::wstring& value) {
  TAboutLink l;
  l.Name = L"lblsupport";
  l.Caption = Translate(kAboutSupport);
  if (IStartsWith(value, kMailto)) {
    // The view's size leaves out the closing null, so exactly the 7 characters of the prefix are
    // dropped from the shown text; Opens keeps them, since the scheme is what makes the link start
    // a mail.
    l.Shown = value.substr(std::wstring_view(kMailto).size());
    l.Opens = value;
  } else {
    l.Shown = l.Opens = value;
  }
  return l;
}

TAboutTexts AboutTexts(const TFixedFileVersion& v) {
  TAboutTexts t;
  t.Caption = Translate(kAboutCaption);
  t.Title = L"Hivewarden 11";
  t.VersionCaption = Translate(kAboutVersion);
  // All four parts are written even when zero, as in 11.0.0.0.
  t.Version = std::to_wstring(v.Major) + L"." + std::to_wstring(v.Minor) + L"." + std::to_wstring(v.Build) + L"." +
              std::to_wstring(v.Revision);
  t.ThanksCaption = Translate(kAboutThanks);
  t.Thanks = kContributors;
  t.Rights = Translate(kAboutRights);
  t.Links.push_back(SupportLink(ProgramAddress(L"SupportURL")));
  const std::wstring home = ProgramAddress(L"HomeURL");
  t.Links.push_back({L"lblhome", Translate(kAboutHome), home, home});
  // The text member is a reference, which is fine here because the constants it binds to outlive
  // the array.
  const struct {
    const wchar_t* name;
    const TText& text;
    const wchar_t* value;
  } links[] = {{L"lblprivacy", kAboutPrivacy, L"Privacy Policy"},
               {L"lbleula", kAboutEula, L"EULA"},
               {L"lbluninstall", kAboutUninstall, L"Uninstall Instruction"}};
  for (const auto& l : links) {
    const std::wstring caption = Translate(l.text);
    // These links have no label in front: the caption stays empty and the translated text itself
    // is what is shown, unlike the home link, which shows its address.
    t.Links.push_back({l.name, {}, caption, ProgramAddress(l.value)});
  }
  return t;
}

TErrorHintTexts ErrorHintTexts() {
  // The values follow the member order of TErrorHintTexts, so they must be moved together with it.
  // The help address is fixed and not looked up.
  return {Translate(kHintCaption), Translate(kClickFix), kRestoreHelpAddress, Translate(texts::kButtonOK)};
}

}  // namespace hw
