// The five columns of the records grid and how a row shows in them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "store/record_store.h"

namespace fetchora::store {

enum class CellAlign { Left, Center };

struct GridColumn {
  const char* field;
  const char* title;
  int width;  // pixels
  CellAlign align;
};

inline constexpr std::array<GridColumn, 5> kRecordColumns{{
    {"iDate", "日期", 142, CellAlign::Center},
    {"Nick", "昵称", 99, CellAlign::Center},
    {"Name", "文件名", 182, CellAlign::Left},
    {"QQ", "QQ", 76, CellAlign::Center},
    {"Path", "存放路径", 191, CellAlign::Left},
}};

// "yyyy-MM-dd hh:nn:ss" shown as "yyyy/MM/dd hh:nn:ss"; other text as it is.
std::string DisplayDate(const std::string& iDate);

// The grid as its exporters see it: the column titles and each row's cell
// texts, in column order.
struct GridTable {
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> rows;
};

GridTable MakeGridTable(const std::vector<RevRow>& rows);

}  // namespace fetchora::store
