/*
 * Plays the program's side against a simulated QQ client with chat windows, file offers, save
 * dialogs and pop-ups. A test sets up offers, then inside runProgram finds an action through
 * accessibility, posts a click on it and fills in the dialog that opens. Posted messages, dialogs
 * and transfers need virtual time, so the sleeps between the steps are part of each scenario. What
 * is seen on the way is kept in locals and checked after the run, together with the final state of
 * chat and files.
 */
#include <gtest/gtest.h>

#include "platform/sim/qq_chat_layout.h"
#include "platform/sim/qq_world.h"
#include "qq_program_side.h"
#include "tests/support/sim_fixture.h"

namespace fetchora::sim {
namespace {

namespace wm = platform::wm;
namespace vk = platform::vk;
using fetchora::testing::SimFixture;
using testing::ProgramSide;

// Starts each test with one logged-in account, an open 800 by 600 chat with Alice and an existing
// folder D:\Filexxx. The tests save into that folder, and a save dialog does not accept a path
// whose folder is missing.
class QqTest : public SimFixture {
 protected:
  QqTest() : qq(desk()), side(desk()) {
    qq.startClient("10001");
    ChatSpec setup;
    setup.id = "alice";
    setup.account = "10001";
    setup.title = "Alice";
    setup.rect = {100, 100, 900, 700};
    // The chat belongs to qq; the fixture only borrows a pointer to it.
    chat = &qq.openChat(setup);
    desk().files().forceDirectories("D:\\Filexxx");
  }

  // An offer with a transfer of 2000 ms. The sleeps of 1980, 2100 and 3000 ms in the tests are
  // chosen around that number and must change with it.
  OfferSpec file(const std::string& name, OfferSpec::Dialog dialog = OfferSpec::Dialog::Normal) {
    OfferSpec o;
    o.name = name;
    o.bytes = 1200;
    o.transferMs = 2000;
    o.dialog = dialog;
    return o;
  }

  // Looks for a window of the standard Win32 dialog class by its title and gives 0 when there is
  // none. It yields a single window, so a dialog left open can be mistaken for the next one with
  // the same title.
  Hwnd dialogTitled(const std::string& title) { return desk().windows().findWindow("#32770", title); }

