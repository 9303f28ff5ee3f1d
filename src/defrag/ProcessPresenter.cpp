/*
 * Turns the engine's notices into the state the analysis window draws. OnFirstShow creates the
 * engine, which fills fHives, and starts the analysis on a worker; OnNotice then advances the
 * progress, adds up sizes and asks for the window to close. StartDefrag runs the compaction on the
 * calling thread, so its notices reach OnNotice before the call returns.
 */
#include "defrag/ProcessPresenter.h"

#include <chrono>
#include <thread>

#include "shell/FileUtils.h"
#include "shell/Localize.h"
#include "shell/Messenger.h"

namespace hw {
namespace {
constexpr wchar_t kWindow[] = L"FrmProcess";
}  // namespace

TProcessPresenter::TProcessPresenter(WindowHandle self, std::function<void(unsigned)> sleep)
    : fSelf(self), fSleep(std::move(sleep)) {
  if (!fSleep) fSleep = [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

void TProcessPresenter::OnFirstShow() {
  if (fShown) return;
  fShown = true;
  fState.waitText = TranslateControl(kWindow, L"lblwait", L"Please Wait...");
  fEngine = std::make_unique<THivesHelper>(true, &fHives);
  fEngine->SetParHandle(fSelf);
  // The sum needs the engine built first, because its constructor fills fHives.
  fOldSize = 0;
  for (const THiveInfo& h : fHives) fOldSize += h.HiveSize;
  fNewSize = 0;
  fEngine->StartAnalyse();
}

void TProcessPresenter::OnNotice(std::uintptr_t code, std::intptr_t lParam) {
  switch (code) {
    case notice::kPassBegins:
      fPass = lParam == etFrag ? etFrag : etAnalyse;
      // Five hives give a maximum of 150: 50 for finished hives, the rest for ticks and the final
      // jump.
      if (fPass == etAnalyse) fState.progressMax = 10 * int(fHives.size()) + 100;
      fReplaced = 0;
      break;
    case notice::kHiveDone:
      fState.progress = std::min(fState.progress + 10, fState.progressMax);
      if (fPass == etFrag) ++fReplaced;
      break;
    case notice::kDefragError:
      if (fEngine) fState.waitText = fEngine->LastError();
      break;
    case notice::kPassEnded:
      if (lParam == etAnalyse) {
        fState.progress = fState.progressMax;
        fNewSize = 0;
        for (const THiveInfo& h : fHives) fNewSize += h.CompactSize;
        fState.closeRequested = true;
      } else {
        // Copies held by a scheduled replacement cannot be deleted and stay.
        fSleep(2000);
        for (const THiveInfo& h : fHives)
          if (!h.CompactFile.empty()) DeleteFileForced(h.CompactFile);
        // A compaction that replaced nothing must not be recorded or followed by a restart.
        Messenger().Send(fPage, notice::kDefrag, notice::kPassEnded, fReplaced > 0 ? 1 : 0);
        fReplaced = 0;
      }
      break;
    default: break;
  }
}

void TProcessPresenter::OnTick() {
  // Ticks stop once a third or less remains: with a maximum of 150 they carry the bar no further
  // than 100.
  if (fState.progressMax - fState.progress > fState.progressMax / 3) ++fState.progress;
}

void TProcessPresenter::OnGiveUp() { fState.closeRequested = true; }

void TProcessPresenter::OnCancel() {
  if (fEngine) fEngine->Terminate();
  fState.closeRequested = true;
}

void TProcessPresenter::StartDefrag(WindowHandle page) {
  // Set before the start, since the closing notice is passed on to this page while StartCompact is
  // still running.
  fPage = page;
  if (fEngine) fEngine->StartCompact();
}

}  // namespace hw
