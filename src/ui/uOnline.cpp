#include "ui/uOnline.h"

#include "online/ServiceUrls.h"
#include "online/UpdateOffer.h"
#include "shell/Language.h"
#include "shell/Processes.h"
#include "shell/SystemPort.h"
#include "ui/kit/Controls.h"
#include "ui/kit/MessageDlg.h"

namespace hw {

TOnlineJobs::TOnlineJobs(ui::TWindow& main, TConfig& config, HWND messages)
    : fMain(main), fConfig(config), fMessages(messages), fLink(std::make_shared<TLink>()) {
  fLink->jobs = this;
}

// The window is gone: workers still waiting for the network are let go
// (they own their data and end with the process) instead of holding up the
// close for a time-out.
TOnlineJobs::~TOnlineJobs() {
  {
    std::lock_guard l(fLink->lock);
    fLink->jobs = nullptr;
  }
  if (fCheck && fCheck->Busy()) (void)fCheck.release();
  if (fNewsWorker && fNewsWorker->Busy()) (void)fNewsWorker.release();
}

void TOnlineJobs::CheckForUpdate(bool fromMenu) {
  if (fCheck && fCheck->Busy()) return;   // one check at a time
  fCheck.reset();
  fCheck = std::make_unique<TCheckUpdate>(fConfig.AppInfo.Revision, ServiceUrl(TOnlineService::Update));
  fCheck->Synchronize = [link = fLink](std::function<void()> fn) {
    std::lock_guard l(link->lock);
    if (link->jobs) link->jobs->fMain.RunOnWindowThread(std::move(fn));
  };
  // Runs on the window thread, so the window (and this object) still exist
  // unless the link says otherwise.
  fCheck->OnFinish = [link = fLink, fromMenu](const TUpdateInfo& info) {
    if (link->jobs) link->jobs->UpdateFinished(info, fromMenu);
  };
  fCheck->Start();
}

void TOnlineJobs::UpdateFinished(const TUpdateInfo& info, bool fromMenu) {
  const TUpdateOffer offer = DecideUpdateOffer(fConfig, fConfig.AppInfo.Revision, info, fromMenu, NowLocal());
  const HWND owner = fMain.Handle();
  switch (offer.kind) {
    case TUpdateOfferKind::None: return;
    case TUpdateOfferKind::ReportNone:
      ui::ShowMessageDlg(ui::mtInformation, Translate(kNoNewVersion), ui::mbOK, owner);
      return;
    case TUpdateOfferKind::RunUpdater:
      if (ui::ShowMessageDlg(ui::mtConfirmation, Translate(kNewVersionQuestion), ui::mbYesNo, owner) != IDYES) return;
      System().ShellOpen(offer.program, offer.parameters, L"");
      PostMessageW(owner, WM_CLOSE, 0, 0);
      return;
    case TUpdateOfferKind::OpenDownload:
      if (ui::ShowMessageDlg(ui::mtConfirmation, Translate(kNewVersionQuestion), ui::mbYesNo, owner) != IDYES) return;
      ShellOpen(reinterpret_cast<std::uintptr_t>(owner), offer.program);
      return;
  }
}

void TOnlineJobs::FetchNews(const std::wstring& seenIds) {
  if (fNewsWorker && fNewsWorker->Busy()) return;
  fNewsWorker.reset();
  fNewsWorker = std::make_unique<TGetNews>(reinterpret_cast<WindowHandle>(fMain.Handle()), kNewsProductId, seenIds);
  fNewsWorker->Start();
}

void TOnlineJobs::OnNewsReady(WPARAM worker) {
  // Only our own worker's pointer is taken: the message number is not secret.
  if (!fNewsWorker || reinterpret_cast<TGetNews*>(worker) != fNewsWorker.get()) return;
  fNews = fNewsWorker->GetFirstNews();
  ui::SetButtonMarked(fMessages, fNews.id > 0);
}

void TOnlineJobs::NewsShown() {
  fNews = TNewsInfo{};
  ui::SetButtonMarked(fMessages, false);
}

void TOnlineJobs::PostInstallRecord(const std::wstring& version, bool isNew) {
  if (fRecord) fRecord->WaitFor();
  fRecord = std::make_unique<TSetupPostThread>(version, fConfig.SetupGUID, isNew);
}

}  // namespace hw