  QqWorld qq;
  ProgramSide side;
  QqChat* chat = nullptr;
};

TEST_F(QqTest, SaveAsClickOpensADialogOfTheChatWhoseConfirmedPathGetsTheFileAfterTheTransfer) {
  chat->offer(file("a.txt"));
  Hwnd owner = 0;
  // Each flag starts with the value that fails its check, so a program body that stops early
  // cannot pass.
  bool gone = false, listedAsCancel = false, beforeEnd = true, afterEnd = false;
  runProgram([&] {
    ASSERT_TRUE(side.clickAction(chat->handle(), "a.txt", "另存为"));
    // The click is only posted; this gives the chat time to handle it and open the dialog.
    side.sleep(300);
    const Hwnd dialog = dialogTitled("另存为");
    ASSERT_NE(dialog, 0u);
    owner = desk().windows().getParent(dialog);
    side.fillAndConfirm(dialog, "D:\\Filexxx\\a.txt");
    side.sleep(10);
    gone = !desk().windows().isWindow(dialog);
    // During the transfer the item stays listed, but its action changes from "另存为" to "取消".
    listedAsCancel = side.locate(chat->handle(), "a.txt", "取消").has_value();
    side.sleep(1980);  // just short of the 2000 ms transfer
    beforeEnd = desk().files().exists("D:\\Filexxx\\a.txt");
    // 1990 ms have passed since the confirmation before this sleep and 2020 ms after it, so the
    // file must appear in between.
    side.sleep(30);
    afterEnd = desk().files().fileSize("D:\\Filexxx\\a.txt") == 1200u;
  });
  EXPECT_EQ(owner, chat->handle());
  EXPECT_TRUE(gone);
  EXPECT_EQ(desk().windows().foregroundWindow(), chat->handle());  // the owner is active again
  EXPECT_TRUE(listedAsCancel);
  EXPECT_FALSE(beforeEnd);
  EXPECT_TRUE(afterEnd);
  EXPECT_TRUE(chat->offers().empty());
}

TEST_F(QqTest, TransferResultsDecideWhatArrivesAndWhatStaysListed) {
  // One transfer result with what it should leave behind, on the disk and in the chat's list.
  struct Case {
    OfferSpec::Result result;
    bool fileThere;
    std::string listedAs;  // "" when the offer left the list
  };
  const std::vector<Case> cases = {{OfferSpec::Result::Ok, true, ""},
                                   {OfferSpec::Result::Fail, false, ""},
                                   {OfferSpec::Result::Interrupt, false, "继续接收"}};
  std::vector<bool> there;
  std::vector<std::string> listed;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Names follow the index in the table, which makes f2.bin the interrupted one.
    OfferSpec o = file("f" + std::to_string(i) + ".bin");
    o.result = cases[i].result;
    chat->offer(o);
  }
  runProgram([&] {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const std::string name = "f" + std::to_string(i) + ".bin";
      side.clickAction(chat->handle(), name, "另存为");
      side.sleep(300);
      side.fillAndConfirm(dialogTitled("另存为"), "D:\\Filexxx\\" + name);
      side.sleep(2100);
      there.push_back(desk().files().exists("D:\\Filexxx\\" + name));
      // Null once the offer has left the list, which is recorded as an empty action.
      const QqOffer* left = chat->findOffer(name);
      listed.push_back(left ? actionNameOf(*left) : "");
    }
    // The interrupted one resumes into the same path when clicked.
    side.clickAction(chat->handle(), "f2.bin", "继续接收");
    // No dialog is filled in this time. The wait covers a whole transfer, so the file that was
    // missing before must be there after the run.
    side.sleep(2100);
  });
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(there[i], cases[i].fileThere) << i;
    EXPECT_EQ(listed[i], cases[i].listedAs) << i;
  }
  EXPECT_TRUE(desk().files().exists("D:\\Filexxx\\f2.bin"));
}

TEST_F(QqTest, ImeCharsWithShiftEnterAndAltSAreSentAsOneMessage) {
  runProgram([&] {
    auto& w = desk().windows();
    auto& in = desk().input();
    // The loop goes over UTF-16 units, so the emoji arrives as two messages, one for each
    // surrogate half, and the box has to join them again.
    for (char16_t u : std::u16string(u"你好😀")) w.sendMessage(chat->handle(), wm::kImeChar, u, 0);
    in.keyDown(vk::kShift);
    // The lParam is built as Windows does it, with the scan code from bit 16 up and a repeat count
    // of 1. Shift is held at this moment, so Enter breaks the line instead of sending.
    w.sendMessage(chat->handle(), wm::kKeyDown, vk::kReturn, (in.scanCode(vk::kReturn) << 16) | 1);
    in.keyUp(vk::kShift);
    w.sendMessage(chat->handle(), wm::kImeChar, 'b', 0);
    w.sendMessage(chat->handle(), wm::kKeyDown, 0x53, 0);  // S without Alt does not send
    in.keyDown(vk::kMenu);
    w.sendMessage(chat->handle(), wm::kKeyDown, 0x53, (in.scanCode(0x53) << 16) | 1);
    // The release of the key must not send a second time; exactly one message is expected below.
    w.sendMessage(chat->handle(), wm::kKeyUp, 0x53, (in.scanCode(0x53) << 16) | 1);
    in.keyUp(vk::kMenu);
    // Posted, not sent, so it is handled only during the sleep that follows.
    w.postMessage(chat->handle(), wm::kSysCommand, platform::sc::kMinimize, 0);
    side.sleep(10);
  });
  // Shift with Enter has become "\r\n", and the S pressed without Alt has added no letter.
  EXPECT_EQ(chat->sent(), (std::vector<std::string>{"你好😀\r\nb"}));
  EXPECT_EQ(chat->inputText(), "");
  EXPECT_EQ(chat->state(), "minimised");
}

