/*
 * Reduces a chat window title to its name part.
 */
#include "engine/registration_nick.h"

#include <algorithm>

#include "core/text.h"

namespace fetchora::engine {

std::string TitleToNick(const std::string& title) {
  std::string nick = title;
  const std::size_t et = nick.find("等");
  if (et != std::string::npos && core::Contains(nick, "会话")) nick.resize(et);
  // Both quotes are ASCII, so no byte inside a multibyte UTF-8 character matches.
  std::erase_if(nick, [](char c) { return c == '\'' || c == '"'; });
  return nick;
}

}  // namespace fetchora::engine
