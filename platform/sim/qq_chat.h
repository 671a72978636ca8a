// A QQ chat window: "TXGuiFoundation" titled by the contact, with its file
// offers, input box, sent messages, dialogs and accessibility tree.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/desktop.h"
#include "platform/sim/qq_chat_layout.h"
#include "platform/sim/qq_chat_tree.h"
#include "platform/sim/qq_client.h"
#include "platform/sim/qq_offer.h"

namespace fetchora::sim {

// A transfer that ended with its file or folder written.
struct ReceivedFile {
  std::string name;    // the offered name
  std::uint64_t at;    // simulated ms when the transfer ended
  std::string target;  // where it was written
};

// What became of one offer the chat listed, for reports: QQ's own side of
// the story, whatever the program recorded.
struct OfferHistory {
  enum class Outcome {
    Listed,     // still listed (waiting, or to be resumed) when asked
    Received,   // its transfer ended with its file or folder written
    Failed,     // its transfer ended without anything written
    Cancelled,  // its "取消" was clicked while it was being received
    Withdrawn,  // the sender called it back before it was received
  };
  int id = 0;
  std::string name;
  bool resume = false;  // listed as a transfer to be resumed
  std::uint64_t listedAt = 0;
  // When its whole item first lay inside the visible part of the list (an
  // offer below it can be neither seen nor clicked).
  std::optional<std::uint64_t> shownAt;
  Outcome outcome = Outcome::Listed;
  std::optional<std::uint64_t> endedAt;
  std::string target;  // where its transfer wrote or was to write
  int dialogs = 0;     // Save-as or folder dialogs QQ opened for it alone
};

// A system command (WM_SYSCOMMAND) the window received.
struct SystemCommand {
  std::uint64_t command;
  std::uint64_t at;  // simulated ms
  bool operator==(const SystemCommand&) const = default;
};

// A mouse message the window received, as posted.
struct MouseMessage {
  std::uint32_t message;
  std::uint64_t wParam;
  std::int64_t lParam;
  bool operator==(const MouseMessage&) const = default;
};

// A click the window took (a press and a release posted at one place):
// when it was posted and taken (a busy QQ takes it later, where its list
// then stands) and what it did.
struct TakenClick {
  std::uint64_t postedAt = 0;
  std::uint64_t takenAt = 0;
  Point at;
  // "另存为 N", "继续接收 N", "取消 N" (N the offer's id), "全部另存为",
  // "nothing", or "ignored" (a dialog of the window was open or coming).
  std::string did;
};

struct ChatSpec {
  std::string id;  // the world's name for the chat
  std::string account;
  std::string title;
  Rect rect{100, 100, 900, 700};
  bool minimised = false;
  ChatTreeOptions tree;
  int vanishAfterAccCalls = 0;  // > 0: the window closes after that many accessibility calls
  int widenAfterAccCalls = 0;   // > 0: the user widens the window by 30 after that many
  bool enterSends = true;       // Enter without Shift sends, as QQ's default setting
  // > 0: a busy QQ takes each posted mouse press and release that many ms
  // late, where its list then shows (a transfer may have ended meanwhile).
  std::uint32_t clickLagMs = 0;
  // > 0: just as the chat takes its n-th Enter (or the S of its n-th Alt+S),
  // the desktop lets go of Shift (or Alt): a person let go of a key of their
  // own, or, under Wine, another window took the focus.
  int shiftLostAtEnter = 0;
  int altLostAtSend = 0;
  // false: the input box cannot be read from outside (no window of an edit
  // class of its own), as QQ's own box draws itself inside the chat window.
  bool boxReadable = true;
};

class QqChat : public WindowBehaviour, public std::enable_shared_from_this<QqChat> {
 public:
  // How much wider the window gets when its transfer panel first opens.
  static constexpr std::int32_t kPanelWidth = kTransferPanelWidth;

  QqChat(SimDesktop& desk, QqClient client, ChatSpec setup, QqTiming timing,
         std::shared_ptr<const QqActivityWatchers> watchers = nullptr);
  Hwnd open();

  // --- the world's side ----------------------------------------------
  int offer(OfferSpec setup);
  // QQ shows a "继续接收" offer for a transfer to be resumed.
  int resume(const std::string& name);
  // The sender calls back the latest offer of that name that still waits to
  // be saved: QQ no longer lists it. False when there is none (it is being
  // received already, or was never offered).
  bool withdraw(const std::string& name);
  void resize(Rect r);
  void minimise();
  void restore();
  void close();
  void setTitle(const std::string& title);
  // As a click on the offer's current action.
  void clickOffer(int offerId);
  // As the "另存为" of QQ's pop-up for the offer: a click on its "另存为"
  // while the offer still waits to be saved; nothing otherwise.
  void saveAsFromPopup(int offerId);
  // An offer already being received into `target`, as after its dialog was
  // confirmed; it ends after `transferMs` or at endTransfer.
  int receiving(OfferSpec setup, const std::string& target);
  // The offer's transfer ends now, as its result says.
  void endTransfer(int offerId);