// A locked workstation: the program's keys go nowhere and read up, yet a
// posted click opens QQ's dialog, typed characters reach the box and the
// transfer goes on. Unlocking leaves every key up, also one pressed late
// before the lock.
TEST_F(QqTest, ALockedDesktopTakesNoKeysButMessagesClicksAndTransfers) {
  chat->offer(file("a.txt"));
  bool keyDuringLock = true, userDesktopDuringLock = true, dialogDuringLock = false, keyAfterUnlock = true;
  bool userDesktopAfter = false, keyWorksAfter = false;
  runProgram([&] {
    auto& in = desk().input();
    // With this lag, Alt would show 50 ms after the press. The unlock comes at least 400 ms later,
    // so a press that survived the lock would be seen then.
    desk().simInput().setKeyLag(vk::kMenu, 50);
    in.keyDown(vk::kMenu);  // shows only after the lock: lost with it
    desk().simInput().lock();
    in.keyDown(vk::kShift);
    // Both ways to read the keyboard must agree that the key is up.
    keyDuringLock = in.isKeyDown(vk::kShift) || in.isKeyDownGlobally(vk::kShift);
    userDesktopDuringLock = in.inputDesktopIsUsers();
    desk().windows().sendMessage(chat->handle(), wm::kImeChar, u'x', 0);
    ASSERT_TRUE(side.clickAction(chat->handle(), "a.txt", "另存为"));
    side.sleep(300);
    dialogDuringLock = dialogTitled("另存为") != 0;
    side.sleep(100);
    desk().simInput().unlock();
    keyAfterUnlock = in.isKeyDown(vk::kShift) || in.isKeyDown(vk::kMenu);
    userDesktopAfter = in.inputDesktopIsUsers();
    // Pressed anew after the unlock, to show that input works again and was not merely cleared.
    in.keyDown(vk::kShift);
    keyWorksAfter = in.isKeyDown(vk::kShift);
    in.keyUp(vk::kShift);
  });
  EXPECT_FALSE(keyDuringLock);
  EXPECT_FALSE(userDesktopDuringLock);
  EXPECT_TRUE(dialogDuringLock);
  EXPECT_EQ(chat->inputText(), "x");
  EXPECT_FALSE(keyAfterUnlock);
  EXPECT_TRUE(userDesktopAfter);
  EXPECT_TRUE(keyWorksAfter);
}

// QQ's own input box draws itself inside the chat window: the program
// cannot read it, while typing and sending work as ever.
TEST_F(QqTest, AChatWhoseBoxCannotBeReadStillTakesTypingAndAltS) {
  ChatSpec setup;
  setup.id = "bob";
  setup.account = "10001";
  setup.title = "Bob";
  setup.boxReadable = false;
  QqChat& bob = qq.openChat(setup);
  std::optional<std::string> readable, unreadable;
  runProgram([&] {
    auto& w = desk().windows();
    auto& in = desk().input();
    // Both chats get a character in the same way, so the readable one shows what inputBoxText
    // gives when it works.
    w.sendMessage(bob.handle(), wm::kImeChar, u'b', 0);
    w.sendMessage(chat->handle(), wm::kImeChar, u'a', 0);
    readable = in.inputBoxText(chat->handle());
    unreadable = in.inputBoxText(bob.handle());
    in.keyDown(vk::kMenu);
    w.sendMessage(bob.handle(), wm::kKeyDown, 0x53, (in.scanCode(0x53) << 16) | 1);
    in.keyUp(vk::kMenu);
  });
  EXPECT_EQ(readable, std::optional<std::string>("a"));
  // No value at all, which keeps a box that cannot be read apart from an empty one.
  EXPECT_EQ(unreadable, std::nullopt);
  // The typed character did reach the box, although it could not be read there.
  EXPECT_EQ(bob.sent(), std::vector<std::string>{"b"});
}

