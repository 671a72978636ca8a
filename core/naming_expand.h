// Expansion of a naming template for one file offer.
#pragma once

#include <string>
#include <string_view>

#include "core/unit_define.h"
#include "platform/clock.h"
#include "platform/types.h"

namespace fetchora::core {

// The nickname as a template value: without the ten characters that no
// file name may hold (" ' * / : < > ? \ |), then trimmed.
std::string CleanNick(std::string_view nick);

// The template with every token replaced for `item`, the date tokens taken
// from `now`. Tokens match exactly and with case; other text stays as is.
// The nickname and the offered name are made safe path elements.
std::string ExpandTemplate(std::string_view tmpl, const TSaveFile& item, const platform::LocalTime& now);

// The same with the date tokens from the clock at this moment.
std::string ExpandTemplate(platform::IClock& clock, std::string_view tmpl, const TSaveFile& item);

}  // namespace fetchora::core
