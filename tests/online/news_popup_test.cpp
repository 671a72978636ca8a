/*
 * Tests the news pop-up from its parts up to the whole: cutting fields out of a page, decoding its
 * picture, drawing the intervals, and then NewsPopup itself. For the last, the page comes from the
 * test server in GBK, one timer call fetches it and slides the window, and FakePopupWindow records
 * what would be on the screen. The fields read from the page stay in param_, which outlives each
 * pop-up.
 */
#include "online/news_popup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "online/base64.h"
#include "online/between_tags.h"
#include "online/pop_schedule.h"
#include "platform/sim/ansi_codec.h"
#include "update_world.h"

namespace fetchora::online::testing {
namespace {

TEST(BetweenTagsTest, TakesTheFirstTextBetweenTheTags) {
  struct Case {
    const char* page;
    const char* result;
  } cases[] = {
      {"<t> A </t>", "A"},        {"x<t>A</t><t>B</t>", "A"}, {"<t>A", ""},  // no closing tag
      {"abc</t>", "c"},            // no opening tag: its length less one is skipped
      {"</t><t>A</t>B</t>", "A"},  // the first closing tag after the opening one
  };
  for (const Case& c : cases) EXPECT_EQ(BetweenTags(c.page, "<t>", "</t>"), c.result) << c.page;
}

TEST(Base64Test, DecodesStandardTextAndRefusesTheRest) {
  EXPECT_EQ(DecodeBase64("Zm9vYmFy"), "foobar");
  // Line breaks inside the text are skipped, as long base64 is often wrapped.
  EXPECT_EQ(DecodeBase64("Zm9v\r\nYmE="), "fooba");
  EXPECT_EQ(DecodeBase64("Zm8="), "fo");
  // Covers the alphabet's last two symbols, + for 62 and / for 63.
  EXPECT_EQ(DecodeBase64("+/8="), std::string("\xfb\xff"));
  // In turn: a foreign character, a lone character whose 6 bits make no byte, padding in the
  // middle, and too much padding.
  for (const char* bad : {"Zm9v!", "Z", "Zm=9v", "Zm8==="}) EXPECT_EQ(DecodeBase64(bad), std::nullopt) << bad;
  // The length is given because the last byte is zero, where a plain literal would end.
  EXPECT_EQ(StrToTPicture("  /9j/4AA= "), std::string("\xff\xd8\xff\xe0\x00", 5));
  // Valid base64 is not enough: "QUJD" decodes to "ABC" and "QQ==" to "A", and neither is a JPEG.
  for (const char* keep : {"", "QQ==", "not base64!", "QUJD"})
    EXPECT_EQ(StrToTPicture(keep), std::nullopt) << keep;
}

TEST(PopScheduleTest, FirstPopUpIn10To29MinutesThenEvery100To299) {
  RandomSource random(2015);
  std::uint32_t firstLow = UINT32_MAX, firstHigh = 0, nextLow = UINT32_MAX, nextHigh = 0;
  // The longer interval has 200 possible values, so 3000 draws are enough to meet both ends of
  // each range; the fixed seed makes the outcome repeatable.
  for (int i = 0; i < 3000; ++i) {
    const std::uint32_t first = FirstPopInterval(random);
    const std::uint32_t next = NextPopInterval(random);
    ASSERT_EQ(first % 60000, 0u);
    ASSERT_EQ(next % 60000, 0u);
    firstLow = std::min(firstLow, first), firstHigh = std::max(firstHigh, first);
    nextLow = std::min(nextLow, next), nextHigh = std::max(nextHigh, next);
  }
  EXPECT_EQ(firstLow, 10u * 60000);
  EXPECT_EQ(firstHigh, 29u * 60000);
  EXPECT_EQ(nextLow, 100u * 60000);
  EXPECT_EQ(nextHigh, 299u * 60000);
  RandomSource a(7), b(7);
  EXPECT_EQ(FirstPopInterval(a), FirstPopInterval(b));
}

struct FakePopupWindow : INewsPopupWindow {
  platform::Rect workArea() override { return {0, 0, 1280, 984}; }
  void makeApplicationToolWindow() override { ++toolWindow; }
  void moveTo(int left, int top) override { moves.push_back({left, top}); }
  void showTexts(const std::string& t, const std::string& c) override { title = t, content = c; }
  void showPicture(const std::string& jpeg) override { picture = jpeg; }
  void finishSlide() override { ++finished; }
  void hide() override { ++hides; }

