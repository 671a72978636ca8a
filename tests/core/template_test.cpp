#include <gtest/gtest.h>

#include <array>

#include "core/naming_expand.h"
#include "core/naming_rules.h"
#include "core/naming_tokens.h"
#include "fixed_clock.h"

namespace fetchora::core {
namespace {

using testing::Date;

TSaveFile Offer(std::string nick, std::string name, std::string qq = "10001") {
  TSaveFile item;
  item.Nick = std::move(nick);
  item.RevFile = std::move(name);
  item.QQ = std::move(qq);
  return item;
}

struct ExpandCase {
  const char* tmpl;
  const char* nick;
  const char* name;
  const char* expected;
};

class ExpandTemplateTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandTemplateTest, ReplacesTokensForTheOffer) {
  const ExpandCase& c = GetParam();
  EXPECT_EQ(ExpandTemplate(c.tmpl, Offer(c.nick, c.name), Date(2015, 11, 20)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandTemplateTest,
    ::testing::Values(
        ExpandCase{"D:\\Filexxx\\<日期>\\<昵称>\\", "Alice", "a.txt", "D:\\Filexxx\\2015-11-20\\Alice\\"},
        ExpandCase{"<QQ>\\<昵称>\\<日期>", "Alice", "a.txt", "10001\\Alice\\2015-11-20"},
        ExpandCase{"<日期>-<昵称>-<文件名>", "Alice", "a.txt", "2015-11-20-Alice-a.txt"},
        ExpandCase{"<年>\\<年><月><日>\\<文件名>", "Alice", "a.txt", "2015\\20151120\\a.txt"},
        // Every occurrence is replaced; other case is plain text.
        ExpandCase{"<昵称>\\<昵称>", "Alice", "a.txt", "Alice\\Alice"},
        ExpandCase{"<qq>\\<QQ>\\<Date>", "Alice", "a.txt", "<qq>\\10001\\<Date>"},
        // The ten characters go, then blanks at both ends; inner spaces stay.
        ExpandCase{"<昵称>", "A/B:C?", "a.txt", "ABC"}, ExpandCase{"<昵称>", "\"'*/:<>?\\|", "a.txt", ""},
        ExpandCase{"<昵称>", " \t Bo b \r\n", "a.txt", "Bo b"}, ExpandCase{"<昵称>", "张三", "a.txt", "张三"},
        ExpandCase{"D:\\F\\<日期>\\<昵称>\\", "", "a.txt", "D:\\F\\2015-11-20\\\\"},
        // A nickname cannot smuggle in a token, nor can an offered name.
        ExpandCase{"<昵称>", "<QQ>", "a.txt", "QQ"},
        ExpandCase{"<昵称>-<文件名>", "Alice", "<昵称>.txt", "Alice-_昵称_.txt"},
        // Names from the contact never climb out of the folder or name a device.
        ExpandCase{"D:\\F\\<昵称>\\<日期>\\", "..", "a.txt", "D:\\F\\__\\2015-11-20\\"},
        ExpandCase{"D:\\F\\<昵称>\\", "nul", "a.txt", "D:\\F\\_nul\\"},
        ExpandCase{"D:\\F\\<文件名>", "Alice", "..\\..\\evil.txt", "D:\\F\\.._.._evil.txt"},
        ExpandCase{"D:\\F\\<文件名>", "Alice", "C:x", "D:\\F\\C_x"},
        // What Windows drops from the end of a name is not kept either.
        ExpandCase{"D:\\F\\<昵称>\\", "Alice. ", "a.txt", "D:\\F\\Alice\\"},
        ExpandCase{"<昵称>-<文件名>", "Alice", "report.txt.", "Alice-report.txt"}));

// Tokens are looked for in the template only: a value that holds one is
// put in as it stands.
TEST(ExpandTemplate, NeverExpandsAValueAgain) {
  EXPECT_EQ(ExpandTemplate("<QQ>\\<年>\\<文件名>", Offer("Alice", "<日期>.txt", "<年>"), Date(2015, 11, 20)),
            "_年_\\2015\\_日期_.txt");
  const std::array<TokenValue, 2> values = {{{"<a>", "<b>"}, {"<b>", "B"}}};
  EXPECT_EQ(ExpandTokens("<a>|<b>|<c>|<a", values), "<b>|B|<c>|<a");
}

TEST(ExpandTemplate, DateFieldsHaveFixedWidths) {
  platform::LocalTime t = Date(905, 3, 5);
  EXPECT_EQ(ExpandTemplate("<日期>|<年>|<月>|<日>", Offer("A", "a"), t), "0905-03-05|0905|03|05");
}

TEST(ExpandTemplate, TakesTheDateWhenItExpandsNotBefore) {
  testing::FixedClock clock(Date(2015, 11, 20));
  const TSaveFile item = Offer("Alice", "a.txt");
  EXPECT_EQ(ExpandTemplate(clock, "<日期>", item), "2015-11-20");
  clock.now = Date(2015, 11, 21);
  EXPECT_EQ(ExpandTemplate(clock, "<日期>", item), "2015-11-21");
}

TEST(ExpandTemplate, EveryOfferedStyleAndRuleExpandsCompletely) {
  const TSaveFile item = Offer("Alice", "a.txt");
  for (std::string_view style : kFolderStyles) {
    EXPECT_EQ(ExpandTemplate(style, item, Date(2015, 11, 20)).find_first_of("<>"), std::string::npos)
        << style;
  }
  for (std::string_view rule : kFileNameRules) {
    const std::string name = ExpandTemplate(rule, item, Date(2015, 11, 20));
    EXPECT_EQ(name.find_first_of("<>"), std::string::npos) << rule;
    EXPECT_TRUE(name.ends_with("a.txt")) << rule;
  }
}

struct RuleCase {
  const char* rule;
  const char* expected;
};

class GlobalFileChangeTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(GlobalFileChangeTest, KeepsOnlyRulesEndingWithTheSingleToken) {
  EXPECT_EQ(GlobalFileChange(GetParam().rule), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GlobalFileChangeTest,
                         ::testing::Values(RuleCase{"<文件名>", "<文件名>"},
                                           RuleCase{"<日期>-<昵称>-<文件名>", "<日期>-<昵称>-<文件名>"},
                                           RuleCase{"收到 <文件名>", "收到 <文件名>"},
                                           RuleCase{"<文件名>.bak", "<文件名>"},
                                           RuleCase{"<昵称>-<日期>", "<文件名>"}, RuleCase{"", "<文件名>"},
                                           RuleCase{"<文件名><文件名>", "<文件名>"},
                                           RuleCase{"<文件名>-<昵称>-<文件名>", "<文件名>"},
                                           RuleCase{"<文件名 >", "<文件名>"}));

TEST(GlobalFileChange, AcceptsEveryRuleOfTheList) {
  for (std::string_view rule : kFileNameRules) EXPECT_EQ(GlobalFileChange(rule), rule);
}

TEST(ComposeSavePath, AppendsANonBlankStyleAndABackslash) {
  EXPECT_EQ(ComposeSavePath("D:\\Filexxx\\", kDefaultFolderStyle), "D:\\Filexxx\\<日期>\\<昵称>\\");
  EXPECT_EQ(ComposeSavePath("D:\\Filexxx\\", "<QQ>"), "D:\\Filexxx\\<QQ>\\");
  EXPECT_EQ(ComposeSavePath("D:\\Filexxx\\", ""), "D:\\Filexxx\\");
  EXPECT_EQ(ComposeSavePath("D:\\Filexxx\\", " \t "), "D:\\Filexxx\\");
}

// A base folder typed or stored without its backslash is still a folder:
// the files go into it, not beside it under a longer name.
TEST(ComposeSavePath, JoinsABaseFolderWithoutItsBackslashAsAFolder) {
  EXPECT_EQ(ComposeSavePath("D:\\Filexxx", ""), "D:\\Filexxx\\");
  EXPECT_EQ(ComposeSavePath("D:\\Filexxx", " "), "D:\\Filexxx\\");
  EXPECT_EQ(ComposeSavePath("D:\\Filexxx", "<QQ>"), "D:\\Filexxx\\<QQ>\\");
  EXPECT_EQ(ComposeSavePath("D:\\Filexxx/", ""), "D:\\Filexxx/");
  EXPECT_EQ(ComposeSavePath("", ""), "");
}

// The receiving account's number comes from a window title another
// program can set: it is one path element like the nickname.
TEST(ExpandTemplate, TheReceivingAccountIsOnePathElement) {
  const std::pair<const char*, const char*> cases[] = {
      {"10001", "D:\\F\\10001\\"},
      {"0", "D:\\F\\0\\"},
      {"..\\..\\Windows\\System32", "D:\\F\\.._.._Windows_System32\\"},
      {"..", "D:\\F\\__\\"},
      {"CON", "D:\\F\\_CON\\"},
      {"C:\\Windows", "D:\\F\\C__Windows\\"},
  };
  for (const auto& [qq, expected] : cases)
    EXPECT_EQ(ExpandTemplate("D:\\F\\<QQ>\\", Offer("Alice", "a.txt", qq), Date(2015, 11, 20)), expected)
        << qq;
}

}  // namespace
}  // namespace fetchora::core
