#include "shell/storage_folder.h"

namespace fetchora::shell {

std::string WithTrailingBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

void GlobalPathButtonClick(platform::Platform& os, platform::Hwnd owner, Control& path) {
  const auto chosen = os.dialogs().browseFolder(owner, "选择文件夹", path.text());
  if (!chosen) return;
  path.setText(WithTrailingBackslash(*chosen));
  // The process runs with SEM_FAILCRITICALERRORS: a drive that is not ready
  // answers here without a system dialog.
  if (!os.files().directoryExists(path.text()))
    os.dialogs().messageBox(owner, "选择的目录不正确!", "Morvane软件",
                            platform::mb::kOk | platform::mb::kIconWarning);
}

void GlobalPathDblClick(platform::Platform& os, platform::Hwnd owner, Control& path) {
  os.system().shellExecute(owner, "Open", path.text(), "", "", platform::sw::kShowNormal);
}

}  // namespace fetchora::shell
