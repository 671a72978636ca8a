#include "core/naming_expand.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <utility>

#include "core/naming_safe_name.h"
#include "core/naming_tokens.h"
#include "core/text.h"

namespace fetchora::core {

namespace {

std::string digits(int value, int width) {
  char buf[16];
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

std::string ExpandTemplate(std::string_view tmpl, const TSaveFile& item, const platform::LocalTime& now) {
  // The file name comes last, so a token inside an offered name stays text.
  const std::array<std::pair<std::string_view, std::string>, 7> table = {{
      {kTokenDate, isoDate(now)},
      {kTokenNick, SafePathElement(CleanNick(item.Nick))},
      {kTokenQQ, item.QQ},
      {kTokenYear, digits(now.Year, 4)},
      {kTokenMonth, digits(now.Month, 2)},
      {kTokenDay, digits(now.Day, 2)},
      {kTokenFileName, SafePathElement(item.RevFile)},
  }};
  std::string text(tmpl);
  for (const auto& [token, value] : table) {
    if (text.find(token) != std::string::npos) text = ReplaceAll(text, token, value);
  }
  return text;
}

std::string ExpandTemplate(platform::IClock& clock, std::string_view tmpl, const TSaveFile& item) {
  return ExpandTemplate(tmpl, item, clock.localTime());
}

}  // namespace fetchora::core
