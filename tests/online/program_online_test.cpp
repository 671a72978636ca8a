// The online services inside the whole program on the simulated desktop:
// the banner at start-up and the news pop-up's schedule.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "online/headless_popup.h"
#include "online/update_check.h"
#include "platform/sim/ansi_codec.h"
#include "signed_fixtures.h"
#include "tests/support/program_on_sim.h"

namespace fetchora::online::testing {
namespace {

using fetchora::testing::kSettingsFile;
using fetchora::testing::ProgramOnSim;

constexpr const char* kFallbackFile = "C:\\Users\\me\\AppData\\Roaming\\Morvane\\EdtLog.dat";
constexpr std::uint64_t kMinute = 60000;
constexpr const char* kPublisher = "3f9a1c0d5e7b2a4c6d8e0f1a3b5c7d9e2f4a6b8c0d1e3f5a7b9c2d4e6f8a0b1c";
const std::map<std::string, platform::HttpResponse> kNewerVersionSite = {
    {"http://web.test/Fetchora.htm?v=15.11.20", {200, "<body><b>WebMain</b></body>", "sid=7; VER=15.12.01"}},
    {"http://web.test/static/Fetchora/update/update.ini",
     {200, "[files]\r\nx.dll=http://web.test/x.dll", {}}}};

class ProgramOnlineTest : public ProgramOnSim {
 protected:
  void SetUp() override { boot({2015, 12, 1, 9, 0, 0, 0, 2}); }

  // The program's web server is http://web.test, serving `pages`; its
  // updates come from the publisher `publisher` names.
  void serveSite(std::map<std::string, platform::HttpResponse> pages,
                 const std::string& publisher = kPublisher) {
    desk().putFile(kSettingsFile,
                   "[SETTING]\r\nWebServer=http://web.test\r\nUpdatePublisher=" + publisher + "\r\n");
    desk().simHttp().setHandler([pages](const std::string& url) {
      sim::HttpAnswer a;
      auto it = pages.find(url);
      a.response = it != pages.end() ? it->second : platform::HttpResponse{404, "missing", {}};
      return a;
    });
  }
  // When each request for `url` was made.
  std::vector<std::uint64_t> requestTimes(const std::string& url) {
    std::vector<std::uint64_t> out;
    for (const auto& r : desk().simHttp().requests())
      if (r.url == url) out.push_back(r.at);
    return out;
  }
};

TEST_F(ProgramOnlineTest, OfflineTheStripShowsTheBuiltInBannerAndNothingIsAsked) {
  std::string shownAddress;
  ui(2000, [&](app::Program& p) { shownAddress = p.bannerBrowser()->address(); });
  runTo(3000);
  EXPECT_EQ(shownAddress, "file:///C:/Users/me/AppData/Roaming/Morvane/EdtLog.dat");
  const std::string page = sim::gbkToUtf8(desk().files().readFile(kFallbackFile));
  EXPECT_NE(page.find("WebSelf"), std::string::npos);
  EXPECT_THAT(requestTimes("http://fetchora.invalid/Fetchora.htm?v=15.11.20"), ::testing::SizeIs(1));
  EXPECT_TRUE(boxes("Fetchora").empty());

  // The pop-up's page cannot be fetched either: nothing slides in.
  bool shown = true;
  ui(30 * kMinute, [&](app::Program& p) {
    auto* window = dynamic_cast<HeadlessPopupWindow*>(p.popupWindow());
    shown = window && window->shown();
  });
  runTo(30 * kMinute + 1000);
  EXPECT_THAT(requestTimes("http://fetchora.invalid/Fetchora_Pop.htm"), ::testing::SizeIs(1));
  EXPECT_FALSE(shown);
  EXPECT_TRUE(desk().simDialogs().records().empty());
}

TEST_F(ProgramOnlineTest, AServedBannerWithANewerVersionStartsTheUpdate) {
  // The user agrees; the one file of the update cannot be downloaded.
  serveSite(kNewerVersionSite);
  bool visible = false, trayEnabled = false;
  ui(20000, [&](app::Program& p) {
    visible = p.main().visible();
    trayEnabled = p.main().trayEnabled();
  });
  runTo(21000);
  std::vector<std::string> texts;
  for (const auto& box : boxes("Fetchora")) texts.push_back(box.text);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), kAskUpdateText);
  EXPECT_THAT(texts, ::testing::Contains(kFileFailedText));
  EXPECT_THAT(requestTimes("http://web.test/x.dll"), ::testing::SizeIs(1));
  // The window went away for the update and came back after the failure.
  EXPECT_TRUE(visible);
  EXPECT_TRUE(trayEnabled);
  EXPECT_FALSE(desk().files().fileExists(kFallbackFile));
}

TEST_F(ProgramOnlineTest, TheUpdatesBoxesAreShownOnTheUiThread) {
  serveSite(kNewerVersionSite);
  std::vector<std::pair<std::string, platform::ThreadId>> shown;
  desk().simDialogs().setPolicy([&](const sim::DialogRequest& r) {
    // The user answers after the box came up: its window tells the thread.
    if (r.caption == "Fetchora") {
      const platform::Hwnd box = desk().windows().findWindow(std::nullopt, std::string("Fetchora"));
      shown.push_back({r.text, box ? desk().windows().windowThreadId(box) : 0});
    }
    return sim::DialogAnswer::of(sim::DialogAnswer::Kind::Ok);
  });
  platform::ThreadId uiThread = 0;
  ui(1000, [&](app::Program& p) { uiThread = p.runtime().os.threads().currentThreadId(); });
  runTo(21000);
  ASSERT_EQ(shown.size(), 4u);  // the question, the hint, the notice, the failure
  for (const auto& [text, thread] : shown) EXPECT_EQ(thread, uiThread) << text;
}

