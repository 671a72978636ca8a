// The ANSI code page of the simulated system: GBK (code page 936), through
// iconv. Characters GBK cannot hold become '?', as WideCharToMultiByte does.
#pragma once

#include <string>

namespace fetchora::sim {

std::string utf8ToGbk(const std::string& utf8);
std::string gbkToUtf8(const std::string& gbk);

}  // namespace fetchora::sim
