#include "platform/curl/curl_http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace fetchora::curl {

namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

constexpr long kMaxRedirects = 5;

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Collects the name=value part of every Set-Cookie header, joined with
// "; " as a browser's document.cookie shows them.
std::size_t CollectCookie(char* data, std::size_t size, std::size_t count, void* out) {
  const std::string line(data, size * count);
  constexpr std::string_view kName = "set-cookie:";
  if (line.size() > kName.size()) {
    std::string head = line.substr(0, kName.size());
    for (char& c : head)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (head == kName) {
      std::string value = line.substr(kName.size());
      value = value.substr(0, value.find_first_of(";\r\n"));
      const std::size_t first = value.find_first_not_of(' ');
      if (first != std::string::npos) {
        auto& cookies = *static_cast<std::string*>(out);
        if (!cookies.empty()) cookies += "; ";
        cookies += value.substr(first);
      }
    }
  }
  return size * count;
}

void Check(CURLcode code, const std::string& url) {
  if (code == CURLE_OK) return;
  if (code == CURLE_OPERATION_TIMEDOUT) throw platform::HttpError("no answer in time from " + url);
  throw platform::HttpError(std::string(curl_easy_strerror(code)) + ": " + url);
}

}  // namespace

CurlHttp::CurlHttp() {
  // curl_global_init is not safe to run while another thread uses libcurl.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

platform::HttpResponse CurlHttp::get(const std::string& url, std::uint32_t timeoutMs) {
  Easy easy(curl_easy_init());
  if (!easy) throw platform::HttpError("cannot start a transfer for " + url);
  platform::HttpResponse response;
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // A manifest entry must not make the program read local files or speak
  // other protocols.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Fetchora");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.body);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, CollectCookie);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &response.cookies);
  Check(curl_easy_perform(h), url);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  return response;
}

}  // namespace fetchora::curl