  int toolWindow = 0, finished = 0, hides = 0;
  std::vector<platform::Point> moves;
  // Starts with a mark of its own, so a test can tell that showPicture was never called.
  std::string title, content, picture = "built-in";
};

class NewsPopupTest : public UpdateWorld {
 protected:
  void servePopPage(const std::string& utf8) { serve(kPopPagePath, sim::utf8ToGbk(utf8)); }
  // Creates a pop-up, lets it slide and runs `then` on it.
  void popUp(const std::function<void(NewsPopup&)>& then = {}) {
    onUiThread([&](core::Runtime& rt) {
      NewsPopup popup(rt, settings_, param_, window_);
      popup.Timer1Timer();
      if (then) then(popup);
    });
  }
  TPopParam param_;
  FakePopupWindow window_;
};

TEST_F(NewsPopupTest, ShowsTheFieldsOfThePageAndSlidesIn) {
  servePopPage(
      "<html><content> B </content><pic></pic><url>  http://news.test/a?b=c  </url><title>新闻 A</title>");
  popUp([&](NewsPopup& popup) {
    EXPECT_TRUE(popup.loaded());
    EXPECT_EQ(popup.left(), 1280 - kPopupWidth - 20);
    EXPECT_EQ(popup.maxTop(), 984 - 1 - kPopupHeight);
    // The top moves up in whole steps until it is at or above maxTop, so it may pass that line by
    // less than one step.
    EXPECT_LE(popup.top(), popup.maxTop());
    EXPECT_GT(popup.top(), popup.maxTop() - kSlideStepPixels);
    popup.iTitleClick();
  });
  EXPECT_EQ(param_.Title, "新闻 A");
  EXPECT_EQ(window_.title, "新闻 A");
  EXPECT_EQ(window_.content, "B");
  // An empty pic field leaves the built-in picture in place.
  EXPECT_EQ(window_.picture, "built-in");
  EXPECT_EQ(window_.toolWindow, 1);
  EXPECT_EQ(window_.finished, 1);
  ASSERT_GE(window_.moves.size(), 2u);
  // Y grows downwards, so a positive difference means the window rises.
  EXPECT_EQ(window_.moves[0].Y - window_.moves[1].Y, kSlideStepPixels);
  // The spaces around the address in the page are gone.
  EXPECT_EQ(openedInShell(), std::vector<std::string>{"http://news.test/a?b=c"});
  EXPECT_EQ(window_.hides, 1);
}

// The address is kept in param_ as it was served; only opening it is refused unless it is a web
// address.
TEST_F(NewsPopupTest, WithoutAWebAddressAClickOnlyCloses) {
  struct Case {
    const char* page;
    const char* url;
  } cases[] = {
      {"<title>A</title><url>http://news.test/lost", ""},  // no closing tag
      {"<url>C:\\Windows\\System32\\calc.exe</url>", "C:\\Windows\\System32\\calc.exe"},
      {"<url>file:///C:/Users/me/run.bat</url>", "file:///C:/Users/me/run.bat"},
  };
  int hides = 0;
  for (const Case& c : cases) {
    servePopPage(c.page);
    popUp([](NewsPopup& popup) {
      popup.DxPngUIButton1Click();
      popup.iTitleClick();
    });
    EXPECT_EQ(param_.URL, c.url);
    // The button and the title click hide the window once each, and window_ lives on through the
    // cases, so the count runs 2, 4, 6.
    EXPECT_EQ(window_.hides, hides += 2);
  }
  EXPECT_TRUE(openedInShell().empty());
}

TEST_F(NewsPopupTest, APageThatCannotBeFetchedShowsNothingAndKeepsTheLastContent) {
  param_.Title = "earlier title";
  // The error page has a title of its own, which must not replace the earlier one.
  serve(kPopPagePath, "<title>error page</title>", 500);
  popUp();
  EXPECT_EQ(param_.Title, "earlier title");
  EXPECT_EQ(window_.finished, 0);
  // Never on the screen, not even as a strip below the work area.
  EXPECT_TRUE(window_.moves.empty());
  // The pop-up is hidden although it never moved, and the failure brings no message box.
  EXPECT_EQ(window_.hides, 1);
  EXPECT_TRUE(boxTexts().empty());
}

}  // namespace
}  // namespace fetchora::online::testing
