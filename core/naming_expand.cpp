/*
 * Turns a naming template into text for one offer. The value of each token is worked out first,
 * with names made safe and date parts padded with zeros; a single pass from left to right then
 * puts them in.
 */
#include "core/naming_expand.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

#include "core/naming_safe_name.h"
#include "core/naming_tokens.h"
#include "core/text.h"

namespace fetchora::core {

namespace {

std::string digits(int value, int width) {
  char buf[16];
  // The width is a minimum: 7 at width 2 gives "07", while a longer number is not cut.
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

std::string isoDate(const platform::LocalTime& t) {
  return digits(t.Year, 4) + "-" + digits(t.Month, 2) + "-" + digits(t.Day, 2);
}

}  // namespace

std::string CleanNick(std::string_view nick) {
  static constexpr std::string_view kNickSet = "\"'*/:<>?\\|";
  std::string kept;
  kept.reserve(nick.size());
  std::copy_if(nick.begin(), nick.end(), std::back_inserter(kept),
               [](char c) { return kNickSet.find(c) == std::string_view::npos; });
  return Trim(kept);
}

std::string ExpandTokens(std::string_view tmpl, std::span<const TokenValue> values) {
  std::string text;
  text.reserve(tmpl.size());
  std::size_t at = 0;
  while (at < tmpl.size()) {
    const auto hit = std::find_if(values.begin(), values.end(), [&](const TokenValue& v) {
      // An empty token would match everywhere without moving `at`, and the loop would never end.
      // Near the end of the template substr gives a shorter piece, which simply fails to match.
      return !v.token.empty() && tmpl.substr(at, v.token.size()) == v.token;
    });
    if (hit == values.end()) {
      text += tmpl[at++];
    } else {
      text += hit->value;
      at += hit->token.size();
    }
  }
  return text;
}

std::string ExpandTemplate(std::string_view tmpl, const TSaveFile& item, const platform::LocalTime& now) {
  const std::array<TokenValue, 7> table = {{
      {kTokenDate, isoDate(now)},
      {kTokenNick, SafePathElement(CleanNick(item.Nick))},
      {kTokenQQ, SafePathElement(item.QQ)},
      {kTokenYear, digits(now.Year, 4)},
      {kTokenMonth, digits(now.Month, 2)},
      {kTokenDay, digits(now.Day, 2)},
      {kTokenFileName, SafePathElement(item.RevFile)},
  }};
  return ExpandTokens(tmpl, table);
}

std::string ExpandTemplate(platform::IClock& clock, std::string_view tmpl, const TSaveFile& item) {
  // The clock is read once, so the full date and its separate parts agree even around midnight.
  return ExpandTemplate(tmpl, item, clock.localTime());
}

}  // namespace fetchora::core
