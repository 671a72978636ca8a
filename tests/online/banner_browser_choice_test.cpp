/*
 * Checks how ChoosingBannerBrowser routes the banner page between the fetching browser it is built
 * around and a candidate put on trial. Two RecordingBrowser fakes stand behind it and note the
 * calls that reach them. The tests follow the order beginTrial, navigate, settle, and then look at
 * which fake was given the address and which one answers queries.
 */
#include "online/banner_browser_choice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fetchora::online::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct RecordingBrowser : IBannerBrowser {
  explicit RecordingBrowser(std::string name) : body(std::move(name)) {}
  void navigate(const std::string& url) override { navigations.push_back(url); }
  void fitBody() override { ++fits; }
  std::string bodyOuterHtml() override { return body; }
  // The body doubles as the cookie value, so one constructor name shows who answered either query:
  // "control" gives "of=control".
  std::string cookie() override { return "of=" + body; }
  void clearScratchList() override {}

  std::string body;
  int fits = 0;
  std::vector<std::string> navigations;
};

TEST(ChoosingBannerBrowserTest, TheTrialsOutcomePicksTheBrowserThatGetsThePage) {
  enum class Trial { None, Works, Fails };
  struct Case {
    Trial trial;
    const char* answering;
  } cases[] = {{Trial::None, "fetching"}, {Trial::Works, "control"}, {Trial::Fails, "fetching"}};
  for (const Case& c : cases) {
    RecordingBrowser fetching("fetching"), control("control");
    ChoosingBannerBrowser choice(fetching);
    if (c.trial != Trial::None) choice.beginTrial(control);
    // While a trial is open this address waits for settle; without one it has to reach the
    // fetching browser with no further call.
    choice.navigate("http://a/Fetchora.htm");
    if (c.trial != Trial::None) choice.settle(c.trial == Trial::Works);
    choice.fitBody();
    // Only a working trial selects the control; no trial and a failed one both leave the fetching
    // browser in use.
    RecordingBrowser& chosen = c.trial == Trial::Works ? control : fetching;
    RecordingBrowser& other = c.trial == Trial::Works ? fetching : control;
    EXPECT_THAT(chosen.navigations, ElementsAre("http://a/Fetchora.htm")) << c.answering;
    EXPECT_THAT(other.navigations, IsEmpty()) << c.answering;
    EXPECT_EQ(chosen.fits, 1) << c.answering;
    EXPECT_EQ(choice.bodyOuterHtml(), c.answering);
    EXPECT_EQ(choice.cookie(), std::string("of=") + c.answering);
    // Later navigations (the built-in page) go the same way.
    choice.navigate("file:///C:/EdtLog.dat");
    EXPECT_EQ(chosen.navigations.back(), "file:///C:/EdtLog.dat") << c.answering;
    EXPECT_THAT(other.navigations, IsEmpty()) << c.answering;
  }
}

TEST(ChoosingBannerBrowserTest, NavigationsWaitForTheTrialAndOnlyTheLastGoesOn) {
  RecordingBrowser fetching("fetching"), control("control");
  ChoosingBannerBrowser choice(fetching);
  choice.beginTrial(control);
  EXPECT_TRUE(choice.trying());
  choice.navigate("http://a/1");
  choice.navigate("http://a/2");
  // Neither browser may load anything before the outcome is known, or the page could go to the one
  // that loses.
  EXPECT_THAT(fetching.navigations, IsEmpty());
  EXPECT_THAT(control.navigations, IsEmpty());
  choice.settle(true);
  EXPECT_TRUE(choice.usesCandidate());
  // The second address replaced the first while both waited.
  EXPECT_THAT(control.navigations, ElementsAre("http://a/2"));
  // A second outcome changes nothing.
  choice.settle(false);
  EXPECT_TRUE(choice.usesCandidate());
  // The late failure must not replay the held address into the fetching browser either.
  EXPECT_THAT(fetching.navigations, IsEmpty());
}

// With no address held back, settle only ends the trial; the browser it falls back to must not be
// sent an empty address.
TEST(ChoosingBannerBrowserTest, ATrialWithoutNavigationNavigatesNothing) {
  RecordingBrowser fetching("fetching"), control("control");
  ChoosingBannerBrowser choice(fetching);
  choice.beginTrial(control);
  choice.settle(false);
  EXPECT_FALSE(choice.trying());
  EXPECT_FALSE(choice.usesCandidate());
  EXPECT_THAT(fetching.navigations, IsEmpty());
  EXPECT_THAT(control.navigations, IsEmpty());
}

}  // namespace
}  // namespace fetchora::online::testing
