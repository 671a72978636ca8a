// The HTTP client against a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>

#include "local_http_server.h"
#include "platform/curl/curl_http.h"

namespace fetchora::online::testing {
namespace {

// An error status is a normal result here: the 404 must come back with its body and not as an
// HttpError.
TEST(CurlHttpTest, AnyStatusIsAnAnswerAndCookiesComeAlong) {
  LocalHttpServer server;
  server.serve("/page?a=b&c=d", {200, "body 1", "VER=15.12.01; path=/", 0});
  server.serve("/missing", {404, "gone", {}, 0});
  curl::CurlHttp http;
  struct Case {
    const char* target;
    int status;
    const char* body;
    // Only the name and value survive: "VER=15.12.01; path=/" is expected back without its path
    // attribute.
    const char* cookies;
  } cases[] = {{"/page?a=b&c=d", 200, "body 1", "VER=15.12.01"}, {"/missing", 404, "gone", ""}};
  for (const Case& c : cases) {
    const platform::HttpResponse r = http.get(server.base() + c.target, 2000);
    EXPECT_EQ(r.status, c.status) << c.target;
    EXPECT_EQ(r.body, c.body) << c.target;
    EXPECT_EQ(r.cookies, c.cookies) << c.target;
  }
  // The query must arrive unchanged, and each get must make exactly one request.
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"/page?a=b&c=d", "/missing"}));
}

TEST(CurlHttpTest, NoAnswerInTimeAndForeignAddressesAreErrors) {
  LocalHttpServer server;
  server.serve("/slow", {200, "late", {}, 3000});
  curl::CurlHttp http;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(http.get(server.base() + "/slow", 200), platform::HttpError);
  // The bound lies between the 200 ms limit and the page's 3000 ms delay: it leaves room for a
  // slow machine, yet a client that waited for the page would fail.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  // Only web addresses are fetched: a manifest cannot make the program
  // read a local file.
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "not an address"})
    EXPECT_THROW(http.get(url, 1000), platform::HttpError) << url;
}

}  // namespace
}  // namespace fetchora::online::testing
