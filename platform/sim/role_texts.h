// The localized role names of a Chinese (zh-CN) system, as GetRoleText gives them.
#pragma once

#include <cstdint>
#include <string>

namespace fetchora::sim {

std::string chineseRoleText(std::uint32_t role);

}  // namespace fetchora::sim
