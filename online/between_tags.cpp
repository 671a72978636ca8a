/*
 * Cuts in two steps, first through the opening tag and then from the closing one, so a `close`
 * standing ahead of a found `open` is not matched.
 */
#include "online/between_tags.h"

#include "core/text.h"

namespace fetchora::online {

std::string BetweenTags(const std::string& page, const std::string& open, const std::string& close) {
  std::string r = page;
  if (!open.empty()) {
    const std::size_t p = r.find(open);
    const std::size_t skip = p == std::string::npos ? open.size() - 1 : p + open.size();
    r.erase(0, std::min(skip, r.size()));
  }
  const std::size_t q = r.find(close);
  r = q == std::string::npos ? std::string() : r.substr(0, q);
  return core::Trim(r);
}

}  // namespace fetchora::online
