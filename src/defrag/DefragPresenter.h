#pragma once
// The rules of the defragmenter page (banner, analyse and defrag commands,
// result list) without a window: the page feeds it commands and notices and
// draws the state it exposes. Texts come from the language file.
// Thread-safety: window thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "defrag/DefragTypes.h"
#include "frontend/SmallWindows.h"
#include "shell/DateTime.h"
#include "shell/LangText.h"

namespace hw {

enum class TBannerLook { Good, Warning, Alert };

// Background image, animation state and status-line colour of each look.
struct TBannerStyle {
  int background;
  int animation;
  std::uint32_t statusColour;   // RGB as 0xBBGGRR, the Windows COLORREF order
};
TBannerStyle BannerStyle(TBannerLook look);

struct TDefragPageState {
  TBannerLook look = TBannerLook::Warning;
  std::wstring status, advice;
  TRichText totalSaved;                 // the figure bold, coloured, one point larger; empty: nothing shown
  bool analyseVisible = true, defragVisible = false;
  bool listVisible = false, notesVisible = true;
  std::array<std::wstring, 4> columns;
  std::vector<std::array<std::wstring, 4>> rows;   // hive rows, then the total row
};

// What the window must do after a command.
enum class TPageAction {
  None,
  ShowInfo,            // information box with `message`
  ShowError,           // error box with `message`
  AskYesNo,            // question with `message`; answer through OnDefragAnswer
  OpenAnalysis,        // hide the main window, show the analysis window modally
  CreateRestorePoint,  // then OnRestorePointDone
  StartCompaction,     // the analysis window's StartDefrag with the page's handle
  Reboot,
  RunElevatedHidden,   // ShellExecute "runas" cmd.exe with `message` as parameters, hidden; then wait 2000 ms
};
struct TPageCommand {
  TPageAction action = TPageAction::None;
  std::wstring message;
};

class TDefragPagePresenter {
 public:
  // `formatTime` renders "LastTime" in the system's short date and long time format.
  explicit TDefragPagePresenter(std::function<std::wstring(TDateTime)> formatTime = DateTimeToText);

  // First show and each language change: banner, controls and, when shown, the list.
  void Localize(TDateTime now);
  TPageCommand OnAnalyseClicked(bool analysisWindowExists, bool isAdmin, bool engineBusy);
  // The analysis window closed with this hive table.
  void OnAnalysisDone(const THiveInfos& table);
  TPageCommand OnDefragClicked(bool analysisWindowExists);
  TPageCommand OnDefragAnswer(bool yes);
  TPageCommand OnRestorePointDone(bool ok);
  // 2025/1126 with lParam not 0: the swap is scheduled. Records it, saves, asks for the reboot.
  TPageCommand OnCompacted(TDateTime now);
  // 2025/1126 with lParam 0: the compaction replaced no hive (every copy was
  // refused or the swap failed), so nothing is recorded and no restart follows.
  TPageCommand OnNothingReplaced(std::wstring_view lastError) const;
  // A click on the banner registers the logon task that opens the program.
  TPageCommand OnBannerClicked(std::wstring_view programPath) const;

  const TDefragPageState& State() const { return fState; }
  std::int64_t OldSize() const { return fOldSize; }
  std::int64_t NewSize() const { return fNewSize; }

 private:
  void Banner(TDateTime now);
  void BuildList();

  std::function<std::wstring(TDateTime)> fFormatTime;
  TDefragPageState fState;
  THiveInfos fHives;                  // the accepted hives of the last analysis
  std::int64_t fOldSize = 0, fNewSize = 0;
};

// "12.35%" of the part of `before` saved in `after`.
std::wstring SavingText(std::int64_t before, std::int64_t after);

// The grey of one screen pixel behind the analysis window (10-bit integer weights).
inline std::uint8_t GreyOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return std::uint8_t((117u * blue + 601u * green + 306u * red + 512u) >> 10);
}

}  // namespace hw
