/*
 * Checks TitleToNick against a table that pairs a window title with the exact nickname expected
 * from it.
 */
#include <gtest/gtest.h>

#include "engine/registration_nick.h"

namespace fetchora::engine {
namespace {

struct TitleCase {
  const char* title;
  const char* nick;
};

class TitleToNickTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleToNickTest, DerivesTheNickname) {
  EXPECT_EQ(TitleToNick(GetParam().title), GetParam().nick);
}

// A title holding just 等 or just 会话 stays whole; one with both is cut at 等, even down to nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleToNickTest,
    ::testing::Values(TitleCase{"Alice", "Alice"}, TitleCase{"张三、李四等3个会话", "张三、李四"},
                      TitleCase{"等待回复", "等待回复"}, TitleCase{"会话记录", "会话记录"},
                      TitleCase{"会话 A等2", "会话 A"}, TitleCase{"等3个会话", ""},
                      TitleCase{"O'Brien \"Bob\"", "OBrien Bob"}, TitleCase{"'甲'等2个会话", "甲"},
                      TitleCase{"  Alice  ", "  Alice  "}));

}  // namespace
}  // namespace fetchora::engine
