// The save stage of a scan: which offers are clicked, which get their
// dialog handled one by one, when the folder dialog takes them all, and
// when the stage stops early.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "chat_tree.h"
#include "core/window_snapshot.h"
#include "engine/chat_window_scan.h"
#include "engine/registration.h"
#include "engine_fixture.h"
#include "mock_saving.h"

namespace fetchora::engine::testing {
namespace {

using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SizeIs;

struct Offered {
  std::string file;
  std::string action = "另存为";
};

class SaveStageTest : public EngineFixture {
 protected:
  std::uint32_t pauseMs = 0;  // between scans
  // A chat window listing the offers, the n-th action at (200, 100 + 30 n).
  sim::QqChat& openChatWith(const std::vector<Offered>& offers) { return openChat("Alice", treeOf(offers)); }

  static sim::AccNodePtr treeOf(const std::vector<Offered>& offers) {
    std::vector<AccNodePtr> items;
    for (std::size_t i = 0; i < offers.size(); ++i) {
      items.push_back(
          offer(offers[i].file, {button(offers[i].action, {200, 100 + 30 * static_cast<int>(i)})}));
    }
    return chatWindow(std::move(items));
  }

  // Scans the window `times` times with one scanner, the real registration
  // and the mocked dialogs; `between` runs before every scan after the first.
  void scan(const sim::QqChat& chat, MockSaving& saving, int times = 1,
            const std::function<void()>& between = {}) {
    run([&](core::Runtime& rt, store::RecordStore& db) {
      ScanState state;
      auto registrar = [&](const core::TWinInfo& doHwd, const std::shared_ptr<platform::IAccObject>& obj,
                           const platform::AccVariant& id, const std::string& file, const std::string& action,
                           int isXuchuan) {
        RegistrationContext ctx{rt, rt.GCF, db, state.WtFile, state.HasFile};
        AddRevArray(ctx, doHwd, obj, id, file, action, isXuchuan);
      };
      ChatWindowScan scanner(rt, rt.GCF, state, registrar, saving);
      for (int i = 0; i < times; ++i) {
        if (i > 0) rt.os.clock().sleep(pauseMs);
        if (i > 0 && between) between();
        scanner.WaitRevFile(core::GetWinInfo(rt, chat.handle()));
      }
      EXPECT_TRUE(state.WtFile.empty() || panes.logged(1, "SaveFile Error"));
    });
  }
};

struct StageCase {
  const char* what;
  std::vector<Offered> offers;
  std::vector<std::uint64_t> dialogs;  // what SaveFilePro answers, in turn
  std::vector<std::string> oneByOne;   // offers handed to SaveFilePro
  std::size_t clicks;                  // posted clicks on the actions
  bool allAtOnce;
};

TEST_F(SaveStageTest, OffersAreClickedAndSavedAsTheRulesSay) {
  const std::vector<StageCase> cases = {
      {"four offers one by one", {{"a"}, {"b"}, {"c"}, {"d"}}, {7, 7, 7, 7}, {"a", "b", "c", "d"}, 4, false},
      {"five offers through the folder dialog", {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}, {}, {}, 0, true},
      {"a resumed transfer is only clicked", {{"a", "继续接收"}, {"b"}}, {7}, {"b"}, 2, false},
      {"no dialog for the first of three stops the rest", {{"a"}, {"b"}, {"c"}}, {0}, {"a"}, 1, false},
      {"no dialog for the second of three", {{"a"}, {"b"}, {"c"}}, {7, 0}, {"a", "b"}, 2, false},
      {"resumes after a missing dialog are still clicked",
       {{"a"}, {"b"}, {"c", "继续接收"}},
       {0},
       {"a"},
       2,
       false},
  };
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.what);
    panes.lines.clear();
    sim::QqChat& chat = openChatWith(c.offers);
    MockSaving saving;
    std::vector<std::string> handed;
    std::size_t answer = 0;
    EXPECT_CALL(saving, StartReply(_)).Times(0);
    EXPECT_CALL(saving, SaveFilePro(_, _))
        .WillRepeatedly(Invoke([&](core::TSaveFile& offer, const ClickFacts&) {
          handed.push_back(offer.RevFile);
          return Seen(c.dialogs.at(answer++));
        }));
    EXPECT_CALL(saving, SaveAllFolder(SizeIs(c.offers.size()))).Times(c.allAtOnce ? 1 : 0);
    scan(chat, saving);
    EXPECT_EQ(handed, c.oneByOne);
    EXPECT_EQ(chat.clicks().size(), c.clicks);
    // The fixed tree never shows a resume taken.
    std::vector<std::string> logged{"SaveFile Start"};
    for (const Offered& o : c.offers)
      if (o.action == "继续接收") logged.push_back("  SaveFile:继续接收||点击未见生效");
    logged.push_back("SaveFile END");
    EXPECT_EQ(panes.channel(1), logged);
  }
}

