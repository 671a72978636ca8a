/*
 * Runs simulated QQ clients keyed by account and attaches chats and file pop-ups to them. An
 * account must have a started, still running client before openChat or popup accepts it; both
 * throw otherwise. Chats and pop-ups go into lists that are not shrunk here, so report also covers
 * chats that have closed.
 */
#include "platform/sim/qq_world.h"

#include <stdexcept>

#include "platform/sim/qq_dialog.h"

namespace fetchora::sim {

QqClient& QqWorld::startClient(const std::string& account, const std::string& exePath) {
  QqClient c;
  c.account = account;
  c.exePath = exePath;
  c.pid = desk_.addProcess(exePath);
  c.thread = desk_.foreignThread(c.pid);
  SimWindow w;
  w.className = "TXGuiFoundation";
  w.title = "qqexchangewnd_shortcut_prefix_" + account;
  w.visible = false;
  w.process = c.pid;
  w.thread = c.thread;
  c.exchangeWindow = desk_.simWindows().open(std::move(w), false);
  // The map's copy is the one that lives on. std::map does not move its nodes, so the returned
  // reference stays valid as more clients start.
  clients_[account] = c;
  return clients_[account];
}

// The entry is marked stopped but kept, so client() still finds the account; a second quit returns
// early.
void QqWorld::quitClient(const std::string& account) {
  QqClient* c = client(account);
  if (!c || !c->running) return;
  c->running = false;
  desk_.simSystem().endProcess(c->pid, 0);
}

QqClient* QqWorld::client(const std::string& account) {
  auto it = clients_.find(account);
  return it == clients_.end() ? nullptr : &it->second;
}

QqChat& QqWorld::openChat(ChatSpec setup) {
  QqClient* c = client(setup.account);
  if (!c || !c->running) throw std::invalid_argument("no QQ client signed in as " + setup.account);
  // Both checks must come before setup is moved from below. The id of a closed chat stays taken.
  if (chat(setup.id)) throw std::invalid_argument("chat id used twice: " + setup.id);
  auto chat = std::make_shared<QqChat>(desk_, *c, std::move(setup), timing_, watchers_);
  chat->open();
  chats_.push_back(chat);
  return *chat;
}

QqChat* QqWorld::chat(const std::string& id) {
  for (auto& c : chats_)
    if (c->id() == id) return c.get();
  return nullptr;
}

Hwnd QqWorld::popup(const std::string& account, const std::string& sender, const std::string& fileName,
                    const std::string& chatId, int offerId, std::uint32_t dialogMs) {
  QqClient* c = client(account);
  if (!c || !c->running) throw std::invalid_argument("no QQ client signed in as " + account);
  std::function<Hwnd(Hwnd)> saveAs;
  // A known chat id wins: the click goes to that chat's offer and dialogMs plays no part.
  if (QqChat* linked = chat(chatId)) {
    saveAs = [linked, offerId](Hwnd) {
      linked->saveAsFromPopup(offerId);
      return Hwnd{0};
    };
  } else {
    // Copied, because the lambda runs on a click, after this call has returned.
    QqClient client = *c;
    SimDesktop& desk = desk_;
    auto openDialog = [&desk, client, fileName](Hwnd popupHandle) {
      QqDialogSpec d;
      d.offeredName = fileName;
      d.startFolder = client.receiveFolder();
      d.owner = popupHandle;
      d.rect = {300, 200, 860, 620};
      d.process = client.pid;
      d.thread = client.thread;
      auto dialog = std::make_shared<QqDialog>(
          desk.simWindows(), desk.simFiles(), d, [](const std::string&) {},
          [&desk, popupHandle] {
            if (desk.simWindows().table().exists(popupHandle)) desk.simWindows().close(popupHandle);
          });
      return dialog->open();
    };
    if (dialogMs == 0) {
      saveAs = openDialog;
    } else {
      // A busy QQ: the dialog comes late, and the pop-up stays until it
      // does.
      saveAs = [&desk, openDialog, dialogMs](Hwnd popupHandle) {
        desk.kernel().after(dialogMs, [&desk, openDialog, popupHandle] {
          // With dialogMs 1500 the click gets the pop-up's own handle back at once; the dialog
          // opens 1500 ms later, unless the pop-up has gone by then.
          if (desk.simWindows().table().exists(popupHandle)) openDialog(popupHandle);
        });
        return popupHandle;
      };
    }
  }
  auto p = std::make_shared<QqPopup>(desk_, *c, sender, fileName, saveAs);
  popups_.push_back(p);
  return p->open();
}

std::vector<ChatReport> QqWorld::report() const {
  std::vector<ChatReport> out;
  for (const auto& c : chats_) {
    // A window no longer in the table leaves the title empty; the other fields come from the chat.
    const SimWindow* w = desk_.simWindows().table().find(c->handle());
    out.push_back({c->id(), c->handle(), w ? w->title : std::string(), c->state(), c->sent(), c->received(),
                   c->closedAt(), c->inputText(), c->history(), c->takenClicks()});
  }
  return out;
}

}  // namespace fetchora::sim
