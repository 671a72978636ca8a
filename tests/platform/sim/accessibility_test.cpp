/*
 * Checks that the simulated accessibility objects answer with the result codes, child ids and
 * screen positions callers expect. The fixture opens a window whose behaviour supplies a small
 * fixed tree, and each test fetches the root through objectFromWindow, as a client would. One test
 * walks the tree while the window lives; the other keeps the root past the window's closing.
 */
#include <gtest/gtest.h>

#include "platform/codes.h"
#include "tests/support/sim_fixture.h"

namespace fetchora::sim {
namespace {

namespace hr = platform::hr;
using fetchora::testing::SimFixture;
using platform::AccVariant;

// A window whose client object has one full object and one simple element.
class TreeWindow : public WindowBehaviour {
 public:
  AccessibleClient accessible(Hwnd) override {
    // Rectangles are left, top, right, bottom, measured from the window's corner. By position the
    // list is child 1 and the nameless element is child 2.
    auto root =
        accObject("root", 10, {0, 0, 400, 300},
                  {accObject("list", 33, {10, 20, 200, 120}, {accElement("另存为", 43, {30, 40, 90, 60})}),
                   accElement(std::nullopt, 41, {5, 5, 50, 15})});
    // Replaces the numeric role of child 2 with a text, so that a role query can be seen to return
    // a string variant.
    root->children[1]->role = AccVariant::string("text");
    return {true, root};
  }
};

class AccessibilityTest : public SimFixture {
 protected:
  AccessibilityTest() {
    SimWindow w;
    w.className = "TXGuiFoundation";
    // The window's corner at 100, 50 is the offset behind the screen positions expected below.
    w.rect = {100, 50, 500, 350};
    w.behaviour = std::make_shared<TreeWindow>();
    window = desk().simWindows().open(std::move(w), false);
  }
  Hwnd window = 0;
};

TEST_F(AccessibilityTest, ObjectsAnswerLikeIAccessible) {
  std::shared_ptr<platform::IAccObject> root;
  ASSERT_EQ(desk().accessibility().objectFromWindow(window, platform::acc::kObjIdClient, root), hr::kOk);
  std::shared_ptr<platform::IAccObject> child;
  EXPECT_EQ(root->child(AccVariant::integer(1), child), hr::kOk);
  ASSERT_NE(child, nullptr);
  // The variable still holds the list from the call above, so the null check that follows shows
  // that the output is cleared.
  EXPECT_EQ(root->child(AccVariant::integer(2), child), hr::kFalse);  // a simple element has no object
  EXPECT_EQ(child, nullptr);
  // The root has two children, so 3 is the first id out of range.
  EXPECT_EQ(root->child(AccVariant::integer(3), child), hr::kInvalidArg);

  std::string text;
  EXPECT_EQ(root->name(AccVariant::integer(2), text), hr::kFalse);  // no name
  EXPECT_EQ(root->stringProperty(platform::accprop::kDefaultAction, AccVariant::integer(0), text),
            hr::kMemberNotFound);
  AccVariant role;
  EXPECT_EQ(root->role(AccVariant::integer(2), role), hr::kOk);
  EXPECT_EQ(role.type, AccVariant::Type::String);

  // The enumerator gives full objects as dispatches and simple elements as ids.
  auto e = root->enumerator();
  ASSERT_NE(e, nullptr);
  AccVariant first, second, third;
  EXPECT_EQ(e->next(first), hr::kOk);
  EXPECT_EQ(e->next(second), hr::kOk);
  // The end of the enumeration is reported as kFalse, not as an error code.
  EXPECT_EQ(e->next(third), hr::kFalse);
  EXPECT_EQ(first.type, AccVariant::Type::Dispatch);
  EXPECT_TRUE(second.isInt() && second.i == 2);

  // Locations are on the screen and follow the window.
  std::shared_ptr<platform::IAccObject> list;
  root->child(AccVariant::integer(1), list);
  platform::AccLocation loc;
  list->location(AccVariant::integer(1), loc);
  // The item's left and top are 100 + 30 and 50 + 40; its width and height are 90 - 30 and 60 -
  // 40.
  EXPECT_EQ((std::vector<int>{loc.left, loc.top, loc.width, loc.height}),
            (std::vector<int>{130, 90, 60, 20}));
  // With the window at 0, 0 the same list object must report 0 + 30, so a position is worked out
  // at each query rather than fixed when the object was fetched.
  desk().windows().moveWindow(window, {0, 0, 400, 300});
  list->location(AccVariant::integer(1), loc);
  EXPECT_EQ(loc.left, 30);

  // The counter is compared with its earlier value because the calls above have already raised it;
  // one query adds exactly one.
  const auto before = desk().simAccessibility().callCount();
  std::int32_t count = 0;
  root->childCount(count);
  EXPECT_EQ(desk().simAccessibility().callCount(), before + 1);
}

TEST_F(AccessibilityTest, ObjectsOfAClosedWindowAreDisconnected) {
  std::shared_ptr<platform::IAccObject> root;
  ASSERT_EQ(desk().accessibility().objectFromWindow(window, platform::acc::kObjIdClient, root), hr::kOk);
  // The root was fetched while the window was open. Holding the pointer keeps the object alive but
  // not connected, so its calls must fail with a result code.
  desk().simWindows().close(window);
  std::int32_t n = 0;
  std::string name;
  EXPECT_EQ(root->childCount(n), hr::kRpcDisconnected);
  EXPECT_EQ(root->name(AccVariant::integer(0), name), hr::kRpcDisconnected);
  EXPECT_NE(desk().accessibility().objectFromWindow(window, platform::acc::kObjIdClient, root), hr::kOk);
}

}  // namespace
}  // namespace fetchora::sim