TEST_F(QqTest, FiveOffersGoThroughOneFolderDialogOpenedBelowTheList) {
  for (int i = 1; i <= 3; ++i) chat->offer(file("p" + std::to_string(i) + ".jpg"));
  chat->resume("r.doc");  // a transfer to resume counts among the five and goes on where it was going
  // The first two start with the opposite of what is expected: a handle where none should be found
  // and none where one should.
  Hwnd withFour = 1, withFive = 0, owner = 0;
  runProgram([&] {
    const platform::Rect r = desk().windows().windowRect(chat->handle());
    // The point is relative to the window, here (660, 580) in an 800 by 600 chat. The list holds
    // four entries at this time, the three pictures and the resumed transfer, and the click opens
    // nothing.
    side.postClickAt(chat->handle(), r.width() - 140, r.height() - 20);
    side.sleep(300);
    withFour = dialogTitled("浏览文件夹");
    chat->offer(file("p4.jpg"));
    // The same spot again; only the fifth entry makes the difference.
    side.postClickAt(chat->handle(), r.width() - 140, r.height() - 20);
    side.sleep(300);
    withFive = dialogTitled("浏览文件夹");
    owner = desk().windows().getParent(withFive);
    // This test never made D:\All, yet the files must arrive there.
    side.fillAndConfirm(withFive, "D:\\All\\");
    // Long enough for one transfer of 2000 ms but not for four in a row, so the transfers must run
    // side by side.
    side.sleep(2100);
  });
  EXPECT_EQ(withFour, 0u);
  EXPECT_NE(withFive, 0u);
  EXPECT_EQ(owner, chat->handle());
  for (int i = 1; i <= 4; ++i)
    EXPECT_TRUE(desk().files().fileExists("D:\\All\\p" + std::to_string(i) + ".jpg")) << i;
  EXPECT_FALSE(desk().files().exists("D:\\All\\r.doc"));
  EXPECT_TRUE(chat->offers().empty());
}

TEST_F(QqTest, DialogThatIgnoresCloseRequestsGoesOnlyByTheRealClickOnItsCloseBox) {
  chat->offer(file("a.txt", OfferSpec::Dialog::IgnoresClose));
  bool afterPosts = false, afterClick = true;
  runProgram([&] {
    side.clickAction(chat->handle(), "a.txt", "另存为");
    side.sleep(300);
    const Hwnd dialog = dialogTitled("另存为");
    auto& w = desk().windows();
    // A close command and the Escape key are the polite ways to close a dialog, and it must
    // outlast both.
    w.postMessage(dialog, wm::kSysCommand, platform::sc::kClose, 0);
    w.postMessage(dialog, wm::kKeyDown, vk::kEscape, 0);
    side.sleep(100);
    afterPosts = w.isWindow(dialog);
    const platform::Rect r = w.windowRect(dialog);
    auto& in = desk().input();
    // Screen coordinates, 20 left of the right edge and 10 below the top. The click goes through
    // the simulated mouse and not through a message to the window.
    in.setCursorPos({r.Right - 20, r.Top + 10});
    in.mouseLeftDown();
    in.mouseLeftUp();
    side.sleep(10);
    afterClick = w.isWindow(dialog);
  });
  EXPECT_TRUE(afterPosts);
  EXPECT_FALSE(afterClick);
  // Must be an assertion, because the next line dereferences the result.
  ASSERT_NE(chat->findOffer("a.txt"), nullptr);
  EXPECT_EQ(actionNameOf(*chat->findOffer("a.txt")), "另存为");  // nothing was saved
}

