#pragma once
// The main window's online jobs: the update check and its offer, the news
// fetch behind the messages button, and the install record. It owns the
// workers (one of each kind at a time) and turns their results into dialogs
// and the messages button's red dot. Window thread only; the workers report
// through RunOnWindowThread and message 3475.
#include <windows.h>

#include <memory>
#include <mutex>
#include <string>

#include "online/InstallRecord.h"
#include "online/News.h"
#include "online/UpdateCheck.h"
#include "shell/Config.h"
#include "ui/kit/Window.h"

namespace hw {

class TOnlineJobs {
 public:
  // `messages`: the button that gets the red dot while a news item waits.
  TOnlineJobs(ui::TWindow& main, TConfig& config, HWND messages);
  ~TOnlineJobs();   // waits for the workers

  void CheckForUpdate(bool fromMenu);
  void FetchNews(const std::wstring& seenIds);
  void PostInstallRecord(const std::wstring& version, bool isNew);

  // Message 3475 (wParam: the news worker), sent while the worker waits.
  void OnNewsReady(WPARAM worker);
  bool HasNews() const { return fNews.id > 0; }
  const TNewsInfo& News() const { return fNews; }
  // The news item was opened: the dot goes.
  void NewsShown();

 private:
  void UpdateFinished(const TUpdateInfo& info, bool fromMenu);

  ui::TWindow& fMain;
  TConfig& fConfig;
  HWND fMessages;
  std::unique_ptr<TCheckUpdate> fCheck;
  std::unique_ptr<TGetNews> fNewsWorker;
  std::unique_ptr<TSetupPostThread> fRecord;
  TNewsInfo fNews;
  // Cleared (under its lock) when this object goes: a worker still running
  // then finds nobody to hand its result to.
  struct TLink {
    std::mutex lock;
    TOnlineJobs* jobs = nullptr;
  };
  std::shared_ptr<TLink> fLink;
};

}  // namespace hw
