// Text in code page 936 (GBK), whatever the system's own code page is.
#pragma once

#include <string>

namespace fetchora::online {

// GBK bytes to UTF-8; a byte sequence GBK does not define becomes U+FFFD.
std::string Cp936ToUtf8(const std::string& gbk);

}  // namespace fetchora::online
