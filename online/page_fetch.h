// A page of the web server (banner, pop-up page), fetched whole but never
// larger than a page can sensibly be.
#pragma once

#include <cstdint>
#include <string>

#include "platform/http.h"

namespace fetchora::online {

// The largest page the program reads (its pages are a few kilobytes).
inline constexpr std::uint64_t kMaxPageBytes = 1ull << 20;

// GET of `url` with its body; throws HttpError, HttpTooLarge above
// `maxBytes`.
platform::HttpResponse GetPage(platform::IHttp& http, const std::string& url, std::uint32_t timeoutMs,
                               std::uint64_t maxBytes = kMaxPageBytes);

}  // namespace fetchora::online
