// Closing a QQ dialog: the posted close is given its time before any real
// click, since a click that lands after the dialog went reaches the chat
// window beneath it.
#include <gtest/gtest.h>

#include "engine/dialog_input.h"
#include "platform/sim/qq_world.h"
#include "tests/support/sim_fixture.h"

namespace fetchora::engine {
namespace {

struct CloseCase {
  const char* label;
  sim::OfferSpec::Dialog dialog;
  int realClicks;
};
void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.label;
}

class DialogCloseTest : public testing::SimFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DialogCloseTest, OnlyADialogThatIgnoresThePostedCloseGetsARealClick) {
  sim::QqWorld world(desk());
  world.startClient("10001");
  sim::ChatSpec setup;
  setup.id = "alice";
  setup.account = "10001";
  setup.title = "Alice";
  sim::QqChat& chat = world.openChat(setup);
  sim::OfferSpec offer;
  offer.name = "a.txt";
  offer.dialog = GetParam().dialog;
  chat.clickOffer(chat.offer(offer));
  bool gone = false;
  runUi([&](core::Runtime& rt) {
    core::Delay(rt, 1000);
    const platform::Hwnd dialog =
        rt.os.windows().findWindowEx(0, 0, std::string("#32770"), std::string("另存为"));
    ASSERT_NE(dialog, 0u);
    CloseDialog(rt, dialog);
    core::Delay(rt, 100);
    gone = !rt.os.windows().isWindow(dialog);
  });
  EXPECT_TRUE(gone);
  EXPECT_EQ(desk().simInput().clickCount(), GetParam().realClicks);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogCloseTest,
                         ::testing::Values(CloseCase{"takes the posted close", sim::OfferSpec::Dialog::Normal,
                                                     0},
                                           CloseCase{"ignores it", sim::OfferSpec::Dialog::IgnoresClose, 1}));

}  // namespace
}  // namespace fetchora::engine
