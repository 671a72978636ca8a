// The export window TExportForm: a small modal window over the main window
// with the button "确定导出Excel"; however it is closed, the export goes on.
#pragma once

#include <windows.h>

#include "store/records_view.h"

namespace fetchora::win32::view {

class ExportWindow : public store::IExportWindow {
 public:
  explicit ExportWindow(HWND owner) : owner_(owner) {}
  void showModal() override;

 private:
  HWND owner_;
};

}  // namespace fetchora::win32::view