// While the update has hidden the window, the tray menu's commands do
// nothing; afterwards they work again.
TEST_F(ProgramOnlineTest, TheTrayIconIsDisabledUntilTheUpdateEnds) {
  serveSite(kNewerVersionSite);
  desk().simHttp().setHandler([](const std::string& url) {
    sim::HttpAnswer a;
    auto it = kNewerVersionSite.find(url);
    a.response = it != kNewerVersionSite.end() ? it->second : platform::HttpResponse{404, "missing", {}};
    if (url == "http://web.test/x.dll") a.latencyMs = 30000;
    return a;
  });
  bool visibleDuring = true, trayDuring = true, visibleAfter = false;
  ui(15000, [&](app::Program& p) {
    trayDuring = p.main().trayEnabled();
    p.main().ShowHidleExecute();
    visibleDuring = p.main().visible();
    p.main().ExitMenuClick();
  });
  runTo(20000);
  EXPECT_FALSE(trayDuring);
  EXPECT_FALSE(visibleDuring);
  ui(60000, [&](app::Program& p) { visibleAfter = p.main().visible() && p.main().trayEnabled(); });
  runTo(61000);
  EXPECT_FALSE(programEnded());
  EXPECT_TRUE(visibleAfter);
}

// A library that is not the one built with the program (a half-done update
// of an older program, a copy of another file) keeps every task from
// starting, and the user is told.
class LibraryAtStartTest : public ProgramOnlineTest {
 protected:
  // Starts the program, set to start a task, beside `library`; then clicks
  // the start button. How many tasks started.
  std::size_t tasksBeside(const std::string& library) {
    desk().putFile(kSettingsFile, "[SETTING]\r\nckAutoStart=1\r\n");
    desk().putFile("C:\\Program Files\\Fetchora\\daZurazo.dll", library);
    runTo(3000);
    if (taskStarts().empty()) {
      ui(4000, [](app::Program& p) { p.task().ActPlanExecute(); });
      runTo(5000);
    }
    return taskStarts().size();
  }
};

TEST_F(LibraryAtStartTest, TheLibraryOfTheProgramsOwnVersionStartsTheTask) {
  EXPECT_EQ(tasksBeside(ReleaseFile("daZurazo.dll", "15.11.20")), 1u);
  EXPECT_TRUE(boxes("Morvane软件").empty());
}

TEST_F(LibraryAtStartTest, ALibraryOfAnotherVersionStartsNoTask) {
  EXPECT_EQ(tasksBeside(ReleaseFile("daZurazo.dll", "15.12.01")), 0u);
  EXPECT_EQ(boxes("Morvane软件").size(), 2u);  // at the start, and at the click
}

TEST_F(LibraryAtStartTest, ACopyOfTheProgramAsTheLibraryStartsNoTask) {
  EXPECT_EQ(tasksBeside(ReleaseFile("Fetchora.exe", "15.11.20")), 0u);
  EXPECT_EQ(boxes("Morvane软件").size(), 2u);
}

TEST_F(ProgramOnlineTest, WithoutATrustedPublisherANewerVersionIsOnlyReported) {
  serveSite(kNewerVersionSite, "");
  bool visible = false;
  ui(20000, [&](app::Program& p) { visible = p.main().visible(); });
  runTo(21000);
  std::vector<std::string> texts;
  for (const auto& box : boxes("Fetchora")) texts.push_back(box.text);
  EXPECT_THAT(texts, ::testing::ElementsAre(kNoPublisherText));
  EXPECT_TRUE(requestTimes("http://web.test/static/Fetchora/update/update.ini").empty());
  EXPECT_TRUE(visible);
}

TEST_F(ProgramOnlineTest, ThePopUpComesAfter10To29MinutesThenEvery100To299) {
  const std::string popPage = "http://web.test/Fetchora_Pop.htm";
  serveSite({{popPage,
              {200,
               sim::utf8ToGbk("<title>新品 A</title><content>B</content><url> http://web.test/a </url>"),
               {}}}});
  bool shown = false, toolWindow = false;
  std::string title;
  ui(30 * kMinute, [&](app::Program& p) {
    auto* window = dynamic_cast<HeadlessPopupWindow*>(p.popupWindow());
    ASSERT_NE(window, nullptr);
    shown = window->shown();
    toolWindow = window->toolWindow();
    title = window->title();
  });
  runTo(30 * kMinute + 1000);
  const std::vector<std::uint64_t> first = requestTimes(popPage);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_GE(first[0], 10 * kMinute);
  EXPECT_LT(first[0], 30 * kMinute);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(toolWindow);
  EXPECT_EQ(title, "新品 A");

  runTo(first[0] + 300 * kMinute);
  const std::vector<std::uint64_t> later = requestTimes(popPage);
  ASSERT_EQ(later.size(), 2u);
  EXPECT_GE(later[1] - later[0], 100 * kMinute);
  EXPECT_LT(later[1] - later[0], 300 * kMinute);
}

}  // namespace
}  // namespace fetchora::online::testing
