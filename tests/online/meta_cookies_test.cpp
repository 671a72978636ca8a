/*
 * Feeds small HTML texts to MetaSetCookies and compares the cookie list it builds from their meta
 * tags.
 */
#include "online/meta_cookies.h"

#include <gtest/gtest.h>

namespace fetchora::online {
namespace {

// Letter case, quoting and attribute order do not matter, and several cookies are joined with ";
// ". A longer tag name, a value without a name and a tag that is never closed give nothing.
TEST(MetaCookiesTest, TakesTheNameValueOfEverySetCookieMetaTag) {
  struct Case {
    const char* html;
    const char* cookies;
  } cases[] = {
      {R"(<head><meta http-equiv="Set-Cookie" content="VER=15.12.01; path=/"></head>)", "VER=15.12.01"},
      {R"(<META HTTP-EQUIV='set-cookie' CONTENT='a=1'><meta http-equiv=Set-Cookie content=VER=2 />)",
       "a=1; VER=2"},
      {R"(<meta content="VER=3" http-equiv="Set-Cookie">)", "VER=3"},
      {R"(<meta http-equiv="Content-Type" content="text/html; charset=gb2312"><body>VER=4</body>)", ""},
      {R"(<metadata http-equiv="Set-Cookie" content="VER=5"><meta http-equiv="Set-Cookie" content="=6">)",
       ""},
      {R"(<meta http-equiv="Set-Cookie" content="VER=7")", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(MetaSetCookies(c.html), c.cookies);
  }
}

}  // namespace
}  // namespace fetchora::online
