// The chat-window walk: which offers it registers, which subtrees it keeps
// out of, and what it tells the no-offer list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "chat_tree.h"
#include "core/window_snapshot.h"
#include "engine/chat_window_scan.h"
#include "engine_fixture.h"
#include "mock_saving.h"

// Cases leave the extension filter off unless they name it.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace fetchora::engine::testing {
namespace {

using platform::acc::kRoleLink;
using platform::acc::kRoleStaticText;
using ::testing::NiceMock;

// Holds one registrar call, cut down to what the cases compare. Equality takes in the three fields
// together, so an offer with the right name but the wrong isXuchuan still fails its case, and the
// stream operator lets a failed expectation print a.txt|另存为|0.
struct Registered {
  std::string file;
  std::string action;
  int isXuchuan = 0;
  friend bool operator==(const Registered&, const Registered&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Registered& r) {
    return os << r.file << "|" << r.action << "|" << r.isXuchuan;
  }
};

class WalkTest : public EngineFixture {
 protected:
  // Scans the chat window `times` times; the registrations of all scans.
  std::vector<Registered> scan(const sim::QqChat& chat, int times = 1) {
    std::vector<Registered> got;
    run([&](core::Runtime& rt, store::RecordStore&) {
      ScanState state;
      NiceMock<MockSaving> saving;
      auto registrar = [&](const core::TWinInfo&, const std::shared_ptr<platform::IAccObject>&,
                           const platform::AccVariant&, const std::string& file, const std::string& action,
                           int isXuchuan) {
        // This registrar stands in for AddRevArray, which the save-stage tests hand the same flag,
        // so it has to raise HasFile itself. It puts nothing into WtFile.
        state.HasFile = true;
        got.push_back({file, action, isXuchuan});
      };
      ChatWindowScan scanner(rt, rt.GCF, state, registrar, saving);
      for (int i = 0; i < times; ++i) scanner.WaitRevFile(core::GetWinInfo(rt, chat.handle()));
      ignoreKeys = rt.NotHasFileList.snapshot();
    });
    return got;
  }

