/*
 * Drives Banner through completed documents whose body and cookies the test writes into a
 * FakeBrowser. A body with the WebMain mark counts as the served page and its VER cookie goes to
 * the callback; other pages send the browser to a built-in file instead. One test puts the same
 * fake under OnlineServices, to follow a cookie as far as the update question.
 */
#include "online/banner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "online/online_services.h"
#include "platform/sim/ansi_codec.h"
#include "update_world.h"

namespace fetchora::online::testing {
namespace {

// A browser whose documents the test writes.
struct FakeBrowser : IBannerBrowser {
  void navigate(const std::string& url) override { navigations.push_back(url); }
  void fitBody() override {}
  std::string bodyOuterHtml() override { return body; }
  std::string cookie() override { return cookies; }
  void clearScratchList() override {}

  std::string body, cookies;
  std::vector<std::string> navigations;
};

class BannerTest : public UpdateWorld {
 protected:
  // Completes one document with `body` and `cookies`.
  void complete(const std::string& body, const std::string& cookies = "") {
    browser_.body = body;
    browser_.cookies = cookies;
    onUiThread([&](core::Runtime& rt) {
      Banner banner(rt, settings_, browser_, [this](const std::string& ver) { reported_.push_back(ver); });
      // The banner is never started here, so the navigations recorded by the fake come from the
      // completion alone.
      banner.MvWebBrowserDocumentComplete();
      EXPECT_EQ(banner.busy(), 0);
    });
  }
  FakeBrowser browser_;
  std::vector<std::string> reported_;
};

TEST_F(BannerTest, TheServedPageReportsItsVersionCookie) {
  struct Case {
    const char* cookies;
    // The callback runs even without a VER cookie and then gets an empty text; the cookie's name
    // matches in either case, as "ver=16.1.5" shows.
    const char* ver;
  } cases[] = {{"sid=1; VER=15.12.01; x=2", "15.12.01"}, {"ver=16.1.5", "16.1.5"}, {"sid=1", ""}};
  for (const Case& c : cases) {
    reported_.clear();
    complete("<body><div id=\"WebMain\"></div></body>", c.cookies);
    EXPECT_THAT(reported_, ::testing::ElementsAre(c.ver)) << c.cookies;
  }
  EXPECT_TRUE(browser_.navigations.empty());
}

TEST_F(BannerTest, AMissingPageSwitchesOnceToTheBuiltInBanner) {
  // The body lacks WebMain, so its cookie must not be reported, however new the version in it
  // looks.
  complete("<body>This page cannot be displayed</body>", "VER=99.1.1");
  const std::string path = "C:\\Users\\me\\AppData\\Roaming\\Morvane\\EdtLog.dat";
  EXPECT_THAT(browser_.navigations,
              ::testing::ElementsAre("file:///C:/Users/me/AppData/Roaming/Morvane/EdtLog.dat"));
  // The file is written in GBK, so it is converted before the search.
  const std::string page = sim::gbkToUtf8(read(path));
  EXPECT_NE(page.find(kFallbackBannerMarker), std::string::npos);
  EXPECT_NE(page.find("charset=gb2312"), std::string::npos);
  // The built-in page completes in its turn and does nothing further.
  complete(page);
  // complete() builds a new Banner each time, so no flag inside the first object can be what
  // prevents a second navigation.
  EXPECT_EQ(browser_.navigations.size(), 1u);
  EXPECT_TRUE(reported_.empty());
}

TEST_F(BannerTest, AServedVersionCookieBringsTheUpdateQuestion) {
  answerFirstQuestion(sim::DialogAnswer::Kind::Cancel);
  for (const char* cookies : {"VER=15.12.01", "sid=2"}) {
    browser_.body = "<body class=\"WebMain\"></body>";
    browser_.cookies = cookies;
    onUiThread([&](core::Runtime& rt) {
      OnlineServices services(rt, settings_, host_, browser_, verifier_);
      services.banner().start();
      services.banner().MvWebBrowserDocumentComplete();
      // Waits for an update task the cookie may have started, so its boxes are all recorded before
      // the services are destroyed.
      services.updater().join();
    });
  }
  // Two rounds bring one question: only the first cookie names a version, and 15.12.01 is newer
  // than 15.11.20.
  EXPECT_THAT(boxTexts(), ::testing::ElementsAre(kAskUpdateText));
  EXPECT_THAT(browser_.navigations, ::testing::Each(url("/Fetchora.htm?v=15.11.20")));
}

TEST_F(BannerTest, KeysInTheStripAreSwallowed) {
  std::uint16_t key = 0x74;  // F5
  MvWebBrowserKeyUp(key);
  EXPECT_EQ(key, 0);
}

}  // namespace
}  // namespace fetchora::online::testing