  const std::string& id() const { return spec_.id; }
  const std::string& account() const { return spec_.account; }
  Hwnd handle() const { return handle_; }
  std::string state() const;  // "open", "minimised" or "closed"
  // When the window was closed (by anyone), in simulated ms.
  std::optional<std::uint64_t> closedAt() const { return closedAt_; }
  const std::vector<std::string>& sent() const { return sent_; }
  // When each message of sent() was sent, in simulated ms.
  const std::vector<std::uint64_t>& sentAt() const { return sentAt_; }
  // Line breaks typed into the input box (Enter with Shift down).
  int lineBreaks() const { return lineBreaks_; }
  // Key messages that a program typing a message should not make: a key
  // message whose lParam is not the key's scan code with a repeat count of
  // one, or Enter without Shift (which sends at once).
  int strayKeys() const { return strayKeys_; }
  const std::vector<SystemCommand>& systemCommands() const { return systemCommands_; }
  const std::vector<MouseMessage>& mouseMessages() const { return mouseMessages_; }
  // Where the window was clicked: a press and a release at one place.
  std::vector<Point> clicks() const;
  const std::vector<TakenClick>& takenClicks() const { return takenClicks_; }
  const std::vector<ReceivedFile>& received() const { return received_; }
  std::string inputText() const;
  bool boxReadable() const { return spec_.boxReadable; }
  const std::vector<QqOffer>& offers() const { return offers_; }
  const QqOffer* findOffer(const std::string& name) const;
  // Every offer the chat ever listed, in the order they came.
  const std::vector<OfferHistory>& history() const { return history_; }
  Hwnd openDialog() const { return dialog_; }
  ChatTreeOptions& tree() { return spec_.tree; }
  int accessibleCalls() const { return accCalls_; }

  // --- the window ----------------------------------------------------
  std::int64_t onMessage(Hwnd h, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) override;
  AccessibleClient accessible(Hwnd h) override;
  void onAccessibleCall(Hwnd h) override;

 private:
  struct Hit {
    enum class Kind { None, Action, SaveAll };
    Kind kind = Kind::None;
    int offerId = 0;
    std::string action;
    bool operator==(const Hit&) const = default;
  };
  Hit hitAt(Point p) const;
  // What the click did (TakenClick::did).
  std::string click(const Hit& hit);
  void onMouse(std::uint32_t message, Point p);
  void onKeyDown(std::uint64_t vk);
  void noteKey(std::uint32_t message, std::uint64_t vk, std::int64_t lParam);
  void send();
  QqOffer* find(int offerId);
  Rect dialogRect(std::int32_t width, std::int32_t height) const;

  void requestDialog(int offerId);
  void showOfferDialog(int offerId);
  void showSaveAllDialog();
  void dialogGone();
  void notifyActivity();
  void startTransfer(int offerId, const std::string& target);
  void resumeTransfer(QqOffer& o);
  void finishTransfer(int offerId);
  // True when the file or folder was written.
  bool writeReceived(const QqOffer& o);
  void removeOffer(int offerId);
  OfferHistory* historyOf(int offerId);
  // Notes the offers whose items now lie wholly inside the visible list.
  void noteShown();

  SimDesktop& desk_;
  QqClient client_;
  ChatSpec spec_;
  QqTiming timing_;
  std::shared_ptr<const QqActivityWatchers> watchers_;
  Hwnd handle_ = 0;
  std::vector<QqOffer> offers_;
  std::vector<OfferHistory> history_;
  int nextOfferId_ = 1;
  bool panelOpen_ = false;
  std::u16string input_;
  std::vector<std::string> sent_;
  std::vector<std::uint64_t> sentAt_;
  int lineBreaks_ = 0;
  int strayKeys_ = 0;
  int enters_ = 0;  // Enter key messages taken
  int sends_ = 0;   // S key messages taken
  std::vector<SystemCommand> systemCommands_;
  std::vector<MouseMessage> mouseMessages_;
  // When each release still on its way to onMouse was posted.
  std::deque<std::uint64_t> releasesPosted_;
  std::vector<TakenClick> takenClicks_;
  std::vector<ReceivedFile> received_;
  std::optional<std::uint64_t> closedAt_;
  std::optional<Hit> pressed_;
  Hwnd dialog_ = 0;
  bool dialogComing_ = false;
  int accCalls_ = 0;
};

}  // namespace fetchora::sim
