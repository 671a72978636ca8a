// One conversation of the fake client: a frameless top-level window of class
// "TXGuiFoundation" titled with the contact's name, that draws its own
// parts, answers WM_GETOBJECT with its accessibility tree, takes posted
// clicks on its offers' actions, opens the system's Save and folder dialogs,
// receives the files after a delay, takes typed text and sends it on Alt+S.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakeqq/journal.h"
#include "fakeqq/kill_points.h"
#include "fakeqq/typing_watch.h"
#include "platform/sim/acc_node.h"
#include "platform/sim/qq_chat_layout.h"
#include "platform/sim/qq_offer.h"

namespace fakeqq {

// The chat layout and the offers are the simulated desktop's own: the
// window shows them with Win32, converting texts to UTF-16 and places to
// RECTs at its edge.
using fetchora::sim::ChatLayout;
using fetchora::sim::OfferSlot;
using fetchora::sim::QqOffer;

struct ChatSetup {
  std::wstring id;  // the script's name for the chat
  std::wstring account;
  std::wstring title;
  RECT rect{};
  std::wstring receiveFolder;  // where the dialogs start
  // false: no Edit child mirrors the input box, which then cannot be read
  // from outside, as QQ's own box cannot.
  bool boxReadable = true;
};

// Where the client's failed transfers were going (UTF-8), by account and
// file name: a later "继续接收" of the same name goes on there.
using UnfinishedTargets = std::map<std::wstring, std::string>;

// The client's window class "TXGuiFoundation", registered once.
void registerChatClass();

class ChatWindow {
 public:
  ChatWindow(Journal& journal, ChatSetup setup, UnfinishedTargets& unfinished, TypingWatch& typing,
             KillPoints& kills);
  ~ChatWindow();
  ChatWindow(const ChatWindow&) = delete;
  ChatWindow& operator=(const ChatWindow&) = delete;

  void open();
  void offer(QqOffer o);
  // QQ shows a "继续接收" offer for that name.
  void resume(QqOffer o);
  HWND handle() const { return hwnd_; }
  const std::wstring& id() const { return setup_.id; }

 private:
  static constexpr UINT_PTR kTransferTimer = 1000;  // + the offer's id
  static constexpr UINT_PTR kDialogWaitTimer = 2;   // dialogs held back while the program types

  struct Hit {
    enum class Kind { None, Action, SaveAll };
    Kind kind = Kind::None;
    int offerId = 0;
    std::string action;
    bool operator==(const Hit&) const = default;
  };

  static LRESULT CALLBACK windowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool onSysCommand(WPARAM command);
  void onKeyDown(WPARAM vk);
  void send();

  ChatLayout layout() const;
  Hit hitAt(POINT p) const;
  void click(const Hit& hit);
  // The dialog is over: a click that came meanwhile is taken now.
  void dialogEnded();
  QqOffer* find(int offerId);

  // chat_transfers.cpp
  void runOfferDialog(int offerId);
  void runSaveAllDialog();
  // A dialog about to open waits while the program types (TypingWatch).
  bool holdDialog(UINT message, WPARAM wParam);
  void releaseHeldDialogs();
  void startTransfer(int offerId, const std::wstring& target, bool makeFolders);
  void resumeTransfer(QqOffer& o);
  void finishTransfer(int offerId);

  fetchora::sim::AccNodePtr tree() const;  // chat_tree.cpp
  void paint(HDC dc) const;                // chat_paint.cpp
  void refresh() const;
  // The input box changed: redraw it and keep its mirror up to date.
  void inputChanged();
  // The window goes: the journal tells what its input box still held.
  void closing();

  Journal& journal_;
  ChatSetup setup_;
  UnfinishedTargets& unfinished_;
  TypingWatch& typing_;
  KillPoints& kills_;
  // The transfer at a kill point, which ends only once the point is over.
  int killedTransfer_ = 0;
  std::wstring killedTransferPoint_;
  DWORD killedTransferSince_ = 0;
  HWND hwnd_ = nullptr;
  // A hidden Edit child that holds the input box's text, so that a program
  // can read the box from outside (WM_GETTEXT), as it can where a chat's
  // input box is a window of its own.
  HWND inputMirror_ = nullptr;
  std::vector<QqOffer> offers_;
  int nextOfferId_ = 1;
  bool panelOpen_ = false;
  bool treeAsked_ = false;  // the journal tells the first request for the window's tree
  std::wstring input_;
  std::vector<std::wstring> sent_;
  std::optional<Hit> pressed_;
  bool dialogBusy_ = false;  // a dialog is open or on its way: clicks wait
  std::optional<Hit> deferred_;
  int saveAllCount_ = 0;
  std::vector<std::pair<UINT, WPARAM>> heldDialogs_;
};

}  // namespace fakeqq
