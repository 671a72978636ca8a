/*
 * Fetches a URL with a blocking libcurl transfer and hands the body to a sink piece by piece. Both
 * public calls end in perform, which sets up a fresh handle, runs it and turns the outcome into a
 * response or an exception. While curl_easy_perform runs, libcurl calls back into TakeBody for the
 * body and CollectCookie for each header line. TakeBody can only stop a transfer by its return
 * value, so it leaves the reason in a BodyTarget that perform reads afterwards.
 */
#include "platform/curl/curl_http.h"

#include <curl/curl.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

namespace fetchora::curl {

namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

constexpr long kMaxRedirects = 5;

// Where the body goes, and how much of it may come.
struct BodyTarget {
  // Borrowed from the caller of perform, and used only while the transfer runs.
  const platform::HttpBodySink* sink = nullptr;
  std::uint64_t maxBytes = 0;
  std::uint64_t received = 0;
  bool tooLarge = false;
  std::exception_ptr error;
};

// With a limit of 10 and two pieces of 6 bytes, the first reaches the sink and the second brings
// the count to 12 and is dropped whole. Exactly 10 bytes would still pass.
std::size_t TakeBody(char* data, std::size_t size, std::size_t count, void* out) {
  auto& target = *static_cast<BodyTarget*>(out);
  const std::size_t n = size * count;
  target.received += n;
  if (target.received > target.maxBytes) {
    target.tooLarge = true;
    return 0;  // ends the transfer
  }
  // An exception must not unwind through libcurl's C frames, so it is kept here and thrown again
  // once curl_easy_perform has returned.
  try {
    (*target.sink)(std::string_view(data, n));
  } catch (...) {
    target.error = std::current_exception();
    return 0;
  }
  return n;
}

// Collects the name=value part of every Set-Cookie header, joined with
// "; " as a browser's document.cookie shows them.
std::size_t CollectCookie(char* data, std::size_t size, std::size_t count, void* out) {
  // libcurl passes one complete header line per call, without a terminating zero, so the length
  // has to come from size * count.
  const std::string line(data, size * count);
  constexpr std::string_view kName = "set-cookie:";
  if (line.size() > kName.size()) {
    std::string head = line.substr(0, kName.size());
    // Header names are case-insensitive; only the copy in head is lowered, so the cookie itself
    // keeps its case.
    for (char& c : head)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (head == kName) {
      std::string value = line.substr(kName.size());
      // Cuts the attributes and the line end: " id=7; Path=/" becomes " id=7", and the leading
      // space goes below.
      value = value.substr(0, value.find_first_of(";\r\n"));
      const std::size_t first = value.find_first_not_of(' ');
      if (first != std::string::npos) {
        auto& cookies = *static_cast<std::string*>(out);
        if (!cookies.empty()) cookies += "; ";
        cookies += value.substr(first);
      }
    }
  }
  // Any other count would make libcurl abort the transfer, so lines that are no cookie are
  // reported as consumed too.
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
  std::string body;
  const platform::HttpBodySink sink = [&body](std::string_view piece) { body.append(piece); };
  // No count can exceed UINT64_MAX, so this body has no size limit.
  platform::HttpResponse response = perform(url, timeoutMs, UINT64_MAX, sink);
  response.body = std::move(body);
  return response;
}

platform::HttpResponse CurlHttp::getLimited(const std::string& url, std::uint32_t timeoutMs,
                                            std::uint64_t maxBytes, const platform::HttpBodySink& sink) {
  return perform(url, timeoutMs, maxBytes, sink);
}

platform::HttpResponse CurlHttp::perform(const std::string& url, std::uint32_t timeoutMs,
                                         std::uint64_t maxBytes, const platform::HttpBodySink& sink) {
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
  // Keeps libcurl from using signals for its time-outs, which is unsafe in a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Fetchora");
  BodyTarget target;
  target.sink = &sink;
  target.maxBytes = maxBytes;
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, TakeBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &target);
  // An announced length above the limit ends the transfer before the body.
  if (maxBytes < static_cast<std::uint64_t>(INT64_MAX))
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, CollectCookie);
  // Header lines of redirect answers come through here as well, so their cookies are collected
  // along with those of the final answer.
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &response.cookies);
  const CURLcode code = curl_easy_perform(h);
  // A stop by TakeBody reaches this point as a plain write error, so the stored reasons must be
  // looked at before Check reports the code.
  if (target.error) std::rethrow_exception(target.error);
  if (target.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
    throw platform::HttpTooLarge("the answer of " + url + " is larger than " + std::to_string(maxBytes) +
                                 " bytes");
  Check(code, url);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  return response;
}

}  // namespace fetchora::curl