TEST_F(SaveStageTest, ClicksLandOnTheActionsInOrder) {
  sim::QqChat& chat = openChatWith({{"a"}, {"b", "继续接收"}});
  NiceMock<MockSaving> saving;
  ON_CALL(saving, SaveFilePro(_, _)).WillByDefault(Return(Seen(7)));
  scan(chat, saving);
  EXPECT_EQ(chat.clicks(), (std::vector<platform::Point>{{200, 100}, {200, 130}}));
}

// An offer below the visible list may lie under QQ's "全部另存为" button; a
// click there would open the dialog that saves every waiting offer.
TEST_F(SaveStageTest, AnActionUnderTheSaveAllButtonIsNotClicked) {
  for (const char* action : {"另存为", "继续接收"}) {
    SCOPED_TRACE(action);
    std::vector<AccNodePtr> items{offer("a", {button("另存为", {200, 100})}),
                                  offer("b", {button(action, {200, 130})}), button("全部另存为", {190, 125})};
    sim::QqChat& chat = openChat("Alice", chatWindow(std::move(items)));
    NiceMock<MockSaving> saving;
    std::vector<std::string> handed;
    ON_CALL(saving, SaveFilePro(_, _)).WillByDefault(Invoke([&](core::TSaveFile& offer, const ClickFacts&) {
      handed.push_back(offer.RevFile);
      return Seen(7);
    }));
    scan(chat, saving);
    EXPECT_EQ(handed, std::vector<std::string>{"a"});
    EXPECT_EQ(chat.clicks(), (std::vector<platform::Point>{{200, 100}}));
  }
}

// QQ takes a posted click in its own time; until then the resume is still
// listed, and a second click would hit the "取消" of the transfer it started.
TEST_F(SaveStageTest, AResumeIsClickedOnceWhenScannedAgainAtOnce) {
  sim::QqChat& chat = openChat("Alice");
  chat.resume("a");
  NiceMock<MockSaving> saving;
  scan(chat, saving, 2);
  EXPECT_EQ(chat.clicks().size(), 1u);
}

