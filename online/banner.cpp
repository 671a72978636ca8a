/*
 * Shows the served banner page and replaces it with a built-in one when it does not arrive. start
 * navigates, and each completed document is judged by the marker in its body: the served marker
 * passes the VER cookie to the update check, the fallback marker needs no action, and neither
 * leads to showFallback.
 */
#include "online/banner.h"

#include "core/runtime.h"
#include "core/text.h"
#include "online/version.h"

namespace fetchora::online {

// Splits at each semicolon or blank, so "a=1; VER=2.0" also yields an empty piece, which is
// skipped for having no "=". The first match wins, and its value keeps any further "=".
std::string CookieValue(const std::string& cookies, const std::string& name) {
  std::size_t begin = 0;
  while (begin < cookies.size()) {
    std::size_t end = cookies.find_first_of("; ", begin);
    if (end == std::string::npos) end = cookies.size();
    const std::string pair = cookies.substr(begin, end - begin);
    const std::size_t eq = pair.find('=');
    if (eq != std::string::npos && core::SameText(pair.substr(0, eq), name)) return pair.substr(eq + 1);
    begin = end + 1;
  }
  return {};
}

// The marker sits in the body tag's onload, so it is part of the body's outer HTML. Without it the
// completed fallback page would count as a failed load and be written again.
std::string FallbackBannerHtml(const OnlineSettings& settings) {
  const std::string site = ServerUrl(settings, "");
  return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
         "<base target=\"_blank\">\r\n"
         "<style type=\"text/css\">\r\n"
         "body{margin:0;font-size:12px;color:#009900;background:#ffffff "
         "url(data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=);overflow:hidden;}\r\n"
         "a{color:#009900;text-decoration:none}\r\n"
         ".corner{position:absolute;right:0;bottom:0;width:0;height:0;border-left:10px solid transparent;"
         "border-bottom:10px solid #009900;}\r\n"
         "</style></head>\r\n"
         "<body scroll=\"no\" onselectstart=\"return false\" onload=\"WebSelf\">\r\n"
         "<div><a href=\"" +
         site + "/\">Morvane软件</a> | <a href=\"" + site +
         "/product/Fetchora.html\">Fetchora QQ文件自动接收</a> | <a href=\"" + site +
         "/product/\">更多软件</a></div>\r\n<div>联系我们: <a href=\"" + site +
         "/contact.html\">客服与反馈</a></div>\r\n<div class=\"corner\"></div>\r\n</body></html>\r\n";
}

Banner::Banner(core::Runtime& rt, OnlineSettings settings, IBannerBrowser& browser,
               std::function<void(const std::string&)> checkUpdate)
    : rt_(rt), settings_(std::move(settings)), browser_(browser), checkUpdate_(std::move(checkUpdate)) {}

std::string Banner::pageUrl() const {
  return ServerUrl(settings_, std::string("/Fetchora.htm?v=") + kVersionText);
}

void Banner::start() {
  browser_.navigate(pageUrl());
}

void Banner::showFallback() {
  busy_ = 1;
  const std::string path = rt_.GCF.AppData + kFallbackBannerFile;
  rt_.os.files().writeFile(path, rt_.os.system().utf8ToAnsi(FallbackBannerHtml(settings_)));
  browser_.navigate("file:///" + core::ReplaceAll(path, "\\", "/"));
}

void Banner::MvWebBrowserDocumentComplete() {
  try {
    browser_.fitBody();
    browser_.clearScratchList();
    if (busy_ == 0) {
      const std::string body = browser_.bodyOuterHtml();
      const std::size_t served = body.find(kServedBannerMarker);
      if (served == std::string::npos && body.find(kFallbackBannerMarker) == std::string::npos)
        showFallback();
      // A served page without the cookie still calls checkUpdate_, with an empty text.
      if (served != std::string::npos && served >= 1) checkUpdate_(CookieValue(browser_.cookie(), "VER"));
      busy_ = 0;
    }
    browser_.clearScratchList();
  } catch (const std::exception& e) {
    core::AddLog(rt_, std::string("Banner: ") + e.what(), 2);
  }
}

}  // namespace fetchora::online
