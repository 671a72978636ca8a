// The body of the receive worker: a single-threaded COM apartment that
// takes chat windows from its message queue (WM_SNIFFFILE) one at a time,
// each inside the work lock, until the task's stop event is signalled.
#pragma once

#include <functional>
#include <memory>

#include "core/runtime.h"
#include "core/shared_records.h"
#include "engine/chat_window_scan.h"
#include "engine/save_dialogs.h"
#include "platform/threads.h"
#include "store/record_store.h"

namespace fetchora::engine {

class ReceiveWorker : private IOfferSaving {
 public:
  // `GCF` is the task's copy of the configuration.
  ReceiveWorker(core::Runtime& rt, std::shared_ptr<platform::IEvent> stopEvent, core::TGlobalConfig GCF,
                store::RecordStore& db);
  ~ReceiveWorker() override;
  ReceiveWorker(const ReceiveWorker&) = delete;
  ReceiveWorker& operator=(const ReceiveWorker&) = delete;

  // The thread body: runs until the stop event, a failed wait or an error
  // that escapes a request.
  void Execute();

 private:
  // False when the loop ends.
  bool takeNext();
  void handleRequest(platform::Hwnd chatWindow);
  std::size_t countListedOffers(platform::Hwnd chat);

  // IOfferSaving
  void StartReply(const std::vector<core::TSaveFile>& WtFile) override;
  DialogSeen SaveFilePro(core::TSaveFile& TSv, const ClickFacts& facts) override;
  bool dialogOpenFor(platform::Hwnd chat) override;
  void closeDialogsOf(platform::Hwnd chat) override;
  bool SaveAllFolder(std::vector<core::TSaveFile>& WtFile) override;
  bool FitInOneFolder(const std::vector<core::TSaveFile>& WtFile) override;
  void GiveUpOffer(const core::TSaveFile& offer, const std::string& why, bool unusableTarget) override;
  void GiveUpAgain(const core::TSaveFile& offer, const std::string& why) override;
  int givenUpEarlier(platform::Hwnd chat, const std::string& name) override;

  core::Runtime& rt_;
  std::shared_ptr<platform::IEvent> stop_;
  const core::TGlobalConfig GCF_;
  store::RecordStore& db_;
  ScanState scan_;
  SaveDialogs dialogs_;
  ChatWindowScan scanner_;
};

}  // namespace fetchora::engine