  // Keys of the no-offer list as the last scan() left them; the next call replaces them, so a loop
  // over cases has to check them first.
  std::vector<std::string> ignoreKeys;
};

// Entries of allowExt carry no dot and match without regard to case: pdf accepts report.PDF. An
// empty entry admits names that have no extension, such as README, and a filter that is on with an
// empty list still accepts report.PDF.
struct WalkCase {
  const char* what;
  AccNodePtr tree;
  std::vector<Registered> expected;
  bool filter = false;
  std::vector<std::string> allowExt;
};

AccNodePtr saveAs() {
  return button("另存为");
}

// Each row is compared as a whole list, so an offer too many, one missing or a wrong order fails
// it. In the row for d.txt, 另存为 comes before 继续接收 in the same offer: the walk registers the first
// and leaves that level, which gives one entry with isXuchuan 0, where 继续接收 alone, as for b.zip,
// gives 1.
TEST_F(WalkTest, RegistersExactlyTheOffersThatTheRulesAccept) {
  const std::vector<WalkCase> cases = {
      {"a new offer", group({offer("a.txt", {saveAs()})}), {{"a.txt", "另存为", 0}}},
      {"a resumed transfer", group({offer("b.zip", {button("继续接收")})}), {{"b.zip", "继续接收", 1}}},
      {"an action shown as static text",
       group({offer("c.txt", {button("另存为", {}, kRoleStaticText)})}),
       {{"c.txt", "另存为", 0}}},
      {"two offers of one panel",
       group({offer("a.txt", {saveAs()}), offer("b.txt", {saveAs()})}),
       {{"a.txt", "另存为", 0}, {"b.txt", "另存为", 0}}},
      {"the first action ends the offer's level",
       group({offer("d.txt", {saveAs(), button("继续接收")})}),
       {{"d.txt", "另存为", 0}}},
      {"actions as simple elements of the list item",
       group({offer("e.txt", {sim::accElement("另存为", platform::acc::kRolePushButton, {1, 2, 3, 4})})}),
       {{"e.txt", "另存为", 0}}},
      {"report.PDF with pdf allowed",
       group({offer("report.PDF", {saveAs()})}),
       {{"report.PDF", "另存为", 0}},
       true,
       {"pdf"}},
      {"report.PDF with only doc allowed", group({offer("report.PDF", {saveAs()})}), {}, true, {"doc"}},
      {"report.PDF with the filter on and nothing listed",
       group({offer("report.PDF", {saveAs()})}),
       {{"report.PDF", "另存为", 0}},
       true,
       {}},
      {"a name without a dot under a filter", group({offer("README", {saveAs()})}), {}, true, {"pdf"}},
      {"a name without a dot with an empty entry allowed",
       group({offer("README", {saveAs()})}),
       {{"README", "另存为", 0}},
       true,
       {"pdf", ""}},
      {"另存为 outside a list item", group({group({saveAs()})}), {}},
      {"取消 keeps the walk out of the unnamed node after it",
       group({offer("f.txt", {button("取消"), group({saveAs()})})}),
       {}},
      {"another button lets the walk into the unnamed node after it",
       group({offer("f.txt", {button("打开"), group({saveAs()})})}),
       {{"f.txt", "另存为", 0}}},
      {"a stop marker ends its level",
       group({node("AllianceName", kRoleText), offer("g.txt", {saveAs()})}),
       {}},
      {"after a stop marker unnamed nodes above are skipped",
       group({group({node("QQ FIND 群", kRoleText)}), group({offer("h.txt", {saveAs()})})}),
       {}},
      {"a named node after a stop marker lets the walk go on",
       group({group({node("创建于 2015-01-01", kRoleText)}), node("panel", kRoleGrouping),
              group({offer("i.txt", {saveAs()})})}),
       {{"i.txt", "另存为", 0}}},
      {"history, the history tab, search boxes and links are not entered",
       group({history(3), node("消息记录", platform::acc::kRolePageTab, {offer("j.txt", {saveAs()})}),
              node("搜索框", kRoleGrouping, {offer("k.txt", {saveAs()})}),
              node("http://x", kRoleLink, {offer("l.txt", {saveAs()})})}),
       {}},
      {"a list item whose name holds 搜索 is an offer",
       group({offer("搜索结果.txt", {saveAs()})}),
       {{"搜索结果.txt", "另存为", 0}}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both filter fields are set for each row, since a filter left by one row would decide the
    // next.
    gcf.iAllowExt = c.filter;
    gcf.AllowExt = c.allowExt;
    EXPECT_EQ(scan(openChat("Alice", c.tree)), c.expected);
  }
}

// The registrar's exception has to be caught close to the offer that caused it: if it left the
// walk, b.txt, which comes later in the same panel, would not be reached.
TEST_F(WalkTest, FailingRegistrationIsLoggedAndTheWalkGoesOn) {
  sim::QqChat& chat = openChat("Alice", group({offer("a.txt", {saveAs()}), offer("b.txt", {saveAs()})}));
  std::vector<std::string> registered;
  run([&](core::Runtime& rt, store::RecordStore&) {
    ScanState state;
    NiceMock<MockSaving> saving;
    auto registrar = [&](const core::TWinInfo&, const std::shared_ptr<platform::IAccObject>&,
                         const platform::AccVariant&, const std::string& file, const std::string&, int) {
      if (file == "a.txt") throw store::StoreError("execute: table RevFile has no column named Name", 1);
      registered.push_back(file);
    };
    ChatWindowScan(rt, rt.GCF, state, registrar, saving).WaitRevFile(core::GetWinInfo(rt, chat.handle()));
  });
  EXPECT_EQ(registered, std::vector<std::string>{"b.txt"});
  const auto lines = panes.channel(0);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.rfind("GetChildTree Error iGetNext 可能数据库访问错误:", 0) == 0;
                          }),
            1);
  // The database's own words, not the thread's last system error.
  EXPECT_TRUE(panes.logged(
      0, "GetChildTree Error iGetNext 可能数据库访问错误:execute: table RevFile has no column named Name"));
  EXPECT_TRUE(panes.logged(0, "WaitRevFile:END"));
}

TEST_F(WalkTest, RejectedExtensionIsReportedOnChannelTwo) {
  gcf.iAllowExt = true;
  gcf.AllowExt = {"doc"};
  scan(openChat("Alice", group({offer("report.PDF", {saveAs()})})));
  EXPECT_TRUE(panes.logged(2, "  PDF不在可接受后缀列!"));
}

TEST_F(WalkTest, LongHistoryCostsNoAccessibilityCalls) {
  sim::QqChat& small = openChat("Alice", chatWindow({offer("a.txt", {saveAs()})}, 0));
  sim::QqChat& large = openChat("Bob", chatWindow({offer("a.txt", {saveAs()})}, 20000));
  auto& acc = desk().simAccessibility();
  // The counter keeps growing, so each cost is a difference, taken once both windows are open.
  // With 10 before, 60 after the small scan and 110 after the large one, smallCost is 50 and
  // largeCost is 110 - 10 - 50 = 50.
  const std::uint64_t before = acc.callCount();
  EXPECT_EQ(scan(small).size(), 1u);
  const std::uint64_t smallCost = acc.callCount() - before;
  EXPECT_EQ(scan(large).size(), 1u);
  const std::uint64_t largeCost = acc.callCount() - before - smallCost;
  // Equal costs show that the 20000 history entries add no calls. The bound below is needed as
  // well, since two equally dear scans would pass this check, and the sizes above rule out a walk
  // that is cheap because it found nothing.
  EXPECT_EQ(largeCost, smallCost);
  EXPECT_LT(smallCost, 100u);
}

