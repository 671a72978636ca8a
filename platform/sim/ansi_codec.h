// The ANSI code page of the simulated system: GBK (code page 936), through
// iconv. Characters GBK cannot hold become '?', as WideCharToMultiByte does.
#pragma once

#include <string>

namespace fetchora::sim {

std::string utf8ToGbk(const std::string& utf8);
std::string gbkToUtf8(const std::string& gbk);

// Bytes in the given Windows code page to UTF-8; each byte that starts no
// valid sequence becomes U+FFFD. Throws when the code page is unknown here.
std::string codePageToUtf8(unsigned codePage, const std::string& bytes);

}  // namespace fetchora::sim
