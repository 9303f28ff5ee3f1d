#pragma once
// The analysis window's rules without the window: it owns the engine, turns
// the engine's notices into progress, closes itself when the analysis ends
// or after 20 minutes, and after a compaction removes the copies it can and
// tells the page (lParam 1 when at least one hive was replaced, else 0).
// Thread-safety: window thread only (notices arrive there by synchronous sends).
#include <functional>
#include <memory>
#include <string>

#include "defrag/HivesHelper.h"
#include "shell/LangText.h"

namespace hw {

struct TProcessState {
  int progressMax = 100, progress = 0;
  std::wstring waitText;         // lblwait
  bool closeRequested = false;
};

inline constexpr unsigned kProcessTickMs = 300;           // tmr1
inline constexpr unsigned kProcessGiveUpMs = 1200000;     // tmr2: 20 minutes

class TProcessPresenter {
 public:
  // `self` receives the engine's notices; `sleep` waits on the window thread.
  explicit TProcessPresenter(WindowHandle self, std::function<void(unsigned ms)> sleep = nullptr);

  // First show: localised texts, the engine on its worker, the analysis started.
  void OnFirstShow();
  void OnNotice(std::uintptr_t code, std::intptr_t lParam);
  void OnTick();      // every 300 ms
  void OnGiveUp();    // 20 minutes after the first show
  // The user closed the window: the analysis stops after the hive at hand.
  void OnCancel();
  // The page's Defrag: the compaction runs now, on this thread.
  void StartDefrag(WindowHandle page);

  const TProcessState& State() const { return fState; }
  const THiveInfos& HiveArrays() const { return fHives; }
  std::int64_t OldSize() const { return fOldSize; }
  std::int64_t NewSize() const { return fNewSize; }
  THivesHelper* Engine() { return fEngine.get(); }

 private:
  WindowHandle fSelf, fPage = 0;
  std::function<void(unsigned)> fSleep;
  THiveInfos fHives;                        // declared first: the engine writes it until it goes
  std::unique_ptr<THivesHelper> fEngine;
  std::int64_t fOldSize = 0, fNewSize = 0;   // 64-bit: several large hives overflow 32 bits
  TProcessState fState;
  bool fShown = false;
  TEventType fPass = etAnalyse;
  int fReplaced = 0;                         // hives whose swap was scheduled in this compaction
};

}  // namespace hw