struct NoOfferCase {
  const char* what;
  std::int32_t width;
  bool resizedDuringScan;
  AccNodePtr tree;
  bool listed;
};

// The width has to lie strictly between 400 and the screen's 1920: 401 is listed, 400 and 1920 are
// not. The rows at 640 are inside that range, so what keeps them out is the resize, the file panel
// or the empty client object, each tried alone.
TEST_F(WalkTest, NoOfferListTakesOnlySteadyWindowsWithoutFilePanel) {
  const auto plain = [] { return group({node("聊天", kRoleText)}); };
  const std::vector<NoOfferCase> cases = {
      {"401 wide", 401, false, plain(), true},
      {"400 wide", 400, false, plain(), false},
      {"as wide as the screen", 1920, false, plain(), false},
      {"resized during the scan", 640, true, plain(), false},
      {"with a file panel", 640, false, group({node("传送文件", platform::acc::kRolePageTab)}), false},
      {"with an empty client object", 640, false, nullptr, false},
  };
  for (const NoOfferCase& c : cases) {
    SCOPED_TRACE(c.what);
    sim::ChatSpec setup = chatSpec("Alice", c.width);
    setup.tree = given(c.tree);
    // The window grows after its first accessibility call, so its width changes while the walk is
    // running. Such a window is scanned once, because a second scan would find it steady at the
    // new width and could list it.
    if (c.resizedDuringScan) setup.widenAfterAccCalls = 1;
    sim::QqChat& chat = openChat(setup);
    // A steady window is scanned twice: its key goes in once.
    scan(chat, c.resizedDuringScan ? 1 : 2);
    // The key is the handle's digits followed directly by the width's: handle 12 at 401 wide gives
    // 12401.
    const std::vector<std::string> expected =
        c.listed ? std::vector<std::string>{std::to_string(chat.handle()) + std::to_string(c.width)}
                 : std::vector<std::string>{};
    EXPECT_EQ(ignoreKeys, expected);
  }
}

// A client object that is there but has no children is logged as zero nodes and leads to a line
// about the accessibility runtime on channel 2; of that line just the prefix is fixed here.
TEST_F(WalkTest, EmptyClientObjectChecksTheAccessibilityRuntime) {
  sim::QqChat& chat = openChat("Alice", nullptr);
  scan(chat);
  EXPECT_TRUE(panes.logged(0, "  RevFile:GetChildTree NUM :0"));
  const auto acc = panes.channel(2);
  EXPECT_TRUE(
      std::any_of(acc.begin(), acc.end(), [](const std::string& l) { return l.rfind("Acc ver:", 0) == 0; }));
  EXPECT_TRUE(panes.logged(0, "WaitRevFile:END"));
}

// Here there is no accessible object at all, so there is no tree to walk, yet at 700 wide the
// window is listed. That differs from an empty client object, which keeps a window off the list.
TEST_F(WalkTest, WindowWithoutAccessibleObjectStillGetsTheNoOfferCheck) {
  sim::ChatTreeOptions none;
  none.kind = sim::ChatTree::None;
  sim::QqChat& chat = openChat("Alice", none, 700);
  scan(chat);
  const auto lines = panes.channel(0);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("  SniffFile:lRet Error :", 0) == 0; }));
  EXPECT_EQ(ignoreKeys, std::vector<std::string>{std::to_string(chat.handle()) + "700"});
}

TEST_F(WalkTest, WindowGoneDuringTheWalkEndsTheScanWithoutSaving) {
  sim::ChatSpec setup = chatSpec("Alice");
  setup.tree = given(group({offer("a.txt", {saveAs()})}));
  setup.vanishAfterAccCalls = 1;
  sim::QqChat& chat = openChat(setup);
  EXPECT_TRUE(scan(chat).empty());
  const auto lines = panes.channel(0);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("  SniffFile:GetChildTree Error:", 0) == 0;
  }));
  // The END line comes even after a failed registration, so its absence shows that this scan left
  // early. The empty key list shows that a vanished window is not remembered as one without
  // offers.
  EXPECT_FALSE(panes.logged(0, "WaitRevFile:END"));
  EXPECT_TRUE(ignoreKeys.empty());
}

}  // namespace
}  // namespace fetchora::engine::testing
