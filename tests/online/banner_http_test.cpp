// The banner page from a real web server on 127.0.0.1: the browser that
// loads it on a thread of its own hands its VER cookie to the update check.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "online/fetching_browser.h"
#include "online/online_services.h"
#include "update_world.h"

namespace fetchora::online::testing {
namespace {

constexpr std::uint32_t kLoaded = 0x0400 + 0x2F3;

// The main window's part: a loaded page completes the banner's document;
// the loop ends with the served banner or the built-in one.
struct BannerWindow : platform::IWindowProc {
  std::int64_t onMessage(platform::Hwnd, std::uint32_t message, std::uint64_t, std::int64_t) override {
    if (message == kLoaded && browser->takeLoaded()) {
      services->banner().MvWebBrowserDocumentComplete();
      if (browser->address().starts_with("file:///") ||
          browser->bodyOuterHtml().find("WebMain") != std::string::npos)
        os->threads().postQuitMessage(0);
    }
    return 0;
  }
  platform::Platform* os = nullptr;
  FetchingBannerBrowser* browser = nullptr;
  OnlineServices* services = nullptr;
};

class BannerHttpTest : public UpdateWorld {
 protected:
  // Loads the served banner (or a missing one) and waits for the update
  // task it may have started.
  void loadBanner() {
    onUiThread([&](core::Runtime& rt) {
      BannerWindow proc;
      const platform::Hwnd window =
          rt.os.windows().createWindow({"TFetchora", "", {0, 0, 100, 100}, 0, false}, &proc);
      FetchingBannerBrowser browser(rt.os, window, kLoaded, 2000);
      OnlineServices services(rt, settings_, host_, browser, verifier_);
      proc.os = &rt.os;
      proc.browser = &browser;
      proc.services = &services;
      services.banner().start();
      platform::Msg m;
      while (rt.os.threads().getMessage(m)) rt.os.threads().dispatchMessage(m);
      services.updater().join();
      shown_ = browser.address();
      rt.os.windows().destroyWindow(window);
    });
  }
  std::string shown_;
};

TEST_F(BannerHttpTest, TheServedVersionDecidesTheQuestion) {
  answerFirstQuestion(sim::DialogAnswer::Kind::Cancel);
  struct Case {
    const char* ver;
    bool asked;
  } cases[] = {{"15.11.20", false}, {"15.12.01", true}, {"16.1.5", false}, {"beta", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ver);
    server_.serve("/Fetchora.htm?v=15.11.20",
                  {200, "<html><body><div>WebMain</div></body></html>", std::string("VER=") + c.ver, 0});
    const std::size_t before = boxTexts().size();
    loadBanner();
    EXPECT_EQ(boxTexts().size() - before, c.asked ? 1u : 0u);
    EXPECT_EQ(shown_, url("/Fetchora.htm?v=15.11.20"));
  }
  EXPECT_EQ(requestedUrls().size(), 4u);  // the banner only: Cancel downloads nothing
}

TEST_F(BannerHttpTest, APageThatSetsItsOwnCookieReportsTheVersionFromAPlainServer) {
  answerFirstQuestion(sim::DialogAnswer::Kind::Cancel);
  server_.serve("/Fetchora.htm?v=15.11.20",
                {200,
                 "<html><head><meta http-equiv=\"Set-Cookie\" content=\"VER=15.12.01; path=/\"></head>"
                 "<body><div id=\"WebMain\">Fetchora</div></body></html>",
                 "", 0});
  loadBanner();
  EXPECT_THAT(boxTexts(), ::testing::ElementsAre(kAskUpdateText));
}

// A page is a few kilobytes: a far larger one is not read (nor kept).
TEST_F(BannerHttpTest, ABannerPageLargerThanAPageCanBeIsNotRead) {
  server_.serve(
      "/Fetchora.htm?v=15.11.20",
      {200, "<body><div>WebMain</div>" + std::string(kMaxPageBytes + 1, ' ') + "</body>", "VER=15.12.01", 0});
  loadBanner();
  EXPECT_EQ(shown_, "file:///C:/Users/me/AppData/Roaming/Morvane/EdtLog.dat");
  EXPECT_TRUE(boxTexts().empty());
}

TEST_F(BannerHttpTest, AServerWithoutTheBannerGetsTheBuiltInOne) {
  server_.serve("/Fetchora.htm?v=15.11.20", {404, "<body>WebMain</body>", "VER=15.12.01", 0});
  loadBanner();
  EXPECT_EQ(shown_, "file:///C:/Users/me/AppData/Roaming/Morvane/EdtLog.dat");
  EXPECT_TRUE(boxTexts().empty());
}

TEST(HtmlVisibleTextTest, KeepsWhatAReaderSees) {
  EXPECT_EQ(HtmlVisibleText(
                "<html><head><title>t</title><style>a{}</style></head>"
                "<BODY>\r\n<div>Morvane&nbsp;软件</div>  <div>a &lt; b</div><script>x()</script></body>"),
            "Morvane 软件 a < b");
}

}  // namespace
}  // namespace fetchora::online::testing
