// The news pop-up's content, taken from a page of the web server.
#pragma once

#include <cstdint>
#include <string>

namespace fetchora::core {
struct Runtime;
}

namespace fetchora::online {

inline constexpr const char* kPopPagePath = "/Fetchora_Pop.htm";

struct TPopParam {
  std::string Pic;  // a JPEG picture in Base64
  std::string Title;
  std::string Content;
  std::string URL;  // opened when the pop-up is clicked
  std::string ShareUrl;
};

// Fetches the page (GBK text) and fills the four fields from their tags.
// False when the page cannot be fetched; `param` then keeps its values.
bool GetPopParam(core::Runtime& rt, const std::string& address, std::uint32_t timeoutMs, TPopParam& param);

}  // namespace fetchora::online
