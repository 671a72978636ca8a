// Offered names that a contact controls, on the simulated desktop: every
// file stays inside its chat's folder, no file takes a device name, and
// every record names the file that exists.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/support/scenario_text.h"

namespace fetchora::simrun {
namespace {

using nlohmann::json;

std::string Offer(const std::string& chat, const std::string& jsonName) {
  return R"(,
      {"at": 2600, "do": "chat.offer", "chat": ")" +
         chat + R"(", "name": ")" + jsonName + R"(", "bytes": 100, "transfer_ms": 3000})";
}

TEST(OfferedNames, ABatchOfHostileNamesLandsInTheChatsFolderUnderTheRecordedNames) {
  std::string steps = R"(
      {"at": 0, "do": "launch"},
      {"at": 1000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 2000, "do": "chat.open", "chat": "bob", "account": "10001", "title": "Bob.", "rect": [200, 150, 1000, 750]},
      {"at": 2100, "do": "chat.open", "chat": "eve", "account": "10001", "title": "Eve", "rect": [300, 150, 1100, 750]})";
  // As the chat window lists them, and where each must land.
  const std::map<std::string, std::string> bob = {
      {R"(..\\..\\x.txt)", ".._.._x.txt"},
      {"CON", "_CON"},
      {"a/b.txt", "a_b.txt"},
      {"nul.txt", "_nul.txt"},
      {"report.txt.", "report.txt"},
      {"normal.txt", "normal.txt"},
  };
  for (const auto& [name, landed] : bob) steps += Offer("bob", name);
  steps += Offer("eve", "<昵称>x.txt");
  const json r = RunScenarioText(std::string(R"({"until": 40000,
    "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
        "[SETTING]\r\nGlobalPath=D:\\Filexxx\\\r\nckEnd=1\r\nckFail=1\r\n"},
    "qq": [{"account": "10001"}], "steps": [)") +
                                 steps + "]}");
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];

  const std::string bobFolder = "D:\\Filexxx\\2015-11-20\\Bob\\";
  std::set<std::string> files;
  for (const auto& f : r["files"]) {
    const std::string path = f["path"];
    if (path.rfind("D:\\", 0) == 0) files.insert(path);  // the received ones, not the programs
  }
  std::set<std::string> expected = {"D:\\Filexxx\\2015-11-20\\Eve\\_昵称_x.txt"};
  for (const auto& [name, landed] : bob) expected.insert(bobFolder + landed);
  EXPECT_EQ(files, expected);

  ASSERT_EQ(r["records"].size(), 7u) << r["records"];
  for (const auto& row : r["records"]) {
    EXPECT_EQ(row["Succed"], 1) << row;
    EXPECT_TRUE(files.count(row["File"])) << row;
    const std::string file = row["File"];
    EXPECT_EQ(row["Path"], file.substr(0, file.rfind('\\'))) << row;
  }
  // The start and finished messages tell the name as the contact sent it.
  const auto& eve = r["chats"]["eve"]["sent"];
  ASSERT_EQ(eve.size(), 2u) << eve;
  EXPECT_NE(eve[0].get<std::string>().find("<昵称>x.txt"), std::string::npos) << eve[0];
  EXPECT_NE(eve[1].get<std::string>().find("\r\n<昵称>x.txt\r\n"), std::string::npos) << eve[1];
}

// QQ names a received folder after the offer, whatever the program types:
// a folder offer whose name is a path or a device ends failed, unsaved.
TEST(OfferedNames, AFolderOfferNamedLikeAPathOrADeviceEndsFailedUnsaved) {
  for (const std::string name : {R"(..\\up)", "CON", "nul"}) {
    SCOPED_TRACE(name);
    const json r = RunScenarioText(R"({"until": 90000,
      "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
          "[SETTING]\r\nGlobalPath=D:\\Filexxx\\\r\nckFail=1\r\n"},
      "qq": [{"account": "10001"}], "steps": [
      {"at": 0, "do": "launch"},
      {"at": 1000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 2000, "do": "chat.open", "chat": "bob", "account": "10001", "title": "Bob", "rect": [200, 150, 1000, 750]},
      {"at": 2600, "do": "chat.offer", "chat": "bob", "kind": "folder", "name": ")" +
                                   name + R"(", "bytes": 100, "transfer_ms": 3000}]})");
    EXPECT_TRUE(r["errors"].empty()) << r["errors"];
    for (const auto& f : r["files"]) {
      const std::string path = f["path"];
      EXPECT_NE(path.rfind("D:\\", 0), 0u) << "nothing is written on D: " << path;
    }
    ASSERT_EQ(r["records"].size(), 1u) << r["records"];
    EXPECT_EQ(r["records"][0]["Succed"], 2) << r["records"][0];
    const auto& sent = r["chats"]["bob"]["sent"];
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent.back().get<std::string>().find("接收文件失败"), std::string::npos) << sent.back();
  }
}

}  // namespace
}  // namespace fetchora::simrun
