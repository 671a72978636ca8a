// Expansion of a naming template for one file offer.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/shared_records.h"
#include "platform/clock.h"
#include "platform/types.h"

namespace fetchora::core {

// The nickname as a template value: without the ten characters that no
// file name may hold (" ' * / : < > ? \ |), then trimmed.
std::string CleanNick(std::string_view nick);

// A token and the text that stands for it.
struct TokenValue {
  std::string_view token;
  std::string value;
};

// One pass over `tmpl`: where a token of `values` begins, its value is put
// in its place (the first token listed wins); everything else is copied.
// A value is never looked at again, so a name that holds a token ("<昵称>.txt")
// comes out as it is.
std::string ExpandTokens(std::string_view tmpl, std::span<const TokenValue> values);

// The template with every token replaced for `item`, the date tokens taken
// from `now`. Tokens match exactly and with case; other text stays as is.
// The nickname, the receiving account and the offered name are made safe
// path elements.
std::string ExpandTemplate(std::string_view tmpl, const TSaveFile& item, const platform::LocalTime& now);

// The same with the date tokens from the clock at this moment.
std::string ExpandTemplate(platform::IClock& clock, std::string_view tmpl, const TSaveFile& item);

}  // namespace fetchora::core
