/*
 * Loads the banner page and keeps it as text for the banner to read. navigate() numbers each
 * request; a file page is read on the spot, a served one on a started thread. Both end in
 * Deliver(), which drops a result whose number is out of date, or else stores it in the shared
 * Loading and posts a message. The current document changes only when takeLoaded() moves that
 * result out, so until then the accessors return the previous page.
 */
#include "online/fetching_browser.h"

#include "core/text.h"
#include "online/meta_cookies.h"
#include "online/page_fetch.h"

namespace fetchora::online {

namespace {

constexpr const char* kFileScheme = "file:///";

// A completed navigation that brought nothing shows an empty page, as a
// browser's error page carries none of the banner's markers.
struct Page {
  std::string html, cookies;
};

// A status outside 200 to 299 and a failed request both end as an empty Page, so the loading
// thread still has something to deliver and the message is posted.
Page Fetch(platform::Platform& os, const std::string& url, std::uint32_t timeoutMs) {
  try {
    const platform::HttpResponse r = GetPage(os.http(), url, timeoutMs);
    if (r.status < 200 || r.status > 299) return {};
    std::string html = os.system().codePageToUtf8(platform::kCodePageGbk, r.body);
    std::string cookies = JoinCookies(r.cookies, MetaSetCookies(html));
    return {std::move(html), std::move(cookies)};
  } catch (const std::exception&) {
    return {};
  }
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Drops everything from `open` up to and including `close` (any case).
std::string DropElements(const std::string& html, const std::string& open, const std::string& close) {
  // Lowering ASCII letters keeps the length, so offsets found in `lower` also fit `html`. `open`
  // and `close` must be given in lower case.
  const std::string lower = LowerAscii(html);
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t start = lower.find(open, at);
    if (start == std::string::npos) break;
    out += html.substr(at, start - at);
    const std::size_t end = lower.find(close, start);
    // An element that is never closed takes the rest of the page with it.
    if (end == std::string::npos) return out;
    at = end + close.size();
  }
  return out + html.substr(at);
}

}  // namespace

std::string HtmlVisibleText(const std::string& html) {
  std::string s = html;
  for (const char* element : {"head", "style", "script"})
    s = DropElements(s, std::string("<") + element, std::string("</") + element + ">");
  std::string text;
  bool inTag = false;
  for (char c : s) {
    if (c == '<') inTag = true;
    if (!inTag) text += c;
    if (c == '>') {
      inTag = false;
      // The blank left for a tag keeps words apart that only a line-break tag separates; the last
      // loop collapses the surplus.
      text += ' ';
    }
  }
  // Resolved after the tags are gone, so a bracket written as an entity stays in the text. "&amp;"
  // goes last: "&amp;lt;" must become "&lt;" and not a bracket.
  for (const auto& [entity, plain] : {std::pair{"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
    text = core::ReplaceAll(text, entity, plain);
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

FetchingBannerBrowser::FetchingBannerBrowser(platform::Platform& os, platform::Hwnd window,
                                             std::uint32_t loadedMessage, std::uint32_t timeoutMs)
    : os_(os), window_(window), loadedMessage_(loadedMessage), timeoutMs_(timeoutMs) {}

void FetchingBannerBrowser::Deliver(Loading& loading, platform::Platform& os, platform::Hwnd window,
                                    std::uint32_t message, std::uint64_t generation,
                                    const std::string& address, std::string html, std::string cookies) {
  {
    std::lock_guard lock(loading.mutex);
    // Loads may finish out of order: with generation 2 current, a late page of generation 1 is
    // dropped here and no message is posted for it.
    if (loading.generation != generation) return;
    loading.ready = true;
    loading.address = address;
    loading.html = std::move(html);
    loading.cookies = std::move(cookies);
  }
  os.windows().postMessage(window, message, 0, 0);
}

void FetchingBannerBrowser::navigate(const std::string& url) {
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(loading_->mutex);
    generation = ++loading_->generation;
    // Also discards a page that came in but was not taken yet, so its message finds nothing to
    // take.
    loading_->ready = false;
  }
  if (url.starts_with(kFileScheme)) {
    // The built-in page, written in the ANSI code page.
    const std::string path = core::ReplaceAll(url.substr(std::string(kFileScheme).size()), "/", "\\");
    std::string html;
    try {
      html = os_.system().ansiToUtf8(os_.files().readFile(path));
    } catch (const std::exception&) {
    }
    Deliver(*loading_, os_, window_, loadedMessage_, generation, url, std::move(html), {});
    return;
  }
  // The thread keeps what it needs: the platform outlives the program's
  // windows, and a window that is gone no longer takes the message.
  std::shared_ptr<Loading> loading = loading_;
  // Locals are captured in place of `this`, so the thread does not touch the browser object, which
  // may be gone before the fetch ends.
  platform::Platform& os = os_;
  const platform::Hwnd window = window_;
  const std::uint32_t message = loadedMessage_;
  const std::uint32_t timeoutMs = timeoutMs_;
  os_.threads().start("Banner", [loading, &os, window, message, timeoutMs, url, generation] {
    Page page = Fetch(os, url, timeoutMs);
    Deliver(*loading, os, window, message, generation, url, std::move(page.html), std::move(page.cookies));
  });
}

bool FetchingBannerBrowser::takeLoaded() {
  {
    std::lock_guard lock(loading_->mutex);
    if (!loading_->ready) return false;
    loading_->ready = false;
    address_ = std::move(loading_->address);
    html_ = std::move(loading_->html);
    cookies_ = std::move(loading_->cookies);
  }
  // Called after the lock is released, so that a handler which navigates again can take the mutex.
  if (onDocument_) onDocument_();
  return true;
}

std::string FetchingBannerBrowser::visibleText() const {
  return HtmlVisibleText(html_);
}

}  // namespace fetchora::online
