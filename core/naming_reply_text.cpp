/*
 * Fills the user's message templates: each function returns the empty text when there is nothing
 * to announce, else hands ExpandTokens a small table of token values.
 */
#include "core/naming_reply_text.h"

#include <array>

#include "core/naming_expand.h"
#include "core/naming_tokens.h"
#include "core/text.h"

namespace fetchora::core {

std::string StartMessageText(const TReply& reply, const std::vector<TSaveFile>& offers) {
  std::string list;
  for (const TSaveFile& offer : offers) {
    // The break goes before each name, so one new offer gives "\r\na.txt"; Trim takes the leading
    // break off below.
    if (offer.State == 0) list += "\r\n" + offer.RevFile;
  }
  // Also covers an empty `offers`, so front() below has an element to return.
  if (list.empty()) return {};
  const std::array<TokenValue, 2> values = {{
      {kTokenFileName, Trim(list)},
      {kTokenNick, Trim(offers.front().Nick)},
  }};
  return Trim(ExpandTokens(reply.StartMsg, values));
}

std::string FinishedMessageText(const TReply& reply, std::string_view nick, std::string_view names,
                                int count) {
  if (!reply.iEnd || Trim(names).empty()) return {};
  const std::array<TokenValue, 3> values = {{
      {kTokenCount, std::to_string(count)},
      {kTokenFileName, Trim(names)},
      {kTokenNick, std::string(nick)},
  }};
  return ExpandTokens(reply.EndMsg, values);
}

std::string FailedMessageText(const TReply& reply, std::string_view nick, std::string_view name) {
  if (!reply.iFail || Trim(name).empty()) return {};
  const std::array<TokenValue, 2> values = {{
      {kTokenFileName, Trim(name)},
      {kTokenNick, std::string(nick)},
  }};
  return ExpandTokens(reply.FailMsg, values);
}

}  // namespace fetchora::core
