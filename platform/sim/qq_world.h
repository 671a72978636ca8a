// The QQ side of the simulated desktop: clients, their chat windows and
// pop-ups, and what a report needs to know of them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/desktop.h"
#include "platform/sim/qq_chat.h"
#include "platform/sim/qq_client.h"
#include "platform/sim/qq_popup.h"

namespace fetchora::sim {

struct ChatReport {
  std::string id;
  Hwnd handle = 0;
  std::string title;
  std::string state;  // "open", "minimised", "closed"
  std::vector<std::string> sent;
  std::vector<ReceivedFile> received;
  std::optional<std::uint64_t> closedAt;
  std::string input;  // what the input box holds
  std::vector<OfferHistory> offers;
  std::vector<TakenClick> clicks;
};

class QqWorld {
 public:
  explicit QqWorld(SimDesktop& desk) : desk_(desk) {}

  QqClient& startClient(const std::string& account,
                        const std::string& exePath = "C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe");
  // The client's process ends and its windows go.
  void quitClient(const std::string& account);
  QqClient* client(const std::string& account);

  // Throws std::invalid_argument for an account without a running client
  // or a chat id already used.
  QqChat& openChat(ChatSpec setup);
  QqChat* chat(const std::string& id);
  // QQ's pop-up for a file; with a chat and offer its "另存为" acts as the
  // offer's (while the offer waits to be saved), otherwise it opens a
  // Save-as dialog of its own, `dialogMs` after the click.
  Hwnd popup(const std::string& account, const std::string& sender, const std::string& fileName,
             const std::string& chatId = {}, int offerId = 0, std::uint32_t dialogMs = 0);

  // Applies to the chats opened from now on.
  QqTiming& timing() { return timing_; }
  // Called with a chat window whenever it may have something to receive.
  void onActivity(std::function<void(Hwnd chat)> watch) { watchers_->push_back(std::move(watch)); }
  std::vector<ChatReport> report() const;

 private:
  SimDesktop& desk_;
  QqTiming timing_;
  std::shared_ptr<QqActivityWatchers> watchers_ = std::make_shared<QqActivityWatchers>();
  std::map<std::string, QqClient> clients_;
  std::vector<std::shared_ptr<QqChat>> chats_;
  std::vector<std::shared_ptr<QqPopup>> popups_;
};

}  // namespace fetchora::sim
