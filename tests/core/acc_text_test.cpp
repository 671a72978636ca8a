/*
 * Checks how accessibility results become display text, then how a server module is registered and
 * how the runtime version is logged. Tests set the outcome fields of a Node, pass it with the
 * desk's accessibility service to the text functions, and compare whole strings. The module test
 * instead registers factories on the desk, and a Runtime built on that desk loads modules by name.
 * Both the node and the module are fakes holding plain state, so an expected text or count follows
 * directly from what the test set.
 */
#include "core/acc_text.h"

#include <gtest/gtest.h>

#include "platform/codes.h"
#include "tests/support/sim_fixture.h"

namespace fetchora::core {
namespace {

using namespace platform;

// A node whose name and role calls answer as told.
class Node : public IAccObject {
 public:
  HResult nameResult = hr::kOk;
  std::string name;
  HResult roleResult = hr::kOk;
  // A role is a variant because a node may answer with an integer or with a string, and the role
  // test sets both.
  AccVariant roleValue = AccVariant::integer(43);

  HResult childCount(std::int32_t& out) override {
    out = 0;
    return hr::kOk;
  }
  HResult child(const AccVariant&, std::shared_ptr<IAccObject>& out) override { return hr::kFalse; }
  // The text is handed out even when the result is a failure, so a case shows that the result code
  // decides the outcome.
  HResult stringProperty(std::int32_t, const AccVariant&, std::string& out) override {
    out = name;
    return nameResult;
  }
  HResult role(const AccVariant&, AccVariant& out) override {
    out = roleValue;
    return roleResult;
  }
  HResult location(const AccVariant&, AccLocation&) override { return hr::kOk; }
  std::shared_ptr<IAccEnum> enumerator() override { return nullptr; }
};

class AccTextTest : public testing::SimFixture {};

// Only kOk passes the node's own text through. The other four codes give a fixed message, so a
// caller sees text in each of these cases and no exception.
TEST_F(AccTextTest, PropertyOutcomesBecomeTheFixedTexts) {
  struct Case {
    HResult result;
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {hr::kOk, "  a.txt ", "  a.txt "},  // returned unchanged, blanks and all
      {hr::kFalse, "", "Vide [FALSE]"},
      {hr::kMemberNotFound, "", "objet ne supporte pas cette propri?"},
      {hr::kInvalidArg, "", "Error Argument"},
      {hr::kFail, "", "Error inconnue"},
  };
  run([&] {
    for (const Case& c : cases) {
      auto node = std::make_shared<Node>();
      node->nameResult = c.result;
      node->name = c.name;
      EXPECT_EQ(GetAccNameText(desk().accessibility(), node, AccVariant::integer(0)), c.expected);
    }
  });
}

TEST_F(AccTextTest, RolesBecomeTheSystemsRoleNamesAndANonNumericRoleRaises) {
  run([&] {
    auto node = std::make_shared<Node>();
    node->roleValue = AccVariant::integer(acc::kRoleLink);
    EXPECT_EQ(GetAccRoleText(desk().accessibility(), node, AccVariant::integer(0)), "链接");
    node->roleValue = AccVariant::string("37");
    // A string holding digits counts as a role number, so "37" gives 37, while "button" below has
    // no number to give and raises.
    EXPECT_EQ(AccRoleNumber(node->roleValue), 37);
    node->roleValue = AccVariant::string("button");
    EXPECT_THROW(GetAccRoleText(desk().accessibility(), node, AccVariant::integer(0)), AccRoleError);
    // The node still holds "button", which raised a moment ago. Getting the fixed text now shows
    // that the result code is looked at before the role value is converted.
    node->roleResult = hr::kFalse;
    EXPECT_EQ(GetAccRoleText(desk().accessibility(), node, AccVariant::integer(0)), "Vide [FALSE]");
  });
}

class CountingModule : public IModule {
 public:
  CountingModule(bool hasEntry, int& calls, int& unloaded)
      : has_(hasEntry), calls_(calls), unloaded_(unloaded) {}
  // Destruction stands for unloading: the counter lives in the test, so it can still be read once
  // the module is gone.
  ~CountingModule() override { ++unloaded_; }
  bool hasEntry(const std::string& name) override { return has_ && name == "DllRegisterServer"; }
  bool call(const std::string& name) override {
    if (!hasEntry(name)) return false;
    ++calls_;
    return true;
  }
  bool callWithU32(const std::string&, std::uint32_t) override { return false; }

 private:
  bool has_;
  int& calls_;
  int& unloaded_;
};

// Three names are tried: one with the entry, one without it and one never registered. The entry
// runs once, and two modules are destroyed, because the missing name never produced one.
TEST_F(AccTextTest, RegisterDllServerCallsTheEntryAndAlwaysUnloads) {
  int calls = 0;
  int unloaded = 0;
  desk().registerModule("withentry.dll",
                        [&] { return std::make_unique<CountingModule>(true, calls, unloaded); });
  desk().registerModule("noentry.dll",
                        [&] { return std::make_unique<CountingModule>(false, calls, unloaded); });
  run([&] {
    Runtime rt(desk());
    EXPECT_TRUE(RegisterDllServer(rt, "withentry.dll"));
    EXPECT_FALSE(RegisterDllServer(rt, "noentry.dll"));
    EXPECT_FALSE(RegisterDllServer(rt, "missing.dll"));
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(unloaded, 2);
}

TEST_F(AccTextTest, CheckAccVersionWritesTheRuntimeVersionOnChannelTwo) {
  run([&] {
    Runtime rt(desk());
    struct Panes : ILogPanes {
      std::vector<std::string> lines;
      void appendLine(int channel, const std::string& text) override {
        if (channel == 2) lines.push_back(text);
      }
    } panes;
    rt.log.attach(&panes);
    CheckAccVersion(rt);
    // An assertion rather than an expectation, since it leaves the lambda before lines[0] would
    // index an empty vector.
    ASSERT_FALSE(panes.lines.empty());
    EXPECT_EQ(panes.lines[0].rfind("Acc ver:", 0), 0u);
    EXPECT_NE(panes.lines[0].find(" build : "), std::string::npos);
  });
}

}  // namespace
}  // namespace fetchora::core
