/*
 * Runs HasAccItem against accessibility trees of simulated chat windows. Each parameterised case
 * carries a function that builds a tree, which the test installs as the chat's whole client tree
 * before it searches inside runProgram and compares the answer with the expected one. The window
 * tests below cover windows that yield nothing to search and a tree whose role cannot be read as a
 * number.
 */
#include "core/acc_item_search.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/acc_text.h"
#include "platform/codes.h"
#include "reply_fixture.h"

namespace fetchora::replies::testing {
namespace {

using namespace platform::acc;
using sim::accElement;
using sim::AccNodePtr;
using sim::accObject;

constexpr std::int32_t kRoleClient = 10;
constexpr std::int32_t kRoleList = 33;
constexpr platform::Rect kBox{0, 0, 10, 10};

AccNodePtr Client(std::vector<AccNodePtr> children) {
  return accObject("Alice", kRoleClient, kBox, std::move(children));
}
AccNodePtr List(std::vector<AccNodePtr> children) {
  return accObject("列表", kRoleList, kBox, std::move(children));
}
AccNodePtr Item(const std::string& name, std::vector<AccNodePtr> children = {}) {
  return accObject(name, kRoleListItem, kBox, std::move(children));
}
AccNodePtr Text(const std::string& name) {
  return accElement(name, kRoleStaticText, kBox);
}

struct SearchCase {
  const char* label;
  std::function<AccNodePtr()> tree;
  const char* name;
  bool found;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the label instead of the
// bytes of the struct.
void PrintTo(const SearchCase& c, std::ostream* os) {
  *os << c.label;
}

class AccItemSearchTest : public ReplyFixture, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(AccItemSearchTest, FindsNamesOnlyWithinListItemsOutsideTheHistory) {
  const SearchCase& c = GetParam();
  sim::ChatTreeOptions tree;
  tree.kind = sim::ChatTree::Given;
  tree.given = c.tree();
  sim::QqChat& chat = openChat("Alice", tree);
  // Starting from the opposite of the expected answer makes the test fail if the program body
  // never gets to assign it.
  bool found = !c.found;
  runProgram([&](core::Runtime& rt) { found = HasAccItem(rt, chat.handle(), c.name); });
  EXPECT_EQ(found, c.found);
}

// The names fix the matching rule: "REPORT.pdf" finds " report.PDF ", so case and surrounding
// spaces do not count, while "a.tx" does not find "a.txt", so a prefix is not enough.
INSTANTIATE_TEST_SUITE_P(
    Trees, AccItemSearchTest,
    ::testing::Values(
        SearchCase{"OfferInTheTransferList",
                   [] {
                     return Client({List({Item("b.txt"), Item("a.txt")})});
                   },
                   "a.txt", true},
        SearchCase{"IgnoringAsciiCase", [] { return Client({List({Item(" report.PDF ")})}); }, "REPORT.pdf",
                   true},
        SearchCase{"OtherName", [] { return Client({List({Item("a.txt")})}); }, "a.tx", false},
        SearchCase{
            "CancelOfATransfer",
            [] { return Client({List({Item("a.txt", {accElement("取消", kRolePushButton, kBox)})})}); },
            "取消", true},
        SearchCase{"OnlyInTheMessageHistory",
                   [] { return Client({accObject("MsgView", kRoleList, kBox, {Item("a.txt")})}); }, "a.txt",
                   false},
        SearchCase{"UnderASearchNode",
                   [] { return Client({accObject("搜索联系人", kRoleList, kBox, {Item("a.txt")})}); },
                   "a.txt", false},
        SearchCase{"OutsideAnyListItem", [] { return Client({List({Text("a.txt")})}); }, "a.txt", false},
        SearchCase{"LaterSiblingOfAListItem",
                   [] {
                     // The text node is no list item itself. It counts because a list item came
                     // before it on the same level; the same node without one is not found in
                     // OutsideAnyListItem.
                     return Client({List({Item("x"), Text("a.txt")})});
                   },
                   "a.txt", true},
        SearchCase{"AfterALinkOnTheSameLevel",
                   [] {
                     // The item after the link would match by itself, yet the expected answer is
                     // false: a link keeps what follows it on its level from being found.
                     return Client({List({accElement("打开", kRoleLink, kBox), Item("a.txt")})});
                   },
                   "a.txt", false},
        SearchCase{"UnnamedNodesAreStillEntered",
                   [] { return Client({accObject(std::nullopt, kRoleList, kBox, {Item("a.txt")})}); },
                   "a.txt", true}),
    [](const auto& info) { return std::string(info.param.label); });

class AccItemWindowTest : public ReplyFixture {};

TEST_F(AccItemWindowTest, AClosedWindowOrOneWithoutAnObjectListsNothing) {
  sim::OfferSpec offer;
  offer.name = "a.txt";
  sim::QqChat& closed = openChat("Alice");
  closed.offer(offer);
  sim::QqChat& plain = openChat("Bob");
  plain.offer(offer);
  sim::ChatTreeOptions none;
  none.kind = sim::ChatTree::None;
  sim::QqChat& silent = openChat("Carol", none);
  silent.offer(offer);
  closed.close();
  // Starts true so that a body that never ran cannot pass for an empty result.
  bool any = true;
  runProgram([&](core::Runtime& rt) {
    // A client object without children.
    desk().simWindows().table().find(plain.handle())->behaviour = std::make_shared<sim::PassiveWindow>();
    // The operands short-circuit, so all three windows are searched exactly when the first two
    // answer false, as a passing run requires.
    any = HasAccItem(rt, closed.handle(), "a.txt") || HasAccItem(rt, plain.handle(), "a.txt") ||
          HasAccItem(rt, silent.handle(), "a.txt");
  });
  EXPECT_FALSE(any);
}

TEST_F(AccItemWindowTest, ARoleThatIsNoNumberIsAnError) {
  sim::ChatTreeOptions tree;
  tree.textRoleOnOffers = true;
  sim::QqChat& chat = openChat("Alice", tree);
  sim::OfferSpec offer;
  offer.name = "a.txt";
  chat.offer(offer);
  bool threw = false;
  runProgram([&](core::Runtime& rt) {
    // The exception is caught inside the program body and carried out as a flag, so the expected
    // error does not leave the simulated program.
    try {
      HasAccItem(rt, chat.handle(), "a.txt");
    } catch (const core::AccRoleError&) {
      threw = true;
    }
  });
  EXPECT_TRUE(threw);
}

}  // namespace
}  // namespace fetchora::replies::testing