// QQ drops finished or cancelled offers from its list and the ones below
// move up while the dialogs are handled: each click goes where the offer is
// now, and an offer no longer listed is skipped.
TEST_F(SaveStageTest, ClicksFollowOffersThatMoved) {
  struct MoveCase {
    const char* what;
    std::vector<Offered> before;
    std::function<void(std::vector<Offered>&)> meanwhile;  // while the first dialog is handled
    std::vector<std::string> handed;
    std::vector<platform::Point> clicks;
  };
  auto drop = [](const std::string& name) {
    return [name](std::vector<Offered>& l) {
      std::erase_if(l, [&](const Offered& o) { return o.file == name; });
    };
  };
  const std::vector<MoveCase> cases = {
      {"nothing moved",
       {{"a"}, {"b"}, {"c"}},
       [](auto&) {},
       {"a", "b", "c"},
       {{200, 100}, {200, 130}, {200, 160}}},
      {"a transfer above ended",
       {{"r", "取消"}, {"a"}, {"b"}},
       drop("r"),
       {"a", "b"},
       {{200, 130}, {200, 130}}},
      {"the second offer was cancelled",
       {{"a"}, {"b"}, {"c"}},
       drop("b"),
       {"a", "c"},
       {{200, 100}, {200, 130}}},
      {"twins below an ended transfer",
       {{"r", "取消"}, {"x"}, {"x"}},
       drop("r"),
       {"x", "x"},
       {{200, 130}, {200, 130}}},
      {"a new twin at the end",
       {{"x"}, {"x"}},
       [](auto& l) { l.push_back({"x"}); },
       {"x", "x"},
       {{200, 100}, {200, 130}}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Offered> list = c.before;
    sim::QqChat& chat = openChatWith(list);
    NiceMock<MockSaving> saving;
    std::vector<std::string> handed;
    ON_CALL(saving, SaveFilePro(_, _)).WillByDefault(Invoke([&](core::TSaveFile& offer, const ClickFacts&) {
      auto running = std::find_if(list.begin(), list.end(), [&](const Offered& o) {
        return o.file == offer.RevFile && o.action == "另存为";
      });
      if (running != list.end()) running->action = "取消";
      if (handed.empty()) c.meanwhile(list);
      chat.tree().given = treeOf(list);
      handed.push_back(offer.RevFile);
      return Seen(7);
    }));
    scan(chat, saving);
    EXPECT_EQ(handed, c.handed);
    EXPECT_EQ(chat.clicks(), c.clicks);
  }
}

// An offer above that leaves the list between the walk and the click puts
// the neighbour under the click: the dialog that comes is not the clicked
// offer's, and the check handed to the dialogs says so.
TEST_F(SaveStageTest, DialogCheckTellsWhetherTheClickedOfferIsStillUnderTheClick) {
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "stayed");
    std::vector<Offered> list{{"r", "取消"}, {"a"}};
    sim::QqChat& chat = openChatWith(list);
    NiceMock<MockSaving> saving;
    std::vector<bool> answers;
    ON_CALL(saving, SaveFilePro(_, _)).WillByDefault(Invoke([&](core::TSaveFile&, const ClickFacts& facts) {
      if (moved) chat.tree().given = treeOf({{"a"}});
      answers.push_back(facts.meant && facts.meant(true));
      return Seen(7);
    }));
    scan(chat, saving);
    EXPECT_EQ(answers, std::vector<bool>{!moved});
  }
}

