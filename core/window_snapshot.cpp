/*
 * Reads windows and processes through the platform interfaces held by Runtime. The searches walk
 * the sibling chain of the foreground window from its first member until a handle of 0, reading
 * titles and classes afresh each time, so nothing is cached between calls. The remaining functions
 * are plain text helpers for names, titles and paths.
 */
#include "core/window_snapshot.h"

#include <algorithm>

#include "core/text.h"

namespace fetchora::core {

using namespace platform;

TWinInfo GetWinInfo(Runtime& rt, Hwnd h) {
  IWindows& w = rt.os.windows();
  TWinInfo info;
  info.H = h;
  info.C = w.className(h, 259);
  info.N = w.windowText(h, 259);
  info.P = w.windowProcessId(h);
  info.R = w.windowRect(h);
  return info;
}

TWinHandle GetWinHandles(Runtime& rt, const std::string& classText, const std::string& titleText,
                         bool visibleOnly) {
  IWindows& w = rt.os.windows();
  TWinHandle result;
  Hwnd h = w.getWindow(w.foregroundWindow(), GetWindowCmd::First);
  while (h != 0) {
    const std::string cls = w.className(h, 259);
    const std::string title = w.windowText(h, 259);
    // Both filters look at the text as read with the limit of 259, and an empty filter lets every
    // window pass.
    if (!(visibleOnly && !w.isVisible(h)) && (classText.empty() || Contains(cls, classText)) &&
        (titleText.empty() || Contains(title, titleText)))
      result.push_back(h);
    h = w.getWindow(h, GetWindowCmd::Next);
  }
  return result;
}

std::string GetWindowQQ(Runtime& rt, Hwnd h) {
  IWindows& w = rt.os.windows();
  const ProcessId pid = w.windowProcessId(h);
  // Windows of any other class get "0" without a search.
  if (w.className(h, 254) != "TXGuiFoundation") return "0";
  static constexpr std::string_view kExchange = "qqexchangewnd_shortcut_prefix";
  static constexpr std::string_view kPrefix = "prefix_";
  for (Hwnd x = w.getWindow(w.foregroundWindow(), GetWindowCmd::First); x != 0;
       x = w.getWindow(x, GetWindowCmd::Next)) {
    const std::string title = w.windowText(x, 254);
    // The number is in the title of another window of the same process, so the process must match
    // as well as the title; with several accounts signed in, another one's number could be
    // returned otherwise. A title ending in "prefix_12345" gives "12345".
    if (title.empty() || !Contains(title, kExchange) || w.windowProcessId(x) != pid) continue;
    const std::size_t at = title.find(kPrefix);
    // Without "prefix_" the text after its length is taken, as a search
    // result of 0 would give.
    return at == std::string::npos ? title.substr(std::min(title.size(), kPrefix.size() - 1))
                                   : title.substr(at + kPrefix.size());
  }
  return "0";
}

bool InArray(const std::vector<std::string>& list, const std::string& s) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& e) { return SameText(e, s); });
}

bool IsGroupMsg(const std::string& title) {
  static constexpr std::string_view kMerged = "个会话";
  const std::size_t pos = title.find(kMerged);
  // The test for 0 keeps title[pos - 1] in range when the title starts with the marker.
  if (pos == std::string::npos || pos == 0) return false;
  const char last = title[pos - 1];
  const int count = (last >= '0' && last <= '9') ? last - '0' : 0;
  return count > 0;
}

std::string ExtractFileName(const std::string& path) {
  // The colon counts as a separator too, so "C:a.txt" gives "a.txt". A path ending in a separator
  // gives an empty name.
  const std::size_t pos = path.find_last_of("\\/:");
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string GetProcessPath(Runtime& rt, Hwnd h) {
  ISystem& sys = rt.os.system();
  const ProcessId pid = rt.os.windows().windowProcessId(h);
  std::string result;
  if (auto image = sys.processImagePath(pid)) result = TruncateUtf16(*image, 260);
  // The full path is returned only if the file exists. Otherwise the process list is searched for
  // the same id and its bare file name replaces the path; if there is no list or no match, the
  // first result stays, which may be empty.
  if (!result.empty() && rt.os.files().fileExists(result)) return result;
  if (auto list = sys.processList()) {
    for (const ProcessEntry& e : *list) {
      if (e.pid == pid) {
        result = TruncateUtf16(e.exeFile, 259);
        break;
      }
    }
  }
  return result;
}

}  // namespace fetchora::core
