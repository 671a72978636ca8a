// The records grid on the "接收记录" tab: a report-mode list view that shows
// the rows the records panel holds, with the record number in front. The
// number, the date and the nickname stay in view when it scrolls sideways,
// which it does by whole columns.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "shell/frozen_columns.h"
#include "shell/main_window.h"

namespace fetchora::win32::view {

class RecordsGrid {
 public:
  // How often the grid looks for new rows in the panel.
  static constexpr UINT_PTR kPollTimer = 0x6752;

  RecordsGrid(shell::TFetchora& main, HWND list, int dpi);
  ~RecordsGrid();
  RecordsGrid(const RecordsGrid&) = delete;
  RecordsGrid& operator=(const RecordsGrid&) = delete;

  HWND hwnd() const { return list_; }
  // Shows the panel's rows when they changed since the last look.
  void poll();
  bool onNotify(const NMHDR& hdr, LRESULT& result);
  // The find dialog over the rows shown.
  void find(HWND owner);

  static LRESULT CALLBACK listProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);

 private:
  void addColumns(int dpi);
  void fill();
  // Scrolls sideways to `first` columns behind the frozen ones.
  void scrollColumns(int first);
  bool onListMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  void onHScroll(WORD code);

  shell::TFetchora& main_;
  HWND list_;
  std::vector<std::vector<std::string>> shown_;
  shell::FrozenColumns frozen_;
};

}  // namespace fetchora::win32::view
