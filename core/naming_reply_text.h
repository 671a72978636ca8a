// The texts of the chat messages, built from the user's templates in one
// pass: a file name or nickname that holds a token is typed as it stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/shared_records.h"

namespace fetchora::core {

// The start message for the offers of one chat window: the names of those
// not announced before (State 0), one per line, and the first offer's
// nickname; trimmed. Empty when no offer is new.
std::string StartMessageText(const TReply& reply, const std::vector<TSaveFile>& offers);

// The finished message: `names` (joined by CR LF), their count and the
// nickname as stored. Empty when the message is switched off or no name is
// given.
std::string FinishedMessageText(const TReply& reply, std::string_view nick, std::string_view names,
                                int count);

// The failed message for one file. Empty when switched off or no name.
std::string FailedMessageText(const TReply& reply, std::string_view nick, std::string_view name);

}  // namespace fetchora::core
