// Cookies a page sets itself with <meta http-equiv="Set-Cookie" content="...">,
// as a browser keeps them: the banner page of a plain static web server
// reports the version that way.
#pragma once

#include <string>

namespace fetchora::online {

// The name=value part of every such tag, in page order, joined with "; ".
// Attribute names and the http-equiv value compare without regard to case;
// values may be quoted with " or ' or not at all.
std::string MetaSetCookies(const std::string& html);

// `a` and `b` joined with "; ", either of them possibly empty.
std::string JoinCookies(const std::string& a, const std::string& b);

}  // namespace fetchora::online
