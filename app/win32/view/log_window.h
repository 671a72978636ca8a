// The diagnostics window TLogForm on the screen: four rich-text panes in two
// columns with splitters, fed with the log's lines while it is open.
#pragma once

#include <windows.h>

#include <array>

#include "app/win32/view/gdi.h"
#include "core/diagnostics_log.h"
#include "platform/win32/handles.h"
#include "shell/main_window.h"

namespace fetchora::win32::view {

class LogWindow : public core::ILogPanes {
 public:
  LogWindow(shell::TFetchora& main, shell::TLogForm& panes, int dpi);
  ~LogWindow() override;
  LogWindow(const LogWindow&) = delete;
  LogWindow& operator=(const LogWindow&) = delete;

  shell::TLogForm* panes() const { return panes_; }
  void show();
  // A line for channel 0..3 (UI thread): into the panes' logic and on screen.
  void appendLine(int channel, const std::string& text) override;

  static LRESULT CALLBACK windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

 private:
  LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp);
  void placeOverOwner();
  void createPanes();
  void layout();
  int focusedChannel();
  void contextMenu();
  void copyToClipboard(const std::string& text);
  // Splitter dragging: 0 none, 1 the columns, 2 left rows, 3 right rows.
  int splitterAt(POINT p);
  void drag(POINT p);

  shell::TFetchora& main_;
  shell::TLogForm* panes_;
  int dpi_;
  // The rich-text panes' library, loaded while the window lives.
  UniqueLibrary richEdit_;
  HWND hwnd_ = nullptr;
  std::array<HWND, 4> edits_{};  // by channel
  UniqueFont font_;
  int leftWidth_;
  std::array<int, 2> upperHeight_;  // left, right column
  int dragging_ = 0;
};

}  // namespace fetchora::win32::view
