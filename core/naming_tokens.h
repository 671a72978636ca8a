// The naming tokens and the fixed lists of folder styles and file-name rules
// that the main window offers.
#pragma once

#include <array>
#include <string_view>

namespace fetchora::core {

inline constexpr std::string_view kTokenDate = "<日期>";
inline constexpr std::string_view kTokenNick = "<昵称>";
inline constexpr std::string_view kTokenQQ = "<QQ>";
inline constexpr std::string_view kTokenYear = "<年>";
inline constexpr std::string_view kTokenMonth = "<月>";
inline constexpr std::string_view kTokenDay = "<日>";
inline constexpr std::string_view kTokenFileName = "<文件名>";
// Only the finished message knows this one: the number of files received.
inline constexpr std::string_view kTokenCount = "<数量>";

// The folder styles of `GlobalStyle`, in the order of the drop-down list.
inline constexpr std::array<std::string_view, 15> kFolderStyles = {
    "<日期>", "<日期>\\<昵称>", "<日期>\\<昵称>\\<QQ>", "<日期>\\<QQ>", "<日期>\\<QQ>\\<昵称>",
    "<昵称>", "<昵称>\\<日期>", "<昵称>\\<日期>\\<QQ>", "<昵称>\\<QQ>", "<昵称>\\<QQ>\\<日期>",
    "<QQ>",   "<QQ>\\<昵称>",   "<QQ>\\<昵称>\\<日期>", "<QQ>\\<日期>", "<QQ>\\<日期>\\<昵称>",
};
inline constexpr std::string_view kDefaultFolderStyle = "<日期>\\<昵称>";

// The file-name rules of `GlobalFile`, in the order of the drop-down list.
inline constexpr std::array<std::string_view, 5> kFileNameRules = {
    "<文件名>", "<昵称>-<文件名>", "<日期>-<文件名>", "<日期>-<昵称>-<文件名>", "<昵称>-<日期>-<文件名>",
};
inline constexpr std::string_view kDefaultFileNameRule = "<文件名>";

}  // namespace fetchora::core
