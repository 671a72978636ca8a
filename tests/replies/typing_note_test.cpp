// The note of the message being typed: what a later copy of the program
// takes over from the chat's input box, and what it leaves alone.
#include "replies/typing_note.h"

#include <gtest/gtest.h>

namespace fetchora::replies {
namespace {

// The line break inside the text lets a case stop right behind it, with only the signature left to
// type.
const std::string kText = "接收文件开始:a.txt\r\n签名";

// RestOfNote answers with what is still to be typed, and only if the box holds the earlier content
// followed by a non-empty beginning of the message. With 你好 there before and 你好接收文件 in the box,
// the rest starts at 开始. An empty rest means typed whole but not sent; nullopt means hands off.
TEST(TypingNote, OnlyABoxThatHoldsWhatStoodThereAndABeginningOfTheMessageIsTakenOver) {
  struct Case {
    const char* label;
    // An unread box is not the same as an empty one: without knowing what stood there, no content
    // can be matched.
    std::optional<std::string> before;
    std::string box;
    std::optional<std::string> rest;
  };
  const Case cases[] = {
      {"half typed", "", "接收文件", "开始:a.txt\r\n签名"},
      {"typed up to a line break", "", "接收文件开始:a.txt\r\n", "签名"},
      {"typed whole, not sent", "", kText, ""},
      {"after a person's text", "你好", "你好接收文件", "开始:a.txt\r\n签名"},
      {"empty: sent, or never begun", "", "", std::nullopt},
      {"only the person's text", "你好", "你好", std::nullopt},
      {"a person typed on after it", "", "接收文件，稍等", std::nullopt},
      {"a person took their text out", "你好", "接收文件", std::nullopt},
      {"another text", "", "别的", std::nullopt},
      {"noted where the box could not be read", std::nullopt, "接收文件", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(RestOfNote({1, c.before, kText}, c.box), c.rest);
  }
}

TEST(TypingNote, ANoteReadsBackAsWrittenAndAnythingElseIsNoNote) {
  // Line breaks and a line with just a digit in the earlier content, or a text such as "unread",
  // must not be mistaken for the note's own structure.
  for (const TypingNote& note :
       {TypingNote{0x2004A, "第一行\r\n5\n", kText}, TypingNote{0x2004A, "", "unread\n"},
        TypingNote{0x2004A, std::nullopt, kText}}) {
    const std::optional<TypingNote> back = ParseNote(NoteText(note));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->chat, note.chat);
    EXPECT_EQ(back->before, note.before);
    EXPECT_EQ(back->text, note.text);
  }
  for (const char* bytes : {"", "12", "12\n", "12\nx\nabc", "12\n9\nabc", "-1\n0\n"})
    EXPECT_FALSE(ParseNote(bytes)) << bytes;
}

}  // namespace
}  // namespace fetchora::replies
