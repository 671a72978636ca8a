/*
 * Fetches a page into memory by joining the pieces of a size-limited GET and handing them back as
 * the response's body.
 */
#include "online/page_fetch.h"

#include "platform/streams.h"

namespace fetchora::online {

platform::HttpResponse GetPage(platform::IHttp& http, const std::string& url, std::uint32_t timeoutMs,
                               std::uint64_t maxBytes) {
  std::string body;
  platform::HttpResponse response = platform::GetLimited(
      http, url, timeoutMs, maxBytes, [&body](std::string_view piece) { body.append(piece); });
  response.body = std::move(body);
  return response;
}

}  // namespace fetchora::online
