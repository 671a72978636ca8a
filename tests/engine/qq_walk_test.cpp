// The walk over the trees that QQ's chat windows show, in the variants QQ
// versions differ by.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/window_snapshot.h"
#include "engine/chat_window_scan.h"
#include "engine_fixture.h"
#include "mock_saving.h"
#include "platform/sim/qq_world.h"

namespace fetchora::engine::testing {
namespace {

using ::testing::NiceMock;

// One shape of the chat tree: variant changes default tree options, and found holds the names the
// walk must report, in walk order. An empty list means the walk reports neither offer.
struct TreeCase {
  const char* what;
  std::function<void(sim::ChatTreeOptions&)> variant;
  std::vector<std::string> found;
};

class QqWalkTest : public EngineFixture {
 protected:
  QqWalkTest() : qq(desk()) { qq.startClient("10001"); }

  // Opens a chat with the varied tree, puts two offers in it and runs one scan. Only the file name
  // of each callback is kept, so the result shows what the walk reported and in which order.
  std::vector<std::string> offersFound(const TreeCase& c) {
    sim::ChatSpec setup;
    // The case label doubles as the chat id, because the chats of earlier cases stay in the same
    // world while the loop goes on.
    setup.id = c.what;
    setup.account = "10001";
    setup.title = "Alice";
    // The variant must be applied before openChat, which receives the finished setup.
    c.variant(setup.tree);
    sim::QqChat& chat = qq.openChat(setup);
    chat.offer({.name = "a.txt"});
    chat.offer({.name = "b.pdf"});
    std::vector<std::string> found;
    run([&](core::Runtime& rt, store::RecordStore&) {
      ScanState state;
      NiceMock<MockSaving> saving;
      ChatWindowScan scanner(
          rt, rt.GCF, state,
          [&](const core::TWinInfo&, const std::shared_ptr<platform::IAccObject>&,
              const platform::AccVariant&, const std::string& file, const std::string&,
              int) { found.push_back(file); },
          saving);
      // The scan gets the handle of this case's chat, so offers of chats opened by earlier cases
      // are not what it is asked for.
      scanner.WaitRevFile(core::GetWinInfo(rt, chat.handle()));
    });
    return found;
  }

  sim::QqWorld qq;
};

TEST_F(QqWalkTest, FindsTheOffersInEveryTreeVariant) {
  const std::vector<std::string> both{"a.txt", "b.pdf"};
  const std::vector<TreeCase> cases = {
      {"standard", [](sim::ChatTreeOptions&) {}, both},
      {"long history", [](sim::ChatTreeOptions& o) { o.historyNodes = 2000; }, both},
      {"actions as static text", [](sim::ChatTreeOptions& o) { o.actionRole = 41; }, both},
      {"actions as objects", [](sim::ChatTreeOptions& o) { o.actionsAsObjects = true; }, both},
      {"no enumerators", [](sim::ChatTreeOptions& o) { o.enumerators = false; }, both},
      {"without tabs", [](sim::ChatTreeOptions& o) { o.tabs = false; }, both},
      {"stop marker before the panel",
       [](sim::ChatTreeOptions& o) { o.markersBeforePanel = {"AllianceName"}; },
       {}},
      {"stop marker in the list", [](sim::ChatTreeOptions& o) { o.markersInList = {"QQ FIND"}; }, {}},
      {"offers with a text role", [](sim::ChatTreeOptions& o) { o.textRoleOnOffers = true; }, {}},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(offersFound(c), c.found);
  }
}

}  // namespace
}  // namespace fetchora::engine::testing
