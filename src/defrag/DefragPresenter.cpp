/*
 * Decides what the defragmenter page shows and which action follows each event. Results go into
 * fState for display, or come back as a TPageCommand that the caller carries out and answers with
 * a further call: OnDefragClicked asks, OnDefragAnswer may request a restore point,
 * OnRestorePointDone starts the compaction and OnCompacted books the result. OnAnalysisDone must
 * come before OnCompacted, because the saving is taken from the totals BuildList computed for the
 * analysed hives.
 */
#include "defrag/DefragPresenter.h"

#include <cmath>
#include <cstdio>

#include "shell/Config.h"
#include "shell/Formatting.h"
#include "shell/Language.h"
#include "shell/Localize.h"

namespace hw {
namespace {

constexpr wchar_t kPage[] = L"FrmRegDefragger";
// Red sits in the lowest byte, as in a Windows COLORREF: Rgb(228, 113, 0) is 0x0071E4.
constexpr std::uint32_t Rgb(int r, int g, int b) { return std::uint32_t(r | g << 8 | b << 16); }
constexpr std::uint32_t kWarningColour = Rgb(228, 113, 0);

const TText kNeverDefrag{L"Message", L"NeverDefrag", L"You never defragged the registry!"};
const TText kLastDefrag{L"Message", L"LastDefrag", L"The last time you defragged the registry at:"};
const TText kTotalDefrag{L"Message", L"TotalDefrag", L"A total of %.2f has been compressed."};
const TText kDef15Before{L"Message", L"def15Before",
                         L"Keeping the registry as compact as possible makes your system run faster."};
const TText kDef15After{L"Message", L"def15After",
                        L"There were %d days passed since the last time, immediate to defrag your registry is recommended."};
const TText kNeedAdmin{L"Message", L"NeedAdmire",
                       L"The feature is available for administrators. If you want to run the feature, please login as "
                       L"administrator."};
const TText kTotal{L"Message", L"Total", L"Total:"};
const TText kDefragRate{L"Message", L"DefragRate", L"The optimization rate is: %s."};
const TText kSuggestDefrag{L"Message", L"SuggestDefrag", L"A defragment is recommended."};
const TText kSuggestIgnore{L"Message", L"SuggestIgnore", L"You can defrag your registry in the next time."};
const TText kNothingReplaced{L"Message", L"DefragNothingReplaced",
                              L"No hive was replaced; the registry stays as it was and no restart is needed."};
const TText kConfirmDefrag{L"Message", L"ComfirmDefrag",
                           L"After optimize, an immediate reboot is necessary. Do you want to start optimize the registry?"};

std::wstring Fixed2(double v) {
  wchar_t buf[64];
  std::swprintf(buf, 64, L"%.2f", v);
  return buf;
}

std::wstring Control(const wchar_t* name, const wchar_t* english) {
  return TranslateControl(kPage, name, english);
}

}  // namespace

TBannerStyle BannerStyle(TBannerLook look) {
  switch (look) {
    case TBannerLook::Good: return {1, 3, Rgb(22, 137, 0)};
    case TBannerLook::Warning: return {2, 1, kWarningColour};
    case TBannerLook::Alert: return {3, 3, Rgb(177, 21, 6)};
  }
  // Reached only by a value outside the enumeration, which is shown as a warning.
  return {2, 1, kWarningColour};
}

// Share saved, in percent of the old size: 200 to 150 gives 25.00%, while growth from 100 to 110
// gives -10.00%. A size below 1 returns early, which also avoids a division by zero.
std::wstring SavingText(std::int64_t before, std::int64_t after) {
  if (before < 1) return L"0.00%";
  return Fixed2(double(before - after) / double(before) * 100.0) + L"%";
}

TDefragPagePresenter::TDefragPagePresenter(std::function<std::wstring(TDateTime)> formatTime)
    : fFormatTime(std::move(formatTime)) {}

// Banner has to run before BuildList: both set status, look and advice, and while the list is
// visible the analysis result must be what remains.
void TDefragPagePresenter::Localize(TDateTime now) {
  for (int i = 0; i < 4; ++i)
    fState.columns[i] = Translate(L"Translation", std::wstring(kPage) + L".vtdefrag.Columns[" + std::to_wstring(i) + L"]", L"");
  Banner(now);
  if (fState.listVisible) BuildList();
}

void TDefragPagePresenter::Banner(TDateTime now) {
  const TRegDefragInfo& info = Config().DefragInfo;
  // Emptied first, because the paths without a total would otherwise leave the runs of an earlier
  // call on display.
  fState.totalSaved.clear();
  fState.advice = Control(L"lblinfo", L"Keeping the registry as compact as possible to improve your system perfomance.");
  if (info.LastTime == 0) {
    fState.look = TBannerLook::Warning;
    fState.status = Translate(kNeverDefrag);
    return;
  }
  fState.status = Translate(kLastDefrag) + L" " + fFormatTime(info.LastTime);
  if (info.TotalSize > 0) {
    std::wstring pattern = Translate(kTotalDefrag);
    std::size_t at = pattern.find(L"%.2f");
    // A translation may have lost the placeholder. The English text contains it, so the position
    // is valid for the cuts below, which skip its four characters: "A total of ", "12.50 MB", "
    // has been compressed."
    if (at == std::wstring::npos) {
      pattern = std::wstring(kTotalDefrag.English);
      at = pattern.find(L"%.2f");
    }
    fState.totalSaved = {TTextRun{pattern.substr(0, at)},
                         TTextRun{Fixed2(info.TotalSize) + L" MB", true, kWarningColour, 1},
                         TTextRun{pattern.substr(at + 4)}};
  }
  // Whole days, as far back as the last compaction lies.
  const long long days = static_cast<long long>(std::fabs(now - info.LastTime) + 1e-9);
  // Up to 15 days is good, 16 to 30 a warning, 31 and more an alert. The small amount added above
  // keeps rounding noise from turning 16 full days into 15, and the absolute difference makes a
  // last time 20 days in the future count as 20.
  if (days < 16) {
    fState.look = TBannerLook::Good;
    fState.advice = Translate(kDef15Before);
  } else {
    fState.look = days <= 30 ? TBannerLook::Warning : TBannerLook::Alert;
    fState.advice = TranslateFormat(kDef15After, {std::to_wstring(days)});
  }
}

// The order of the tests decides the answer: with the window already open nothing is said at all,
// and a user without administrator rights hears of that before a busy engine.
TPageCommand TDefragPagePresenter::OnAnalyseClicked(bool analysisWindowExists, bool isAdmin, bool engineBusy) {
  if (analysisWindowExists) return {};
  if (!isAdmin) return {TPageAction::ShowInfo, Translate(kNeedAdmin)};
  if (engineBusy) return {TPageAction::ShowInfo, Translate(texts::kIsRunning)};
  return {TPageAction::OpenAnalysis, L""};
}

void TDefragPagePresenter::OnAnalysisDone(const THiveInfos& table) {
  fHives.clear();
  for (const THiveInfo& h : table)
    if (h.CompactSize > 0) fHives.push_back(h);
  fState.notesVisible = false;
  fState.listVisible = true;
  BuildList();
  fState.analyseVisible = false;
  fState.defragVisible = true;
}

void TDefragPagePresenter::BuildList() {
  // Reset on each call, since a language change runs this again and would otherwise double the
  // totals.
  fOldSize = fNewSize = 0;
  fState.rows.clear();
  for (const THiveInfo& h : fHives) {
    fOldSize += h.HiveSize;
    fNewSize += h.CompactSize;
    fState.rows.push_back({h.KeyEntry, FormatByteSize(h.HiveSize), FormatByteSize(h.CompactSize),
                           SavingText(h.HiveSize, h.CompactSize)});
  }
  fState.rows.push_back({Translate(kTotal), FormatByteSize(fOldSize), FormatByteSize(fNewSize),
                         fNewSize < fOldSize ? SavingText(fOldSize, fNewSize) : L"0%"});
  // The comparison also covers an empty list: 0 is not less than 0, so the rate is 0 and nothing
  // is divided by zero.
  const double rate = fNewSize < fOldSize ? double(fOldSize - fNewSize) / double(fOldSize) * 100.0 : 0.0;
  fState.status = TranslateFormat(kDefragRate, {Fixed2(rate) + L"%"});
  // Shrinking 1000 to 950 saves 5% and is recommended; 1000 to 960 saves 4% and can wait.
  const bool worth = rate > 4.9;
  fState.look = worth ? TBannerLook::Warning : TBannerLook::Good;
  fState.advice = Translate(worth ? kSuggestDefrag : kSuggestIgnore);
  fState.totalSaved.clear();
}

TPageCommand TDefragPagePresenter::OnDefragClicked(bool analysisWindowExists) {
  if (!analysisWindowExists) return {};
  return {TPageAction::AskYesNo, Translate(kConfirmDefrag)};
}

TPageCommand TDefragPagePresenter::OnDefragAnswer(bool yes) {
  if (!yes) return {};
  // With restore points switched on, compaction waits for OnRestorePointDone.
  if (Config().autoCreateRestore) return {TPageAction::CreateRestorePoint, L""};
  return {TPageAction::StartCompaction, L""};
}

TPageCommand TDefragPagePresenter::OnRestorePointDone(bool ok) {
  // Without the restore point nothing is replaced.
  return ok ? TPageCommand{TPageAction::StartCompaction, L""} : TPageCommand{};
}

TPageCommand TDefragPagePresenter::OnCompacted(TDateTime now) {
  TConfig& config = Config();
  config.DefragInfo.LastTime = now;
  // Bytes become megabytes to match the banner's unit: 5,242,880 bytes saved add 5.00 to the
  // running total.
  config.DefragInfo.TotalSize += double(fOldSize - fNewSize) / 1024.0 / 1024.0;
  // Reads the configuration, so it must follow the two updates above to show the new time and
  // total.
  Banner(now);
  if (config.DefragInfo.LastTime != 0 && config.DefragInfo.TotalSize > 0) config.SaveConfig();
  return {TPageAction::Reboot, L""};
}

TPageCommand TDefragPagePresenter::OnNothingReplaced(std::wstring_view lastError) const {
  std::wstring text = Translate(kNothingReplaced);
  // The engine's own message, if there is one, follows after an empty line.
  if (!lastError.empty()) text += L"\n\n" + std::wstring(lastError);
  return {TPageAction::ShowError, text};
}

TPageCommand TDefragPagePresenter::OnBannerClicked(std::wstring_view programPath) const {
  // The escaped quotes put the program path in quotes of its own inside the /tr argument, so C:\My
  // Tools\a.exe stays one path and /defragger remains its parameter. ONLOGON starts the task at
  // logon, and /f replaces a task of the same name without asking.
  std::wstring command = L"/c schtasks /create /tn \"RegReplaceOnceBootTask\" /tr \"\\\"";
  command += programPath;
  command += L"\\\" /defragger\" /sc ONLOGON /rl HIGHEST /f";
  return {TPageAction::RunElevatedHidden, command};
}

}  // namespace hw