TEST_F(QqTest, DialogFaultsOnDemand) {
  // One kind of dialog fault, with the delay of the dialog and what should be seen 3000 ms after
  // the click.
  struct Case {
    OfferSpec::Dialog dialog;
    std::uint32_t dialogMs;
    bool by3000;  // a dialog exists 3000 ms after the click
    bool ownedByChat;
  };
  // The late dialog needs 4000 ms, so it is missing at 3000 and there at 4500. The one with
  // another owner comes in time, but its parent is not the chat.
  const std::vector<Case> cases = {{OfferSpec::Dialog::None, 0, false, false},
                                   {OfferSpec::Dialog::Late, 4000, false, true},
                                   {OfferSpec::Dialog::OtherOwner, 0, true, false}};
  std::vector<Hwnd> at3000, at4500;
  std::vector<bool> owned;
  runProgram([&] {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      ChatSpec setup;
      // Each case gets a chat of its own, so the offers can share the name a.txt without being
      // confused.
      setup.id = "c" + std::to_string(i);
      setup.account = "10001";
      setup.title = "Contact " + std::to_string(i);
      QqChat& c = qq.openChat(setup);
      OfferSpec o = file("a.txt", cases[i].dialog);
      o.dialogMs = cases[i].dialogMs;
      o.dialogTitle = "另存新檔";
      c.offer(o);
      side.clickAction(c.handle(), "a.txt", "另存为");
      side.sleep(3000);
      at3000.push_back(dialogTitled("另存新檔"));
      side.sleep(1500);
      at4500.push_back(dialogTitled("另存新檔"));
      // The owner is asked for only if there is a dialog.
      owned.push_back(at4500.back() && desk().windows().getParent(at4500.back()) == c.handle());
      // Closes the dialog before the next case, whose search by the same title would otherwise
      // find this one.
      desk().windows().postMessage(at4500.back(), wm::kSysCommand, platform::sc::kClose, 0);
      side.sleep(10);
    }
  });
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(at3000[i] != 0, cases[i].by3000) << i;
    EXPECT_EQ(at4500[i] != 0, cases[i].dialog != OfferSpec::Dialog::None) << i;
    EXPECT_EQ(owned[i], cases[i].ownedByChat) << i;
  }
}

TEST_F(QqTest, AccessibilityFaults) {
  chat->offer(file("a.txt"));
  auto& acc = desk().accessibility();
  std::shared_ptr<platform::IAccObject> root;

  // Two different faults: here the window gives no root object at all, while the empty tree below
  // gives a root without children.
  chat->tree().kind = ChatTree::None;
  EXPECT_NE(acc.objectFromWindow(chat->handle(), platform::acc::kObjIdClient, root), platform::hr::kOk);

  chat->tree().kind = ChatTree::Empty;
  ASSERT_EQ(acc.objectFromWindow(chat->handle(), platform::acc::kObjIdClient, root), platform::hr::kOk);
  // Starts at -1, so that the 0 checked below must have been written by childCount.
  std::int32_t n = -1;
  root->childCount(n);
  EXPECT_EQ(n, 0);

  chat->tree().kind = ChatTree::Standard;
  chat->tree().textRoleOnOffers = true;
  // The search goes by names and not by roles, so the changed role must not keep it from finding
  // the action.
  EXPECT_TRUE(side.locate(chat->handle(), "a.txt", "另存为"));
  EXPECT_EQ(desk().accessibility().roleText(30), "链接");

  // A window that vanishes in the middle of a walk.
  ChatSpec setup;
  setup.id = "bob";
  setup.account = "10001";
  setup.title = "Bob";
  setup.vanishAfterAccCalls = 5;
  QqChat& bob = qq.openChat(setup);
  ASSERT_EQ(acc.objectFromWindow(bob.handle(), platform::acc::kObjIdClient, root), platform::hr::kOk);
  // Five calls still succeed and the sixth finds the window gone. Fetching the root does not count
  // as one of them.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(root->childCount(n), platform::hr::kOk);
  EXPECT_EQ(root->childCount(n), platform::hr::kRpcDisconnected);
  EXPECT_EQ(bob.state(), "closed");
}

}  // namespace
}  // namespace fetchora::sim

