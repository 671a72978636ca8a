#include "replies/acc_item_search.h"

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
void PrintTo(const SearchCase& c, std::ostream* os) {
  *os << c.label;
}

class AccItemSearchTest : public ReplyFixture, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(AccItemSearchTest, FindsNamesOnlyWithinListItemsOutsideTheHistory) {
  const SearchCase& c = GetParam();
  Chat chat = openChat("Alice");
  chat.window->tree = c.tree();
  bool found = !c.found;
  runProgram([&](core::Runtime& rt) { found = HasAccItem(rt, chat.hwnd, c.name); });
  EXPECT_EQ(found, c.found);
}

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
                     return Client({List({Item("x"), Text("a.txt")})});
                   },
                   "a.txt", true},
        SearchCase{"AfterALinkOnTheSameLevel",
                   [] {
                     return Client({List({accElement("打开", kRoleLink, kBox), Item("a.txt")})});
                   },
                   "a.txt", false},
        SearchCase{"UnnamedNodesAreStillEntered",
                   [] { return Client({accObject(std::nullopt, kRoleList, kBox, {Item("a.txt")})}); },
                   "a.txt", true}),
    [](const auto& info) { return std::string(info.param.label); });

class AccItemWindowTest : public ReplyFixture {};

TEST_F(AccItemWindowTest, AClosedWindowOrOneWithoutAnObjectListsNothing) {
  Chat closed = openChat("Alice");
  closed.window->transferring = {"a.txt"};
  Chat silent = openChat("Bob");
  silent.window->transferring = {"a.txt"};
  closeWindow(closed.hwnd);
  bool any = true;
  runProgram([&](core::Runtime& rt) {
    desk().simWindows().table().find(silent.hwnd)->behaviour = std::make_shared<sim::PassiveWindow>();
    any = HasAccItem(rt, closed.hwnd, "a.txt") || HasAccItem(rt, silent.hwnd, "a.txt");
  });
  EXPECT_FALSE(any);
}

TEST_F(AccItemWindowTest, ARoleThatIsNoNumberIsAnError) {
  Chat chat = openChat("Alice");
  auto odd = Item("a.txt");
  odd->role = platform::AccVariant::string("item");
  chat.window->tree = Client({List({odd})});
  bool threw = false;
  runProgram([&](core::Runtime& rt) {
    try {
      HasAccItem(rt, chat.hwnd, "a.txt");
    } catch (const core::AccRoleError&) {
      threw = true;
    }
  });
  EXPECT_TRUE(threw);
}

}  // namespace
}  // namespace fetchora::replies::testing
