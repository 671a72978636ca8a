/*
 * Checks OffersNamedForOneFolder, which decides whether a whole batch can be saved through one
 * choice of folder. A single unfit name, or a folder that Windows would rewrite, turns down the
 * whole batch. Offer() builds a plain offer, and the cases vary its name, nickname or action.
 */
#include "engine/batch_folder_choice.h"

#include <gtest/gtest.h>

#include "tests/core/fixed_clock.h"

namespace fetchora::engine {
namespace {

core::TSaveFile Offer(std::string listed, std::string action = "另存为") {
  core::TSaveFile o;
  o.Nick = "Bob";
  o.SavePath = "D:\\Filexxx\\<日期>\\<昵称>\\";
  // Copied before the next line moves the string away; in the other order RevFile would get a
  // moved-from value.
  o.RevFile = listed;
  o.OfferedName = std::move(listed);
  // A resumed offer is not judged by its name, so CON passes in that case.
  if (action == "继续接收") o.OfferKind = core::TSaveFile::Kind::Resume;
  o.Action = std::move(action);
  return o;
}

struct ChoiceCase {
  const char* what;
  std::vector<core::TSaveFile> offers;
  bool oneFolder;
};

TEST(BatchFolderChoice, OnlyNamesThatNeedNoCleaningGoThroughTheFolderDialog) {
  fetchora::testing::FixedClock clock(fetchora::testing::Date(2015, 11, 20));
  core::TSaveFile noNick = Offer("a.txt");
  // With no nickname the expanded folder is D:\Filexxx\2015-11-20\\, whose empty last element
  // Windows drops.
  noNick.Nick = "";
  core::TSaveFile blankEnd = Offer("a.txt");
  blankEnd.OfferedName = "a.txt ";  // as the chat lists it: QQ would write it so
  const std::vector<ChoiceCase> cases = {
      {"ordinary names", {Offer("a.txt"), Offer("报告 (1).docx"), Offer(".bashrc")}, true},
      {"a name that climbs", {Offer("a.txt"), Offer("..\\..\\x.txt")}, false},
      {"a separator", {Offer("a.txt"), Offer("a/b.txt")}, false},
      {"a device", {Offer("a.txt"), Offer("CON")}, false},
      {"a device with extension", {Offer("nul.txt"), Offer("a.txt")}, false},
      {"a trailing dot", {Offer("a.txt"), Offer("report.txt.")}, false},
      {"a trailing blank as listed", {Offer("b.txt"), blankEnd}, false},
      {"a forbidden character", {Offer("a.txt"), Offer("a<b>.txt")}, false},
      {"a resumed offer goes where it was going", {Offer("a.txt"), Offer("CON", "继续接收")}, true},
      {"an empty nickname leaves a folder Windows rewrites", {noNick, Offer("b.txt")}, false},
  };
  for (const ChoiceCase& c : cases)
    EXPECT_EQ(OffersNamedForOneFolder(clock, c.offers), c.oneFolder) << c.what;
}

}  // namespace
}  // namespace fetchora::engine