namespace fetchora::sim {
namespace {

TEST_F(QqTest, SaveAsDialogStaysOpenForAPathInAMissingFolder) {
  chat->offer(file("a.txt"));
  bool refused = false, accepted = false;
  runProgram([&] {
    side.clickAction(chat->handle(), "a.txt", "另存为");
    side.sleep(300);
    const Hwnd dialog = dialogTitled("另存为");
    side.fillAndConfirm(dialog, "D:\\Missing\\a.txt");
    side.sleep(10);
    refused = desk().windows().isWindow(dialog);
    // The same dialog is used again, and the new text replaces the refused path.
    side.fillAndConfirm(dialog, "D:\\Filexxx\\a.txt");
    side.sleep(10);
    accepted = !desk().windows().isWindow(dialog);
  });
  EXPECT_TRUE(refused);
  EXPECT_TRUE(accepted);
}

TEST_F(QqTest, ActivityWatchersHearOfOpenedChatsAndNewOffers) {
  std::vector<Hwnd> heard;
  // Registered after the fixture has opened Alice's chat, so that opening is not among the windows
  // heard of.
  qq.onActivity([&](Hwnd h) { heard.push_back(h); });
  ChatSpec setup;
  setup.id = "bob";
  setup.account = "10001";
  setup.title = "Bob";
  QqChat& bob = qq.openChat(setup);
  chat->offer(file("a.txt"));
  chat->close();
  chat->offer(file("b.txt"));  // a closed window tells nobody
  // Bob's window for its opening and Alice's for the offer; closing a chat is not reported.
  EXPECT_EQ(heard, (std::vector<Hwnd>{bob.handle(), chat->handle()}));
}

TEST_F(QqTest, PopupOffersSaveAsWhoseDialogItOwnsAndGoesWithIt) {
  const Hwnd popup = qq.popup("10001", "Alice", "a.txt");
  Hwnd owner = 0;
  bool bothGone = false;
  runProgram([&] {
    auto& w = desk().windows();
    const platform::Rect r = w.windowRect(popup);
    EXPECT_EQ(r.width(), 220);
    EXPECT_EQ(r.height(), 135);
    std::shared_ptr<platform::IAccObject> root;
    ASSERT_EQ(desk().accessibility().objectFromWindow(popup, platform::acc::kObjIdClient, root),
              platform::hr::kOk);
    // In a pop-up the action hangs under the item "文件传输", not under the name of the file.
    ASSERT_TRUE(side.clickAction(popup, "文件传输", "另存为"));
    side.sleep(100);
    const Hwnd dialog = dialogTitled("另存为");
    owner = w.getParent(dialog);
    // Closes the dialog without saving, which must take the pop-up along.
    w.postMessage(dialog, wm::kSysCommand, platform::sc::kClose, 0);
    side.sleep(10);
    bothGone = !w.isWindow(dialog) && !w.isWindow(popup);
  });
  EXPECT_EQ(owner, popup);
  EXPECT_TRUE(bothGone);
}

TEST_F(QqTest, OffersBelowTheVisibleListLieOutsideItAndTakeNoClickUntilTheListMovesUp) {
  // A 600-high window shows nine items; two transfers run at the top.
  for (const char* name : {"run1.zip", "run2.zip"}) {
    OfferSpec o = file(name);
    o.transferMs = 5000;
    chat->receiving(o, std::string("D:\\Filexxx\\") + name);
  }
  // With the two transfers this makes eleven entries for nine places, so f1 to f7 are in view and
  // f8 and f9 are not. Once the transfers have left, the remaining nine fit.
  for (int i = 1; i <= 9; ++i) chat->offer(file("f" + std::to_string(i) + ".txt"));
  // Gives the time at which the offer first came into view, or no value for a name the history
  // does not hold.
  const auto shownAt = [&](const std::string& name) {
    for (const OfferHistory& h : chat->history())
      if (h.name == name) return h.shownAt;
    return std::optional<std::uint64_t>();
  };
  bool outside = false, clickedBelow = true, clickedAfter = false;
  runProgram([&] {
    auto& w = desk().windows();
    const platform::Rect r = w.windowRect(chat->handle());
    const ChatLayout l = layoutChat(r.width(), r.height(), chat->offers());
    const auto loc = side.locate(chat->handle(), "f9.txt", "另存为");
    ASSERT_TRUE(loc.has_value());
    // The location is on the screen and the list rectangle is relative to the window, so the
    // window's corner is subtracted first.
    outside = !l.list.contains({loc->left - r.Left, loc->top - r.Top});
    // The action has a location although it is out of view, so the click is posted, but it must
    // hit nothing.
    side.clickAction(chat->handle(), "f9.txt", "另存为");
    side.sleep(300);
    clickedBelow = dialogTitled("另存为") != 0;
    // With the 300 ms before it, this passes the 5000 ms that both transfers take.
    side.sleep(5000);  // both transfers end; the list moves up
    side.clickAction(chat->handle(), "f9.txt", "另存为");
    side.sleep(300);
    clickedAfter = dialogTitled("另存为") != 0;
  });
  EXPECT_TRUE(outside);
  EXPECT_FALSE(clickedBelow);
  EXPECT_TRUE(clickedAfter);
  // The value 0 is a time, the very start, and not a missing value: f7 takes the ninth and last
  // visible place.
  EXPECT_EQ(shownAt("f7.txt"), std::optional<std::uint64_t>(0));
  EXPECT_EQ(shownAt("f9.txt"), std::optional<std::uint64_t>(5000));
}

TEST_F(QqTest, PopupForAChatsOfferClicksItsSaveAsOnlyWhileItWaits) {
  chat->offer(file("a.txt"));
  // Returns a copy of the entry as it is at the call, so it is called anew wherever the current
  // state matters.
  const auto history = [&] { return chat->history().front(); };
  int dialogsFirst = 0;
  bool popupGone = false;
  runProgram([&] {
    // The chat's id and the offer's id tie the pop-up to that offer. The dialog therefore belongs
    // to the chat window, and the pop-up goes away after the click.
    const Hwnd popup = qq.popup("10001", "Alice", "a.txt", "alice", history().id);
    side.clickAction(popup, "文件传输", "另存为");
    side.sleep(300);
    popupGone = !desk().windows().isWindow(popup);
    const Hwnd dialog = dialogTitled("另存为");
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(desk().windows().getParent(dialog), chat->handle());
    side.fillAndConfirm(dialog, "D:\\Filexxx\\a.txt");
    side.sleep(10);
    dialogsFirst = history().dialogs;
    // Now received: a second pop-up for it clicks nothing (not its "取消").
    const Hwnd again = qq.popup("10001", "Alice", "a.txt", "alice", history().id);
    side.clickAction(again, "文件传输", "另存为");
    // Outlasts the 2000 ms transfer. Had the second pop-up clicked "取消", the outcome below would
    // not be Received.
    side.sleep(3000);
  });
  EXPECT_TRUE(popupGone);
  EXPECT_EQ(dialogsFirst, 1);
  EXPECT_EQ(history().outcome, OfferHistory::Outcome::Received);
  EXPECT_EQ(history().target, "D:\\Filexxx\\a.txt");
}

TEST_F(QqTest, PopupDialogThatComesLateKeepsThePopupUntilItCame) {
  // Not tied to any chat's offer; the last argument delays the dialog by 2000 ms. It must be
  // missing after 1900 ms and there after 2100.
  const Hwnd popup = qq.popup("10001", "Alice", "a.txt", {}, 0, 2000);
  bool early = true, late = false, popupStayed = false;
  runProgram([&] {
    side.clickAction(popup, "文件传输", "另存为");
    side.sleep(1900);
    early = dialogTitled("另存为") != 0;
    popupStayed = desk().windows().isWindow(popup);
    side.sleep(200);
    late = dialogTitled("另存为") != 0;
  });
  EXPECT_FALSE(early);
  EXPECT_TRUE(popupStayed);
  EXPECT_TRUE(late);
}

}  // namespace
}  // namespace fetchora::sim
