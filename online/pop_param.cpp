/*
 * Downloads the pop-up page, converts it to UTF-8 and cuts the title, link, text and picture out
 * of its tags.
 */
#include "online/pop_param.h"

#include "core/runtime.h"
#include "online/between_tags.h"
#include "online/page_fetch.h"

namespace fetchora::online {

// `param` is written only after fetching and converting succeed. A status outside 200 to 299
// returns false without a log line; an exception is logged. `ShareUrl` is left as it was.
bool GetPopParam(core::Runtime& rt, const std::string& address, std::uint32_t timeoutMs, TPopParam& param) {
  std::string page;
  try {
    const platform::HttpResponse response = GetPage(rt.os.http(), address, timeoutMs);
    if (response.status < 200 || response.status > 299) return false;
    // The page is GBK text whatever the system's code page is.
    page = rt.os.system().codePageToUtf8(platform::kCodePageGbk, response.body);
  } catch (const std::exception& e) {
    core::AddLog(rt, std::string("Pop: ") + e.what(), 2);
    return false;
  }
  param.Title = BetweenTags(page, "<title>", "</title>");
  param.URL = BetweenTags(page, "<url>", "</url>");
  param.Content = BetweenTags(page, "<content>", "</content>");
  param.Pic = BetweenTags(page, "<pic>", "</pic>");
  return true;
}

}  // namespace fetchora::online
