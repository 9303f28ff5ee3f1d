#pragma once
// The System Tuneup page without a window: the items grouped by category
// with their ticks and states, the summary, which buttons are enabled, the
// messages to show and the hint links. The window forwards its events here
// and renders State() after each one. Window thread only; while an apply
// or a search runs (the engine waits for command-line tools and the
// window may repaint meanwhile) every command is refused.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/IniFile.h"
#include "shell/LangText.h"
#include "tuneup/OptEngine.h"

namespace hw {

inline constexpr TText kTuneNoOptItem{L"Tuneup", L"NoOptItem", L"There is no item can be optimized."};
inline constexpr TText kTuneNoSelectedItem{L"Tuneup", L"NoSelectedItem",
                                           L"You should to choose at lest one item to optimize."};
inline constexpr TText kTuneTakeEff{L"Tuneup", L"TakeEff",
                                    L"Some changes will not come into effect until you reboot your PC."};
inline constexpr TText kTuneNoItems{
    L"Tuneup", L"NoItems", L"Congratulate! All items have been optimized, there are no more items can be optimized."};
inline constexpr TText kTuneOptItems{L"Tuneup", L"OptItems", L"The following %d items can be optimized."};
inline constexpr TText kTuneFailed{L"Tuneup", L"OptFailed", L"These items could not be changed:"};
inline constexpr TText kTuneOptimized{L"Message", L"Optimized", L"Optimized"};
inline constexpr TText kTuneUnoptimized{L"Message", L"Unoptimized", L"Unoptimized"};
inline constexpr TText kTuneWhatHint{L"Message", L"WhatHint", L"What is it?"};
inline constexpr TText kTuneChecking{L"Tuneup", L"Checking", L"Checking the settings of your system..."};
inline constexpr TText kTuneApplying{L"Tuneup", L"Applying", L"Optimizing %d of %d: %s"};
inline constexpr TText kTuneRestoring{L"Tuneup", L"Restoring", L"Restoring %d of %d: %s"};
inline constexpr TText kTuneSearchHint{L"Tuneup", L"SearchHint", L"Search items"};

// Articles opened from the hint icons.
inline constexpr wchar_t kDeliveryOptimizationArticle[] = L"https://www.hivewarden.com/help/delivery-optimization/";
inline constexpr wchar_t kPowerPlanArticle[] = L"https://www.hivewarden.com/help/power-plans/";

struct TOptRowView {
  POptItem item = nullptr;
  std::wstring caption;
  std::wstring status;          // "Optimized" or "Unoptimized", translated
  std::wstring statusColour;    // "#168900" or "#E47100"
  bool checked = false;
  bool hasHint = false;         // the "What is it?" icon follows the status
  bool hintHot = false;         // the mouse is over the icon
  bool shown = true;            // its caption holds the search text
};

struct TOptGroupView {
  TCategory category = crSysSpeed;
  std::wstring caption;
  int image = 0;                // crBoot 0, crStable 1, crSysSpeed 2, crNetWork 3, crSSD 4, crSysecurity 5
  bool optimized = false;       // of the group's first item
  bool shown = true;            // at least one row matches the search text
  std::vector<TOptRowView> rows;
};

struct TOptSummaryView {
  bool allDone = false;
  std::wstring before, count, after;   // count > 0: the text split around the number
  std::wstring text;                    // allDone: the whole text
  std::wstring textColour;              // bold part's colour
  int animation = 1;                    // the status picture: 1 work to do, 2 all done
  int panelBackground = 2;
};

// A job's progress while a worker runs it.
struct TOptProgressView {
  int done = 0, total = 0;      // total 0: no count (the search)
  std::wstring text;
};

struct TOptPageState {
  std::vector<TOptGroupView> groups;
  TOptSummaryView summary;
  bool optimizeEnabled = false, defaultEnabled = false, allEnabled = false, noneEnabled = false;
  bool busy = false;
  TOptProgressView progress;    // meaningful while busy
  std::wstring search;          // the search text the rows are filtered by
  std::wstring treeBackground, treeFont;
};

// The engine's part of a command, run by a worker: the first show's
// catalogue load and search, or an apply or a restore of the ticked items
// followed by a new search.
struct TOptJob {
  enum TKind { jkInit, jkApply, jkRestore } kind = jkInit;
  std::vector<std::pair<POptItem, std::wstring>> items;   // item and its caption
};
struct TOptJobResult {
  std::unique_ptr<TOptSettingsHelper> engine;   // jkInit: the engine made
  std::wstring failures;                        // "\n" + caption + ": " + reason per failed item
};
// What a command asks of the window: show a message, or run a job.
struct TOptCommand {
  std::optional<std::wstring> message;
  bool error = false;           // the message reports failures
  std::optional<TOptJob> job;
};
// Called by the worker before each item: done so far, total, its caption.
using TOptProgressFn = std::function<void(int done, int total, const std::wstring& caption)>;

struct TOptPageSetup {
  std::wstring dataFolder;      // trailing backslash: the ignore list and the undo journal live here
  bool dark = false;
};

class TOptimizerPresenter {
 public:
  explicit TOptimizerPresenter(TOptPageSetup setup);
  ~TOptimizerPresenter();

  // The page is shown: the first time the catalogue is loaded, the engine
  // created and the first search run.
  void OnShow();
  // The same commands split for a worker: Begin... answers a message or a
  // job (busy until FinishJob); RunJob runs on the worker; FinishJob (window
  // thread) rebuilds the list and answers the message to show.
  TOptCommand BeginShow();
  TOptCommand BeginOptimize();
  TOptCommand BeginDefault();
  TOptJobResult RunJob(const TOptJob& job, const TOptProgressFn& progress) const;
  TOptCommand FinishJob(const TOptJob& job, TOptJobResult result);
  void OnJobProgress(const TOptJob& job, int done, int total, const std::wstring& caption);
  // Rows whose caption contains the text (any case) stay shown.
  void OnSearch(std::wstring_view text);
  // The message to show (translated), if any.
  std::optional<std::wstring> OnOptimize();
  std::optional<std::wstring> OnDefault();
  void OnRecommended();
  void OnSelectAll();
  void OnSelectNone();
  void OnItemCheck(std::size_t group, std::size_t row, bool checked);
  // Mouse over a row's hint icon (or off it); the hint text when it shows.
  std::optional<std::wstring> OnHintHover(std::size_t group, std::size_t row, bool overIcon);
  // Mouse released on the hot hint icon: the article to open.
  std::optional<std::wstring> OnHintClick(std::size_t group, std::size_t row);
  void OnLanguageChange();
  void OnStyleChange(bool dark);
  // The main window saves its state: the ignore list is written, the engine freed.
  void SaveAllChanges();

  const TOptPageState& State() const { return fState; }
  const std::vector<std::wstring>& IgnoreList() const { return fIgnoreList; }
  TOptSettingsHelper* Engine() const { return fEngine.get(); }

 private:
  void BuildView();
  void ApplyFilter();
  void UpdateButtons();
  void ShowSummary(int count);
  void Restyle();
  int CountTicked(bool unoptimizedOnly) const;
  TOptCommand BeginApply(bool restore);
  std::optional<std::wstring> RunNow(TOptCommand command);
  TOptRowView* Row(std::size_t group, std::size_t row);

  TOptPageSetup fSetup;
  TMemIniFile fOptConfig;
  TOptSetup fEngineSetup;
  std::unique_ptr<TOptSettingsHelper> fEngine;
  std::vector<std::wstring> fIgnoreList;
  TOptPageState fState;
  POptItem fHotItem = nullptr;
};

}  // namespace hw
