#include "core/announced_offer.h"

#include <gtest/gtest.h>

namespace fetchora::core {
namespace {

using Stage = AnnouncedOffer::Stage;

const auto kAllChats = [](platform::Hwnd) { return true; };

// One offer's note from its start message to the first scan of a later
// copy: only a message whose first keys went carries its offers across a
// task start, and only while rows of theirs were still without an outcome
// (matched by chat and name: an offer's row is replaced at every scan).
TEST(AnnouncedOfferTest, AnOfferIsCarriedOnlyWhenItsMessageBeganAndItsRowWent) {
  struct Case {
    const char* what;
    bool begun;
    std::vector<ChatOffer> recorded;  // rows the task start removes
    bool chatThere;
    int carried;
  };
  const Case cases[] = {
      {"begun, its row removed", true, {{100, "a b.txt"}}, true, 1},
      {"never begun (the copy ended before the first key)", false, {{100, "a b.txt"}}, true, 0},
      {"its row got a target and stays", true, {{100, "other.txt"}, {200, "a b.txt"}}, true, 0},
      {"its chat closed meanwhile", true, {{100, "a b.txt"}}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<AnnouncedOffer> note = AnnouncingOf(
        {}, {{Stage::Typing, 100, "a b.txt"}, {Stage::Typing, 100, "a b.txt"}, {Stage::Typing, 200, "x"}},
        kAllChats);
    note = TypingEnded(note, c.begun);
    note = CarriedAcross(ParseAnnounced(AnnouncedText(note)), c.recorded,
                         [&](platform::Hwnd chat) { return chat == 100 && c.chatThere; });
    // A second task start before the chat was scanned keeps what it carries.
    note = CarriedAcross(note, {}, kAllChats);
    EXPECT_EQ(TakeCarried(note, 100, "a b.txt"), c.carried) << "one per row removed";
    EXPECT_EQ(TakeCarried(note, 100, "a b.txt"), 0) << "taken once";
    // Taken, it stays announced across the next task start or kill.
    note = CarriedAcross(note, c.recorded, [&](platform::Hwnd chat) { return chat == 100 && c.chatThere; });
    EXPECT_EQ(TakeCarried(note, 100, "a b.txt"), c.carried) << "carried again";
  }
}

TEST(AnnouncedOfferTest, ANewMessageDropsTheTypingLinesOfOneNeverBegunAndOfChatsGone) {
  std::vector<AnnouncedOffer> note = {{Stage::Typing, 100, "old"},
                                      {Stage::Begun, 100, "kept"},
                                      {Stage::Begun, 300, "chat gone"},
                                      {Stage::Carried, 100, "carried"}};
  note = AnnouncingOf(note, {{Stage::Typing, 100, "new"}}, [](platform::Hwnd chat) { return chat == 100; });
  const std::vector<AnnouncedOffer> expected = {
      {Stage::Begun, 100, "kept"}, {Stage::Carried, 100, "carried"}, {Stage::Typing, 100, "new"}};
  EXPECT_EQ(note, expected);
  EXPECT_EQ(ChatScanned(note, 100).size(), 2u) << "the chat's first scan ends what it carried";
}

TEST(AnnouncedOfferTest, ANoteCutShortOrDamagedLosesOnlyItsBrokenLines) {
  const std::string text =
      "begun\t100\t文件 1.txt\n"
      "nonsense\t100\tx\n"
      "carried\tx\ty\n"
      "carried\t100\t\n"
      "carried\t100\tz.txt\n"
      "begun\t100\tcut";
  const std::vector<AnnouncedOffer> expected = {{Stage::Begun, 100, "文件 1.txt"},
                                                {Stage::Carried, 100, "z.txt"}};
  EXPECT_EQ(ParseAnnounced(text), expected);
}

}  // namespace
}  // namespace fetchora::core