// An offer between a running transfer above and one right below is not
// clicked: should the one above end before QQ takes the click (a busy QQ
// takes it seconds late), the click would land on the "取消" below.
TEST_F(SaveStageTest, AnOfferBetweenTwoTransfersWaitsForTheOneAbove) {
  struct Case {
    const char* what;
    std::vector<Offered> list;
    std::vector<std::string> handed;
  };
  const std::vector<Case> cases = {
      {"between two transfers", {{"r", "取消"}, {"a"}, {"s", "取消"}}, {}},
      {"a transfer below only", {{"a"}, {"s", "取消"}}, {"a"}},
      {"a transfer above only", {{"r", "取消"}, {"a"}}, {"a"}},
      {"a resume between two transfers", {{"r", "取消"}, {"a", "继续接收"}, {"s", "取消"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::QqChat& chat = openChatWith(c.list);
    NiceMock<MockSaving> saving;
    std::vector<std::string> handed;
    ON_CALL(saving, SaveFilePro(_, _)).WillByDefault(Invoke([&](core::TSaveFile& offer, const ClickFacts&) {
      handed.push_back(offer.RevFile);
      return Seen(7);
    }));
    scan(chat, saving);
    EXPECT_EQ(handed, c.handed);
    EXPECT_EQ(chat.clicks().size(), c.handed.size());
  }
}

// A click that the moving list made miss may still bring the dialog of what
// it hit, late: on the offer's second click a folder dialog (it shows no
// name) is not taken for the offer's, and a dialog the first click left is
// given its time to go before the offer is clicked again.
TEST_F(SaveStageTest, AClickAgainAfterAMissTrustsNoFolderDialogAndWaitsForTheLastToGo) {
  std::vector<Offered> list{{"r", "取消"}, {"a"}};
  sim::QqChat& chat = openChatWith(list);
  NiceMock<MockSaving> saving;
  std::uint64_t openUntil = 0;
  std::vector<std::uint64_t> clickedAt;
  std::vector<std::pair<bool, bool>> meant;  // folder dialog, Save-as dialog
  ON_CALL(saving, dialogOpenFor(_)).WillByDefault(Invoke([&](platform::Hwnd) { return now() < openUntil; }));
  ON_CALL(saving, SaveFilePro(_, _)).WillByDefault(Invoke([&](core::TSaveFile&, const ClickFacts& facts) {
    clickedAt.push_back(now());
    meant.emplace_back(facts.meant(true), facts.meant(false));
    if (clickedAt.size() > 1) return Seen(7);
    // "r" ended just before the click: it reached the place "a" left, and
    // the dialog QQ opened there was closed but has not gone yet.
    chat.tree().given = treeOf({{"a"}});
    openUntil = now() + 800;
    return Seen(0);
  }));
  scan(chat, saving);
  ASSERT_EQ(clickedAt.size(), 2u);
  EXPECT_GE(clickedAt[1], openUntil);
  EXPECT_EQ(meant[1], std::make_pair(false, true));
  EXPECT_EQ(chat.clicks(), (std::vector<platform::Point>{{200, 130}, {200, 100}}));
}

// A busy QQ did not bring the all-offers folder dialog in time, so the
// chat's offers go one by one; while that dialog may still come, a folder
// dialog after an offer's click may be it (it would save every offer QQ
// lists into the folder given), and it is not taken for the offer's.
TEST_F(SaveStageTest, AFolderDialogIsNotTrustedWhileTheAllOffersDialogMayStillCome) {
  sim::QqChat& chat = openChatWith({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
  NiceMock<MockSaving> saving;
  ON_CALL(saving, SaveAllFolder(_)).WillByDefault(Return(false));
  pauseMs = retry_bound::kLateDialogMs;      // the chat pauses while that click may be on its way
  std::vector<std::pair<bool, bool>> meant;  // folder dialog, Save-as dialog
  ON_CALL(saving, SaveFilePro(_, _)).WillByDefault(Invoke([&](core::TSaveFile&, const ClickFacts& facts) {
    meant.emplace_back(facts.meant(true), facts.meant(false));
    return Seen(7);
  }));
  scan(chat, saving, 2);
  ASSERT_FALSE(meant.empty());
  EXPECT_EQ(meant.front(), std::make_pair(false, true));
}

// A dialog that came too late for "b" is still open at the next scan of the
// chat: "b" goes first then, unclicked, and its waiting dialog is taken;
// the others follow once it is gone.
TEST_F(SaveStageTest, LateDialogIsTakenForItsOfferAtTheNextScan) {
  sim::QqChat& chat = openChatWith({{"a"}, {"b"}, {"c"}});
  NiceMock<MockSaving> saving;
  bool dialogWaiting = false;
  std::vector<std::string> handed;
  std::vector<bool> answers;
  ON_CALL(saving, dialogOpenFor(_)).WillByDefault(Invoke([&](platform::Hwnd) { return dialogWaiting; }));
  ON_CALL(saving, SaveFilePro(_, _))
      .WillByDefault(Invoke([&](core::TSaveFile& offer, const ClickFacts& facts) {
        handed.push_back(offer.RevFile);
        answers.push_back(facts.meant && facts.meant(true));
        if (offer.RevFile != "b") return Seen(7);
        const bool came = dialogWaiting;
        dialogWaiting = false;  // filled, it goes
        return Seen(came ? 7 : 0);
      }));
  std::vector<std::string> first;
  scan(chat, saving, 2, [&] {
    first = handed;
    dialogWaiting = true;  // b's dialog came after the wait
    handed.clear();
    answers.clear();
  });
  EXPECT_EQ(first, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(handed, (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(answers, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(chat.clicks().size(), 4u);  // a and b, then a and c: b is not clicked again
}

// QQ takes no click while a dialog of the chat stands (one a pop-up opened,
// or an earlier click's): a click then does nothing, or, taken late by a
// busy QQ once the dialog closed, lands on the "取消" of the transfer that
// dialog started. The chat's offers wait for a later scan.
TEST_F(SaveStageTest, NothingIsClickedWhileADialogOfTheChatStands) {
  sim::QqChat& chat = openChatWith({{"a"}, {"b"}});
  NiceMock<MockSaving> saving;
  ON_CALL(saving, dialogOpenFor(_)).WillByDefault(Return(true));
  EXPECT_CALL(saving, SaveFilePro(_, _)).Times(0);
  scan(chat, saving);
  EXPECT_TRUE(chat.clicks().empty());
  EXPECT_TRUE(panes.logged(1, "  SaveFile:a||聊天窗口有对话框"));
}

TEST_F(SaveStageTest, StartMessageGoesFirstWhenSwitchedOn) {
  gcf.Reply.iStart = true;
  sim::QqChat& chat = openChatWith({{"a.txt"}, {"b.jpg"}});
  NiceMock<MockSaving> saving;
  ::testing::InSequence order;
  EXPECT_CALL(saving, StartReply(SizeIs(2)));
  EXPECT_CALL(saving, SaveFilePro(_, _)).Times(2).WillRepeatedly(Return(Seen(7)));
  scan(chat, saving);
}

TEST_F(SaveStageTest, FailingSaveIsLoggedAndTheScanEnds) {
  sim::QqChat& chat = openChatWith({{"a"}, {"b"}});
  NiceMock<MockSaving> saving;
  EXPECT_CALL(saving, SaveFilePro(_, _))
      .WillOnce(Invoke([](core::TSaveFile&, const ClickFacts&) -> DialogSeen {
        throw store::StoreError("disk I/O error", 10);
      }));
  scan(chat, saving);
  EXPECT_EQ(panes.channel(1), (std::vector<std::string>{"SaveFile Start", "SaveFile Error"}));
  EXPECT_TRUE(panes.logged(0, "WaitRevFile:END"));
}

// How each dialog answer ends the attempt, over scans spread past the span of
// the bound: only the offer's own faults give it up, once; an earlier
// click's dialog (refused, or proposing another name while another click is
// unanswered) never does.
TEST_F(SaveStageTest, OnlyAnOffersOwnFaultsGiveItUp) {
  using W = DialogSeen::What;
  struct AnswerCase {
    const char* what;
    W answer;
    int giveUps;
  };
  const AnswerCase cases[] = {
      {"no dialog", W::NoDialog, 1},
      {"its dialog does not take the path", W::NotTaken, 1},
      {"the target cannot be made", W::UnusableTarget, 1},
      {"its own dialog proposes another name", W::ForeignName, 1},
      {"something else went wrong", W::Failed, 1},
      {"another click's dialog", W::Refused, 0},
  };
  pauseMs = 6000;
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    sim::QqChat& chat = openChatWith({{"a"}});
    NiceMock<MockSaving> saving;
    ON_CALL(saving, SaveFilePro(_, _)).WillByDefault(Invoke([&](core::TSaveFile&, const ClickFacts&) {
      return DialogSeen{c.answer, c.answer == W::NoDialog ? 0u : 7u, "why"};
    }));
    EXPECT_CALL(saving, GiveUpOffer(_, "why", c.answer == W::UnusableTarget)).Times(c.giveUps);
    scan(chat, saving, 5);
  }
}

}  // namespace
}  // namespace fetchora::engine::testing
