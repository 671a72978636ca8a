/*
 * Drives the modal dialogs and the HTTP client. A dialog call blocks its own thread, so
 * answerDialog first starts a helper thread that finds the dialog by title, fills it in and
 * presses a button; the call then returns and its result is compared. Each helper is joined before
 * the next dialog opens. The HTTP part needs no server for its first check and runs the others
 * only when their environment variables are set.
 */
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "smoke_groups.h"

namespace fetchora::win32::smoke {

namespace {

// Answers the dialog with `title` from another thread, the way the program
// answers QQ's dialogs: find it, then act on it.
std::shared_ptr<platform::IThread> answerDialog(Win32Platform& os, const std::vector<std::string>& titles,
                                                std::function<void(platform::Hwnd)> act) {
  // titles and act are copied into the thread, but os is held by reference, as is whatever act
  // itself captured, so callers must join before those go away. The search gives up after 100
  // tries, about 5 s, without calling act.
  return os.threads().start("smoke-answer", [&os, titles, act] {
    for (int i = 0; i < 100; ++i) {
      // The first title that matches wins; later ones are then not looked up. #32770 is the window
      // class of standard Windows dialogs.
      platform::Hwnd dialog = 0;
      for (const auto& title : titles)
        dialog = dialog ? dialog : os.windows().findWindow(std::string("#32770"), title);
      if (dialog && os.windows().isVisible(dialog)) {
        os.clock().sleep(100);  // let it finish its initialisation
        act(dialog);
        return;
      }
      os.clock().sleep(50);
    }
  });
}

platform::Hwnd childOfClass(Win32Platform& os, platform::Hwnd parent, const std::string& cls) {
  platform::Hwnd found = 0;
  os.windows().enumChildWindows(parent, [&](platform::Hwnd h) {
    if (os.windows().className(h) == cls) found = h;
    // Returning false ends the enumeration, so the first match is kept; with no match the result
    // is 0.
    return found == 0;
  });
  return found;
}

void press(Win32Platform& os, platform::Hwnd dialog, int id) {
  // The id in the low word with a zero high word reads as a button click. Posting lets the helper
  // go on without waiting for the dialog to close.
  os.windows().postMessage(dialog, WM_COMMAND, static_cast<std::uint64_t>(id), 0);
}

void checkMessageAndInputBoxes(Win32Platform& os, Checks& c) {
  auto& dialogs = os.dialogs();
  auto t1 = answerDialog(os, {"Fetchora smoke box"}, [&](platform::Hwnd d) { press(os, d, IDOK); });
  c.expect(
      "dialogs: message box answered OK",
      dialogs.messageBox(0, "文本", "Fetchora smoke box", platform::mb::kOkCancel) == platform::mb::kIdOk);
  t1->join();

  auto t2 = answerDialog(os, {"Fetchora smoke input"}, [&](platform::Hwnd d) {
    // The text is sent, not posted, so it is in place before the OK that follows is handled.
    os.windows().sendSetText(childOfClass(os, d, "Edit"), "输入的文字");
    press(os, d, IDOK);
  });
  c.expect(
      "dialogs: input box gives the typed text",
      dialogs.inputBox("Fetchora smoke input", "提示", "默认") == std::optional<std::string>("输入的文字"));
  // The next helper looks for the same title, so this dialog and its helper must be finished
  // first.
  t2->join();

  auto t3 = answerDialog(os, {"Fetchora smoke input"}, [&](platform::Hwnd d) { press(os, d, IDCANCEL); });
  // Cancelling must give no value at all, not the default text.
  c.expect("dialogs: input box cancelled",
           !dialogs.inputBox("Fetchora smoke input", "提示", "默认").has_value());
  t3->join();
}

void checkFolderDialog(Win32Platform& os, Checks& c) {
  const auto temp = os.system().environment("TEMP").value_or("C:\\");
  // The window is found by the shell's own title, which depends on the system language, and not by
  // the text passed to browseFolder.
  auto t = answerDialog(os, {"浏览文件夹", "选择文件夹", "Browse for Folder"},
                        [&](platform::Hwnd d) { press(os, d, IDOK); });
  const auto chosen = os.dialogs().browseFolder(0, "Fetchora smoke folder", temp);
  t->join();
  // Windows paths ignore case, so the returned folder may differ from TEMP in case alone.
  c.expect("dialogs: folder dialog starts in and returns the start folder",
           chosen && os.files().directoryExists(*chosen) && _stricmp(chosen->c_str(), temp.c_str()) == 0);
}

void checkSaveDialog(Win32Platform& os, Checks& c) {
  const auto temp = os.system().environment("TEMP").value_or("C:");
  const std::string target = temp + "\\保存的表.csv";
  auto t = answerDialog(os, {"Fetchora smoke save"}, [&](platform::Hwnd d) {
    os.windows().sendSetText(childOfClass(os, d, "Edit"), target);
    press(os, d, IDOK);
  });
  const auto chosen = os.dialogs().saveFile(0, "Fetchora smoke save", {{"CSV", "*.csv"}, {"Text", "*.txt"}},
                                            "csv", "records.csv");
  t->join();
  // Filters count from 1, so 1 is the CSV entry that the dialog starts with.
  c.expect("dialogs: Save dialog returns the typed path",
           chosen && _stricmp(chosen->path.c_str(), target.c_str()) == 0 && chosen->filterIndex == 1);
}

void checkHttp(Win32Platform& os, Checks& c) {
  auto& http = os.http();
  try {
    http.get("http://127.0.0.1:1/", 3000);
    c.expect("http: refused connection throws", false);
  } catch (const platform::HttpError&) {
    c.expect("http: refused connection throws", true);
  }
  if (const char* url = std::getenv("FETCHORA_SMOKE_URL")) {
    const auto response = http.get(url, 5000);
    c.expect("http: GET answers 200 with a body", response.status == 200 && !response.body.empty());
  }
  if (const char* url = std::getenv("FETCHORA_SMOKE_SILENT_URL")) {
    const auto start = os.clock().tickCount();
    try {
      http.get(url, 1000);
      c.expect("http: silent server times out", false);
    } catch (const platform::HttpError&) {
      const auto waited = platform::ticksBetween(start, os.clock().tickCount());
      // The request asks for 1000 ms; the wide 10 s bound only tells a time-out from a hang.
      c.expect("http: silent server times out within 10 s", waited < 10000);
    }
  }
}

}  // namespace

void checkDialogs(Win32Platform& os, Checks& c) {
  checkMessageAndInputBoxes(os, c);
  checkFolderDialog(os, c);
  checkSaveDialog(os, c);
}

void checkHttpClient(Win32Platform& os, Checks& c) {
  checkHttp(os, c);
}

}  // namespace fetchora::win32::smoke
