#pragma once
// What the corner notice, the about box and the error hint show, without
// the windows. Window thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/ConfigFolders.h"

namespace hw {

// One run of a label's text: bold runs carry the accent colour.
struct TTextRun {
  std::wstring Text;
  bool Bold = false;
  std::uint32_t Color = 0;   // Windows colour (0x00BBGGRR); 0 with Bold false: the theme's text colour
  int SizeDelta = 0;         // points larger than the label's font
};
using TRichText = std::vector<TTextRun>;

// The notice after an unattended clean: 318 x 168 client pixels at 96 DPI,
// closes itself after 10 seconds.
inline constexpr int kNoticeWidth = 318, kNoticeHeight = 168;
inline constexpr unsigned kNoticeCloseMs = 10000;
inline constexpr std::uint32_t kNoticeBoldColor = 20u | (183u << 8) | (4u << 16);   // RGB 20,183,4

struct TNoticeTexts {
  std::wstring Title;
  TRichText Found, Fixed;
  bool RightToLeft = false;
};
TNoticeTexts NoticeTexts(std::int64_t totalErrors, std::int32_t cleanErrors);

// The notice's place: the bottom-right corner of the work area.
struct TRectI {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
TRectI NoticePlace(const TRectI& workArea, int width, int height);

// The about box.
struct TAboutLink {
  std::wstring Name;      // the label's name ("lblsupport")
  std::wstring Caption;   // the text before it ("Supprot:")
  std::wstring Shown;     // the link text
  std::wstring Opens;     // what a click opens
};
struct TAboutTexts {
  std::wstring Caption, Title, VersionCaption, Version, ThanksCaption, Thanks, Rights;
  std::vector<TAboutLink> Links;   // support, home page, privacy policy, EULA, uninstall
};
TAboutTexts AboutTexts(const TFixedFileVersion& version);
// The support label: a "mailto:" value shows the address alone and opens the
// whole value; anything else is shown and opened as it stands.
TAboutLink SupportLink(const std::wstring& value);

// The error hint after a restore point failed.
struct TErrorHintTexts {
  std::wstring Caption, Link, LinkAddress, Button;
};
TErrorHintTexts ErrorHintTexts();

}  // namespace hw
